#!/usr/bin/env bash
# Installs Землевид for the desktop of the current user, or takes it away
# (usage below).
#
# The program keeps its maps beside its executable, so it lives in a folder the
# user owns: DIR, by default $XDG_DATA_HOME/zemlevid (~/.local/share/zemlevid).
# Install puts the executable there (replacing an old one by renaming a new file
# over it), adds the demo maps where they are missing, the launcher to
# $XDG_DATA_HOME/applications and the icon to the hicolor theme. Uninstall takes
# away the executable, the launcher and the icons, and folders that install made
# and that are empty again; maps, the catalogue and pictures always stay. Only
# a folder that holds install's record is taken for an install: nothing else
# is removed, and system folders are refused.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
icon_sizes=(16 32 48 64 128 256)
app_id=zemlevid
record_name=.installed-folders   # folders install made, one a line

usage() {
  cat >&2 <<'USAGE'
install.sh install --program EXE --make-demo TOOL --source PICTURE [--folder DIR]
install.sh uninstall [--folder DIR]
USAGE
  exit 2
}

fail() {
  echo "install.sh: $*" >&2
  exit 1
}

# The XDG data home; a relative XDG_DATA_HOME is to be ignored.
data_home() {
  case "${XDG_DATA_HOME:-}" in
    /*) printf '%s\n' "$XDG_DATA_HOME" ;;
    *) [ -n "${HOME:-}" ] || fail "HOME is not set"
       printf '%s\n' "$HOME/.local/share" ;;
  esac
}

# The folder as one spelling, so that two installs can tell it is the same.
absolute() {
  realpath -m -- "$1"
}

# The program writes its maps beside itself: never into the root or a folder
# of the system (the spelling is absolute(), links resolved).
refuse_system_folder() {
  case "$1" in
    / | /bin | /boot | /dev | /etc | /home | /lib | /lib32 | /lib64 | /libx32 | /media | /mnt | /opt | /proc | \
    /root | /run | /sbin | /srv | /sys | /tmp | /usr | /var | \
    /bin/* | /boot/* | /dev/* | /etc/* | /lib/* | /lib32/* | /lib64/* | /libx32/* | /proc/* | /run/* | /sbin/* | \
    /sys/* | /usr/* | /var/*)
      fail "$1 is a folder of the system; choose a folder of your own" ;;
  esac
}

# Value of the launcher's Exec key: the path quoted, as the desktop entry
# format asks, then escaped as any string value.
exec_value() {
  local path=$1
  path=${path//\\/\\\\}
  path=${path//\"/\\\"}
  path=${path//\`/\\\`}
  path=${path//\$/\\\$}
  path=${path//%/%%}
  path=${path//\\/\\\\}
  printf '"%s"\n' "$path"
}

string_value() {
  printf '%s\n' "${1//\\/\\\\}"
}

# The folder the launcher records, decoded; empty without one.
recorded_folder() {
  local launcher=$1 line
  [ -f "$launcher" ] || return 0
  line=$(grep -m1 '^X-Zemlevid-Folder=' "$launcher" || true)
  line=${line#X-Zemlevid-Folder=}
  printf '%s\n' "${line//\\\\/\\}"
}

# Makes the folder and each missing parent, noting in $made the ones it made.
make_folder() {
  local folder=$1 missing=()
  while [ ! -d "$folder" ]; do
    missing=("$folder" "${missing[@]}")
    folder=$(dirname "$folder")
  done
  for folder in "${missing[@]}"; do
    mkdir "$folder"
    made+=("$folder")
  done
}

write_launcher() {
  local target=$1 program=$2 folder=$3 temporary
  temporary=$(mktemp)
  cat >"$temporary" <<DESKTOP
[Desktop Entry]
Type=Application
Version=1.4
Name=Землевид
Name[ru]=Землевид
GenericName=Географическая карта
GenericName[ru]=Географическая карта
Comment=Карта мира из BMP-картинок: просмотр, правка и нарезка картинок
Comment[ru]=Карта мира из BMP-картинок: просмотр, правка и нарезка картинок
Keywords=карта;география;атлас;map;geography;
Exec=$(exec_value "$program")
Icon=$app_id
Terminal=false
StartupNotify=true
StartupWMClass=$app_id
Categories=Education;Geography;
X-Zemlevid-Folder=$(string_value "$folder")
DESKTOP
  "$here/place-file.sh" "$temporary" "$target" 644
  rm -f "$temporary"
}

install_program() {
  local program="" make_demo="" source="" folder=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --program) program=${2:?}; shift 2 ;;
      --make-demo) make_demo=${2:?}; shift 2 ;;
      --source) source=${2:?}; shift 2 ;;
      --folder) folder=${2:?}; shift 2 ;;
      *) usage ;;
    esac
  done
  [ -n "$program" ] && [ -n "$make_demo" ] && [ -n "$source" ] || usage
  [ -x "$program" ] || fail "no program at $program"
  [ -x "$make_demo" ] || fail "no demo tool at $make_demo"

  local data launcher
  data=$(data_home)
  launcher="$data/applications/$app_id.desktop"
  folder=$(absolute "${folder:-$data/$app_id}")
  refuse_system_folder "$folder"
  case "$folder" in
    *$'\n'* | *$'\r'*) fail "a folder name with a line break cannot go into a launcher" ;;
  esac

  made=()
  # Installed elsewhere before: the program moves, the maps there stay, and
  # what that install made for the desktop is this one's to take away.
  local previous
  previous=$(recorded_folder "$launcher")
  if [ -n "$previous" ] && [ "$previous" != "$folder" ]; then
    empty_program_folder "$previous"
    local entry
    for entry in "${recorded[@]}"; do
      case "$entry" in
        "$previous" | "$previous/img") ;;
        *) made+=("$entry") ;;
      esac
    done
  fi
  make_folder "$folder"
  "$here/place-file.sh" "$program" "$folder/$app_id" 755
  [ -d "$folder/img" ] || made+=("$folder/img")
  "$make_demo" "$source" "$folder" >/dev/null || fail "the demo maps could not be made in $folder"

  local size icon_folder
  for size in "${icon_sizes[@]}"; do
    icon_folder="$data/icons/hicolor/${size}x${size}/apps"
    make_folder "$icon_folder"
    "$here/place-file.sh" "$here/../resources/icons/$app_id-$size.png" "$icon_folder/$app_id.png" 644
  done
  make_folder "$data/applications"
  write_launcher "$launcher" "$folder/$app_id" "$folder"
  # Desktops notice new icons by the theme folder's time.
  touch "$data/icons/hicolor"

  # Keep what an earlier install made, add what this one made.
  local record="$folder/$record_name" temporary
  temporary=$(mktemp)
  { [ -f "$record" ] && cat "$record"; printf '%s\n' "${made[@]}"; } | grep -v '^$' | sort -u >"$temporary" || true
  "$here/place-file.sh" "$temporary" "$record" 644
  rm -f "$temporary"

  echo "Землевид: program folder $folder"
  echo "Землевид: launcher $launcher (menu: Education, Geography)"
}

# Takes away one file install wrote, if it is there.
remove_file() {
  if [ -f "$1" ] || [ -L "$1" ]; then
    rm -f "$1"
    echo "removed $1"
  fi
}

# Removes those of the given folders that install made (the record's lines in
# $recorded) and that are empty again, deepest first; rmdir keeps any folder
# that still holds something.
remove_made_folders() {
  local candidate entry
  while IFS= read -r entry; do
    for candidate in "$@"; do
      if [ -n "$entry" ] && [ "$entry" = "$candidate" ]; then
        rmdir "$entry" 2>/dev/null && echo "removed $entry/"
        break
      fi
    done
  done < <(printf '%s\n' "${recorded[@]}" | awk '{ print length($0) "\t" $0 }' | sort -rn | cut -f2-)
}

# Takes the executable and the record out of a program folder, and the folder
# itself when install made it and nothing is left in it. Sets $recorded. A
# folder without install's record holds no install: nothing in it is touched.
empty_program_folder() {
  local folder=$1
  recorded=()
  [ -f "$folder/$record_name" ] || return 0
  mapfile -t recorded <"$folder/$record_name"
  remove_file "$folder/$app_id"
  remove_file "$folder/$record_name"
  remove_made_folders "$folder/img" "$folder"
  if [ -d "$folder" ]; then
    echo "Землевид: maps, the catalogue and pictures are never removed; they stay in $folder"
  fi
}

uninstall_program() {
  local folder="" given=""
  while [ $# -gt 0 ]; do
    case "$1" in
      --folder) folder=${2:?}; given=yes; shift 2 ;;
      *) usage ;;
    esac
  done
  local data launcher size recorded_by_launcher
  data=$(data_home)
  launcher="$data/applications/$app_id.desktop"
  recorded_by_launcher=$(recorded_folder "$launcher")
  [ -n "$folder" ] || folder=$recorded_by_launcher
  folder=$(absolute "${folder:-$data/$app_id}")
  refuse_system_folder "$folder"

  # The launcher and icons go with the install the launcher names, and only
  # with it; the folder's own record says whether it holds an install.
  local desktop_ours=""
  if [ -f "$launcher" ]; then
    if [ -n "$recorded_by_launcher" ] && [ "$(absolute "$recorded_by_launcher")" = "$folder" ]; then
      desktop_ours=yes
    fi
  elif [ -f "$folder/$record_name" ]; then
    desktop_ours=yes
  fi
  if [ ! -f "$folder/$record_name" ] && [ -z "$desktop_ours" ]; then
    [ -n "$given" ] && fail "$folder holds no install of Землевид (no $record_name there); nothing was removed"
    echo "Землевид is not installed; nothing was removed"
    return 0
  fi

  if [ -n "$desktop_ours" ]; then
    remove_file "$launcher"
    for size in "${icon_sizes[@]}"; do
      remove_file "$data/icons/hicolor/${size}x${size}/apps/$app_id.png"
    done
  else
    echo "kept $launcher and the icons: they belong to the install in $recorded_by_launcher"
  fi
  empty_program_folder "$folder"
  [ -n "$desktop_ours" ] || return 0
  # Only the desktop folders install would use, whatever the record says.
  local desktop_folders=("$data/applications" "$data/icons" "$data/icons/hicolor")
  for size in "${icon_sizes[@]}"; do
    desktop_folders+=("$data/icons/hicolor/${size}x${size}" "$data/icons/hicolor/${size}x${size}/apps")
  done
  remove_made_folders "${desktop_folders[@]}"
  return 0
}

case "${1:-}" in
  install) shift; install_program "$@" ;;
  uninstall) shift; uninstall_program "$@" ;;
  *) usage ;;
esac
