#!/usr/bin/env bash
# own-display.sh COMMAND...: runs COMMAND (wine and a window test) on an X
# display and under a Wine server of its own. Window tests take the focus, the
# mouse pointer and the screen's pictures, which the X server and the Wine
# server (its foreground window) each keep one of; with their own, they run
# side by side. The Wine prefix is a copy of $WINEPREFIX (the build's), its
# programs and tables linked, not copied, since they are only read; the copy
# and the display go when COMMAND ends.
set -uo pipefail
base_prefix="${WINEPREFIX:?own-display.sh: no WINEPREFIX (source scripts/wine-env.sh first)}"
own=$(mktemp -d "$(dirname "$base_prefix")/own-display.XXXXXX") || exit 1
xvfb_pid=""
prefix="$own/prefix"

clean_up() {
  [ -d "$prefix" ] && WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  [ -n "$xvfb_pid" ] && { kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
  rm -rf "$own"
}
trap clean_up EXIT
trap 'exit 143' TERM INT

# The X server chooses a free display itself and says which once it listens.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$own/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 600); do
  [ -s "$own/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$own/display" ] || { echo "own-display.sh: Xvfb gave no display" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' < "$own/display")"

# Everything linked, then whatever is not a program or a table copied whole:
# the registry and the ini files are written in place.
cp -a --link "$base_prefix" "$prefix" || exit 1
find "$prefix" -type f ! -iregex '.*\.\(dll\|exe\|sys\|drv\|ocx\|cpl\|acm\|ax\|com\|ds\|nls\|tlb\|msstyles\)' -print0 |
  while IFS= read -r -d '' file; do
    cp -p --remove-destination "$base_prefix/${file#"$prefix"/}" "$file" || exit 1
  done || exit 1
export WINEPREFIX="$prefix"

"$@" &
command_pid=$!
trap 'kill "$command_pid" 2>/dev/null; exit 143' TERM INT
wait "$command_pid"
