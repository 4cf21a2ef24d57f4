#!/usr/bin/env bash
# run-demo.sh: builds the Windows program, makes a demo disk image from sample/ and opens
# it with fennrook-image.exe under Wine. Without a display it runs on a private Xvfb,
# opens a folder of the first partition in the tree, saves a screenshot of the screen,
# prints its path and ends the program.
#
#   scripts/run-demo.sh             build into build/win, image and Wine prefix beside it
#   FENNROOK_DEMO_BUILD=dir ...     another build folder
#   FENNROOK_DEMO_SECONDS=n ...     how long to let the window paint before the screenshot (default 3)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${FENNROOK_DEMO_BUILD:-$root/build/win}
work=$build/demo
mkdir -p "$work"

echo "== building the Windows program in $build"
cmake -S "$root" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log"
cmake --build "$build" --target fennrook-image -j"$(nproc)" >"$work/build.log"
program=$build/shell/fennrook-image.exe

echo "== making the demo disk"
# An MBR disk of 24 MiB: an ext2 partition with the sample tree, a FAT partition the
# program does not show, and a second ext2 partition with the sample's docs only.
disk=$work/demo-disk.img
rm -f "$disk"
truncate -s 24M "$disk"
sfdisk --quiet "$disk" <<'EOF'
label: dos
start=2048, size=20480, type=83
start=22528, size=4096, type=c
start=26624, size=22528, type=83
EOF

# Each partition is made as a file of its own and written into its byte range.
make_partition() {  # start_sector sectors source_folder label
  local part=$work/part-$1.img
  rm -f "$part"
  truncate -s $(($2 * 512)) "$part"
  mke2fs -q -F -t ext2 -b 1024 -I 128 -L "$4" -d "$3" "$part" $(($2 / 2))k
  dd if="$part" of="$disk" bs=512 seek="$1" conv=notrunc status=none
  rm -f "$part"
}
make_partition 2048 20480 "$root/sample" sample
make_partition 26624 22528 "$root/sample/docs" docs

# Special files cannot live in git; add them to the first partition afterwards.
first=$work/part-first.img
dd if="$disk" of="$first" bs=512 skip=2048 count=20480 status=none
debugfs -w "$first" >/dev/null 2>&1 <<'EOF'
mknod queue p
set_inode_field queue mode 010644
mkdir dev
cd dev
mknod tty0 c 4 0
set_inode_field tty0 mode 020620
mknod sda1 b 8 1
set_inode_field sda1 mode 060660
EOF
dd if="$first" of="$disk" bs=512 seek=2048 conv=notrunc status=none
rm -f "$first"
echo "   $disk"

export WINEPREFIX=${WINEPREFIX:-$build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
if [ ! -d "$WINEPREFIX" ]; then
  echo "== preparing the Wine prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1
fi
image=$(winepath -w "$disk" 2>/dev/null)
# A Wine session of this prefix that is still ending would keep its old display.
timeout 30 wineserver -w || true

if [ -n "${DISPLAY:-}" ]; then
  echo "== opening it on $DISPLAY (close the window to end)"
  exec wine "$program" "$image"
fi

# No display: a private Xvfb on the first free display number.
number=90
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do
  number=$((number + 1))
done
Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
program_pid=
cleanup() {
  if [ -n "$program_pid" ]; then
    kill "$program_pid" 2>/dev/null || true
    # Let the session end while its display still exists.
    timeout 30 wineserver -w || true
  fi
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
export DISPLAY=:$number
for _ in $(seq 50); do
  [ -e "/tmp/.X11-unix/X$number" ] && break
  sleep 0.1
done

echo "== opening it on a private display $DISPLAY"
wine "$program" "$image" >"$work/program.log" 2>&1 &
program_pid=$!
# Wait for the main window (Wine's first start in a new prefix takes a while), then
# give it a moment to paint.
for _ in $(seq 120); do
  xdotool search --name '^Fennrook$' >/dev/null 2>&1 && break
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early, see $work/program.log" >&2; exit 1; }
  sleep 0.5
done
sleep "${FENNROOK_DEMO_SECONDS:-3}"
# Browse a little, as a user would: select the first partition (the window sits at
# the display's top left without a window manager), open it, find its docs folder
# by typing, open that too, and switch the list to Details.
xdotool mousemove 100 115 click 1
sleep 0.5
for key in Right d o c s Right; do
  xdotool key "$key"
  sleep 0.3
done
xdotool mousemove 349 56 click 1
# Away from the toolbar, so that no tooltip covers the picture.
xdotool mousemove 600 650
sleep 1
screenshot=$work/demo-screenshot.png
import -window root "$screenshot"
echo "== screenshot: $screenshot"
