#!/usr/bin/env bash
# place-file.sh SOURCE TARGET [MODE]
# Puts a copy of SOURCE at TARGET by writing a new file beside it and renaming
# it over the old one: a running program keeps its old file, and TARGET is
# never seen half-written. Leaves TARGET alone when it already has the content.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: place-file.sh SOURCE TARGET [MODE]" >&2; exit 2; }
source_file=$1 target=$2 mode=${3:-644}
if [ -f "$target" ] && cmp -s "$source_file" "$target"; then
  chmod "$mode" "$target"
  exit 0
fi
temporary=$(mktemp "$(dirname "$target")/.$(basename "$target").new-XXXXXX")
trap 'rm -f "$temporary"' EXIT
cp "$source_file" "$temporary"
chmod "$mode" "$temporary"
sync "$temporary"
mv -f "$temporary" "$target"
trap - EXIT
