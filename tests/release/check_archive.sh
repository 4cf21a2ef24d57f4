#!/usr/bin/env bash
# The release archive as a Windows user gets it: its entries, the console tool run
# from the unpacked folder under Wine, and every program's version resources against
# the one version of the build.
# Usage: check_archive.sh ARCHIVE VERSION_ENV WORK_DIR SOURCE_DIR BUILD_DIR
#   VERSION_ENV  the build's fennrook_version.env; SOURCE_DIR and BUILD_DIR are the
#                folders whose names must not end up in the programs.
# Needs wine with WINEPREFIX set (scripts/wine-env.sh).
set -uo pipefail
archive=$(realpath "$1")
version_env=$(realpath "$2")
work=$(realpath -m "$3")
source_dir=$4
build_dir=$5
here=$(cd "$(dirname "$0")" && pwd)
export WINEDEBUG="${WINEDEBUG:--all}"
# shellcheck source=/dev/null
source "$version_env"

source "$here/../support/script_checks.sh"

rm -rf "$work"
mkdir -p "$work/unpacked"

# ---------------------------------------------------------------- the archive
check_eq "archive name" "fennrook-$FENNROOK_VERSION-win64.zip" "$(basename "$archive")"
entries=$(python3 -c 'import sys, zipfile; print(" ".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$archive")
check_eq "archive entries, in order" \
  "README.txt LICENSE.txt fennrook.exe fennrook-image.exe fennrook-cli.exe" "$entries"
python3 -m zipfile -e "$archive" "$work/unpacked" || fail "archive does not unpack"
cd "$work/unpacked" || exit 1

sed 's/$/\r/' "$source_dir/LICENSE" > "$work/LICENSE.crlf"
cmp -s "$work/LICENSE.crlf" LICENSE.txt || fail "LICENSE.txt is LICENSE with Windows line ends"
[ "$(grep -c $'\r$' README.txt)" == "$(wc -l < README.txt)" ] || fail "README.txt has Windows line ends"
grep -q 'Run as administrator' README.txt || fail "README.txt tells that raw drives need Run as administrator"

# ---------------------------------------------------------------- the console tool under Wine
run() {  # ARGS...: the unpacked fennrook-cli.exe; stdout in out, stderr in err, code in rc
  wine ./fennrook-cli.exe "$@" > "$work/out.raw" 2> "$work/err.raw"
  rc=$?
  out=$(tr -d '\r' < "$work/out.raw")
  err=$(tr -d '\r' < "$work/err.raw")
}

run --version
check_eq "--version exit code" 0 "$rc"
check_eq "--version prints the version line" "$FENNROOK_VERSION_LINE" "$out"
check_eq "--version reports nothing" "" "$err"

# An MBR disk with one ext2 partition, as mke2fs and sfdisk make them.
mkdir -p "$work/tree/docs"
printf 'hello from ext2\n' > "$work/tree/docs/hello.txt"
truncate -s 12M "$work/disk.img"
printf 'label: dos\nstart=2048, size=16384, type=83\n' | sfdisk -q "$work/disk.img" >/dev/null
mke2fs -q -F -t ext2 -b 1024 -I 128 -d "$work/tree" -E offset=$((2048 * 512)) "$work/disk.img" 8192 >/dev/null
disk=$(winepath -w "$work/disk.img" 2>/dev/null)

run -i "$disk" ls
check_eq "ls exit code" 0 "$rc"
check_eq "ls lists the partition" "Harddisk0_Partition1  Linux native file system (ext2fs/xiafs)  8 MB" "$out"
check_eq "ls reports nothing" "" "$err"
run -i "$disk" ls --tsv Harddisk0_Partition1/docs
check_eq "ls of a directory exit code" 0 "$rc"
check_eq "ls of a directory names its file" "hello.txt" "$(cut -f6 <<<"$out")"
run -i "$disk" cat Harddisk0_Partition1/docs/hello.txt
check_eq "cat prints the file" "hello from ext2" "$out"

# ---------------------------------------------------------------- the version of each program
for exe in fennrook.exe fennrook-image.exe fennrook-cli.exe; do
  if ! facts=$(python3 "$here/read_version_info.py" "$exe"); then
    fail "$exe: version resource unreadable"
    continue
  fi
  fact() { sed -n "s/^$1=//p" <<<"$facts"; }
  for name in fixed_file_version fixed_product_version FileVersion ProductVersion; do
    check_eq "$exe $name" "$FENNROOK_FILE_VERSION" "$(fact "$name")"
  done
  check_eq "$exe has no link time in its header" 0 "$(fact pe_timestamp)"
  case $exe in
    fennrook-cli.exe)
      check_eq "$exe InternalName" fennrook-cli "$(fact InternalName)"
      check_eq "$exe has no manifest" "" "$(fact manifest_version)"
      ;;
    *)
      # Both windows link the one resource object of the program.
      check_eq "$exe InternalName" fennrook "$(fact InternalName)"
      check_eq "$exe manifest version" "$FENNROOK_FILE_VERSION" "$(fact manifest_version)"
      ;;
  esac
  for folder in "$source_dir" "$build_dir"; do
    ! grep -q -a -F "$folder" "$exe" || fail "$exe holds the folder name $folder"
  done
done

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "archive checks passed: $(basename "$archive")"
