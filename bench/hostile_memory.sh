#!/bin/bash
# Peak memory of the real program opening maps of hostile run-length (RLE8)
# pictures: each case is a program folder of its own with the executable
# copied in, run under the X display given for SECONDS and then killed; the
# peak resident size comes from /usr/bin/time.
#
#   bench/hostile_memory.sh EXECUTABLE DISPLAY [SECONDS]
#   CASES="zoom" bench/hostile_memory.sh …   (some cases only)
#
# Cases:
#   box    a missing picture first (its message box stays up), then 80 files
#          of 60 bytes each claiming 4096 x 4096, spread along the map
#   stack  40 such files, all at one spot
#   huge   one file of 1 MiB of codes claiming 32768 x 32768
#   zoom   130 files of about 1 KB claiming 4096 x 4096, 13 to a row, the
#          whole map shown (Ctrl+9, typed by xdotool) with an empty cache
#          folder: the cache folder's size (journal included) and its
#          journal's are shown too, the cache's bound being 1 GB
set -eu
exe=$(realpath "$1"); display=$2; seconds=${3:-15}

make_case() {  # FOLDER CASE
    python3 - "$1" "$2" <<'PY'
import os, struct, sys
folder, case = sys.argv[1], sys.argv[2]
os.makedirs(folder + "/img", exist_ok=True)
def rle8(w, h, size):
    palette = b"\x00\x80\x00\x00"
    offset = 14 + 40 + len(palette)
    codes = bytearray()
    while offset + len(codes) + 4 <= size:
        codes += bytes([255, 0])
    codes += b"\x00\x01"
    head = b"BM" + struct.pack("<IHHI", offset + len(codes), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 1, len(codes), 0, 0, 1, 0)
    return head + info + palette + bytes(codes)
lines = []
if case == "box":
    lines.append("missing|0|0")
    for i in range(80):
        open(f"{folder}/img/r{i}.bmp", "wb").write(rle8(4096, 4096, 60))
        lines.append(f"r{i}|{i * 5000}|0")
elif case == "stack":
    for i in range(40):
        open(f"{folder}/img/r{i}.bmp", "wb").write(rle8(4096, 4096, 60))
        lines.append(f"r{i}|0|0")
elif case == "zoom":
    for i in range(130):
        open(f"{folder}/img/z{i}.bmp", "wb").write(rle8(4096, 4096, 1024))
        lines.append(f"z{i}|{i % 13 * 4096}|{i // 13 * 4096}")
else:
    open(f"{folder}/img/h.bmp", "wb").write(rle8(32768, 32768, (1 << 20) + 64))
    lines.append("h|0|0")
open(folder + "/a.txt", "wb").write(("\r\n".join(lines) + "\r\n").encode())
open(folder + "/Список карт.txt", "wb").write(b"a\r\n")
PY
}

for case in ${CASES:-box stack huge zoom}; do
    folder=$(mktemp -d)
    make_case "$folder" "$case"
    cp "$exe" "$folder/zemlevid"
    # time waits for the program itself, so its peak is the program's.
    (cd "$folder" && DISPLAY=$display XDG_CACHE_HOME="$folder/cache" /usr/bin/time -v ./zemlevid > /dev/null \
        2> "$folder/time.txt" || true) &
    runner=$!
    cache=""
    if [ "$case" = zoom ]; then
        # The map view shows, then its pictures are read at 100 %.
        view=""
        for _ in $(seq 120); do
            view=$(DISPLAY=$display xdotool search --onlyvisible --name 'Географическая карта' | head -1 || true)
            [ -n "$view" ] && break
            sleep 1
        done
        sleep 10
        # No window manager need be there: a click makes the map view the
        # active window (the editor's map name field would keep the keys).
        DISPLAY=$display xdotool mousemove --window "$view" 400 300 click 1 sleep 0.5 key ctrl+9
        sleep "$seconds"
        cache=$(printf ' cache folder %5d MB, journal %5d MB' \
            $(($( (du -sb "$folder/cache" 2> /dev/null || echo 0) | cut -f1) / 1048576)) \
            $(($(stat -c %s "$folder/cache/zemlevid/reduced.sqlite-wal" 2> /dev/null || echo 0) / 1048576)))
    else
        sleep "$seconds"
    fi
    timer=$(pgrep -P "$runner" -x time || true)
    program=$([ -n "$timer" ] && pgrep -P "$timer" || true)
    [ -n "$program" ] && kill -KILL "$program"
    wait "$runner"
    peak=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$folder/time.txt")
    printf '%-6s peak %6d MB%s\n' "$case" $((peak / 1024)) "$cache"
    rm -rf "$folder"
done
