#!/usr/bin/env bash
# stamped_fixture.sh SCRIPT OUT [ARGS...]: runs the fixture script SCRIPT into OUT
# unless OUT holds a stamp of the same inputs and of the files it left. The
# inputs are the script, its arguments, the support files every script sources,
# the files of the script's folder that it names, and the versions of the tools
# that make images. The files left are listed with their sizes and times, so a
# fixture that a test changed, or a mount gone since, is made again.
set -euo pipefail
script="$1"
out="$2"
shift 2
support="$(cd "$(dirname "$0")" && pwd)"
stamp="$out/.fixture-stamp"

content_hash() { sha256sum < "$1" | cut -d' ' -f1; }

inputs_hash() {
  {
    printf 'args %s\n' "$*"
    printf 'script %s\n' "$(content_hash "$script")"
    local file
    for file in "$support"/*.sh "$support"/*.py; do
      [ -f "$file" ] && printf 'support %s %s\n' "${file##*/}" "$(content_hash "$file")"
    done
    for file in "$(dirname "$script")"/*; do
      [ -f "$file" ] && [ "$file" != "$script" ] && grep -qF "${file##*/}" "$script" &&
        printf 'named %s %s\n' "${file##*/}" "$(content_hash "$file")"
    done
    dpkg-query -W e2fsprogs fdisk qemu-utils lvm2 xfsprogs btrfs-progs cryptsetup-bin 2>/dev/null || true
  } | sha256sum | cut -d' ' -f1
}

files_left() {
  find "$out" -mindepth 1 ! -path "$stamp" -printf '%P\t%y%Y\t%s\t%T@\n' 2>/dev/null | LC_ALL=C sort
}

wanted="$(inputs_hash "$@")"
if [ -f "$stamp" ] && [ "$(head -n 1 "$stamp")" = "$wanted" ] &&
   [ "$(tail -n +2 "$stamp")" = "$(files_left)" ]; then
  echo "fixture ${out##*/}: up to date (stamp $wanted)"
  exit 0
fi
rm -f "$stamp"
bash "$script" "$out" "$@"
left="$(files_left)"
printf '%s\n%s\n' "$wanted" "$left" > "$stamp"
