#!/usr/bin/env bash
# End-to-end tests of fennrook-cli on images made by mke2fs, debugfs and sfdisk:
# listings, properties and file contents against debugfs and the source tree,
# awkward names (escapes, widths, a terminal), then the failures and exit codes.
# Usage: cli_test.sh CLI WORK_DIR [EMULATOR...]   (EMULATOR: wine for the .exe)
set -uo pipefail
cli="$1"
work="$2"
shift 2
emulator=("$@")
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../support/debugfs_reference.sh"
source "$here/../support/script_checks.sh"
export DEBUGFS_PAGER=__none__ PAGER=__none__
# Dates are checked in UTC and in the classic locale (en-US under Wine), with
# UTF-8 arguments (Wine hands them to the program as typed).
export TZ=UTC0 LC_ALL=C.UTF-8
# The Debian wine wrapper warns on stderr unless told to be quiet.
export WINEDEBUG="${WINEDEBUG:--all}"

rm -rf "$work"
mkdir -p "$work"
cd "$work"

# check NAME EXPECTED_FILE ACTUAL_FILE
check_files() {
  if ! cmp -s "$2" "$3"; then
    fail "$1"
    diff "$2" "$3" | head -20 >&2
  fi
}

# ---------------------------------------------------------------- images
bash "$here/make_tree.sh" "$work/tree"

mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree bare.img 8192 >/dev/null
debugfs -w -f - bare.img >/dev/null 2>&1 <<'CMDS'
mknod chardev c 1 3
mknod blockdev b 8 0
CMDS

# A FAT primary, an extended container, a primary Linux partition after it,
# and inside the container a logical Linux partition and a swap partition.
truncate -s 48M disk.img
sfdisk -q disk.img >/dev/null <<'TABLE'
label: dos
start=2048, size=2048, type=6
start=4096, size=61440, type=5
start=67584, size=8192, type=83
start=6144, size=20480, type=83
start=28672, size=2048, type=82
TABLE
mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$((67584 * 512)) disk.img 4096 >/dev/null
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree -E offset=$((6144 * 512)) disk.img 10240 >/dev/null
dd if=disk.img of=logical.img bs=512 skip=6144 count=20480 status=none  # for debugfs

# Damage, each in a copy of the bare volume.
cp bare.img dir_damaged.img
second_many_block=$(debugfs -R "blocks /many" bare.img 2>/dev/null | awk '{print $2}')
dd if=/dev/zero of=dir_damaged.img bs=1024 seek="$second_many_block" count=1 conv=notrunc status=none
cp bare.img data_damaged.img
debugfs -w -R "sif /direct_limit block[2] 99999999" data_damaged.img >/dev/null 2>&1

truncate -s 8M not_ext2.img
printf 'label: dos\nstart=2048, size=4096, type=83\n' | sfdisk -q not_ext2.img >/dev/null

# A GPT disk: EFI system, Linux data holding the tree, basic data holding a
# small ext2, basic data without one, Linux swap. Then copies with the primary
# table damaged, and with both tables damaged.
truncate -s 40M gpt.img
sfdisk -q gpt.img >/dev/null <<'TABLE'
label: gpt
start=2048, size=4096, type=C12A7328-F81F-11D2-BA4B-00A0C93EC93B
start=6144, size=40960, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
start=47104, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
start=55296, size=8192, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7
start=63488, size=4096, type=0657FD6D-A4AB-43C4-84E5-0933C84B4F4F
TABLE
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree -E offset=$((6144 * 512)) gpt.img 20480 >/dev/null
mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$((47104 * 512)) gpt.img 4096 >/dev/null
dd if=gpt.img of=gpt_linux.img bs=512 skip=6144 count=40960 status=none  # for debugfs
cp gpt.img gpt_primary_damaged.img
printf 'damaged!' | dd of=gpt_primary_damaged.img bs=1 seek=512 conv=notrunc status=none
cp gpt_primary_damaged.img gpt_both_damaged.img
printf 'damaged!' | dd of=gpt_both_damaged.img bs=1 seek=$((40 * 1048576 - 512)) conv=notrunc status=none

# GPT disks of other Linux types. Home holding the deep tree, Linux data that
# holds no file system, LUKS over an ext2 volume (a container: never read),
# root (x86-64) holding the deep tree too.
truncate -s 24M gpt_types.img
sfdisk -q gpt_types.img >/dev/null <<'TABLE'
label: gpt
start=2048, size=8192, type=933AC7E1-2EB4-4F13-B844-0E14E2AEF915
start=10240, size=4096, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4
start=14336, size=4096, type=CA7D7CCB-63ED-4C53-861C-1742536059CC
start=18432, size=4096, type=4F68BCE3-E8CD-4DB1-96E7-FBCAF984B709
TABLE
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree/deep -E offset=$((2048 * 512)) gpt_types.img 4096 >/dev/null
yes 'not a file system' | head -c $((4096 * 512)) | dd of=gpt_types.img bs=512 seek=10240 conv=notrunc status=none
mke2fs -q -F -t ext2 -b 1024 -I 128 -E offset=$((14336 * 512)) gpt_types.img 2048 >/dev/null
printf 'LUKS\272\276\000\002' | dd of=gpt_types.img bs=1 seek=$((14336 * 512)) conv=notrunc status=none
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree/deep -E offset=$((18432 * 512)) gpt_types.img 2048 >/dev/null
dd if=gpt_types.img of=gpt_home.img bs=512 skip=2048 count=8192 status=none  # for debugfs

# A disk of 4096-byte logical sectors: its table written by sfdisk through a
# loop device of that sector size, a Linux partition holding the tree.
truncate -s 40M gpt_4k.img
loop=$(losetup -b 4096 -f --show gpt_4k.img)
printf 'label: gpt\nstart=256, size=8192, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\n' |
  sfdisk -q --no-reread "$loop" >/dev/null 2>&1
losetup -d "$loop"
mke2fs -q -F -t ext2 -b 1024 -I 128 -d tree -E offset=$((256 * 4096)) gpt_4k.img 20480 >/dev/null
dd if=gpt_4k.img of=gpt_4k_linux.img bs=4096 skip=256 count=8192 status=none  # for debugfs

printf 'x' > unreadable.img
chmod 000 unreadable.img
unreadable="$work/unreadable.img"
cat "$unreadable" >/dev/null 2>&1 && unreadable=/proc/sys/vm/drop_caches  # root reads its own files

# ---------------------------------------------------------------- running the tool
bare=$(native_path "$work/bare.img")
disk=$(native_path "$work/disk.img")

L0=Harddisk0_Partition1   # the bare volume
L1=Harddisk1_Partition3   # the logical partition holding the tree
# The texts of the scan's failures.
no_linux="You have not any Linux disks, or program is fool..."
not_ext2="Error 'Can't find an ext2 filesystem., may be your filesystem corrupt.' occured while scaning disks."

# ---------------------------------------------------------------- references
kind_of() {  # octal mode
  case $(( (8#$1) & 0xF000 )) in
    $((0x8000))) echo "regular file" ;; $((0x4000))) echo directory ;; $((0xA000))) echo link ;;
    $((0x2000))) echo "character device" ;; $((0x6000))) echo "block device" ;;
    $((0x1000))) echo fifo ;; $((0xC000))) echo socket ;; *) echo UNKNOWN ;;
  esac
}
attributes_of() {  # octal mode
  local m=$(( 8#$1 )) s=""
  case $(( m & 0xF000 )) in
    $((0xA000))) s=l ;; $((0x4000))) s=d ;; $((0x2000))) s=c ;; $((0x6000))) s=b ;;
    $((0x1000))) s=f ;; $((0xC000))) s=s ;; *) s=- ;;
  esac
  bit() { if (( m & $1 )); then s+=$2; else s+=-; fi; }
  exe() { if (( m & $1 )); then if (( m & $2 )); then s+=$3; else s+=x; fi; else s+=-; fi; }
  bit 0x100 r; bit 0x080 w; exe 0x040 0x800 s
  bit 0x020 r; bit 0x010 w; exe 0x008 0x400 s
  bit 0x004 r; bit 0x002 w; exe 0x001 0x200 t
  printf '%s' "$s"
}
size_text_of() {
  local n=$1
  if [ "$n" -lt 1024 ]; then echo "$n"
  elif [ "$n" -lt 1073741824 ]; then echo "$(( (n + 1023) / 1024 )) KB"
  else echo "$(( n / 1048576 )) MB"; fi
}
# Classic mode shows no date before 1970; modern mode shows every one.
classic=0
mode_flag=()
list_date_of() {
  [ "$1" -lt 0 ] && [ "$classic" = 1 ] && { echo -; return; }
  if [ ${#emulator[@]} -gt 0 ]; then date -u -d "@$1" '+%-m/%-d/%Y %-I:%M %p'
  else date -u -d "@$1" '+%m/%d/%y %H:%M'; fi
}
long_date_of() {
  [ "$1" -lt 0 ] && [ "$classic" = 1 ] && { echo -; return; }
  if [ ${#emulator[@]} -gt 0 ]; then date -u -d "@$1" '+%A, %B %-d, %Y %-I:%M:%S %p'
  else date -u -d "@$1" '+%A, %d %B %Y %H:%M:%S'; fi
}

# The children of a directory in on-disk order, as debugfs lists and stats
# them: inode, octal mode, name, size, ctime, atime, mtime, tab-separated.
debugfs_children() {  # image dir
  debugfs -R "ls -p \"$2\"" "$1" 2>/dev/null | awk -F/ 'NF >= 7 && $6 != "." && $6 != ".." {
      name = $6; for (i = 7; i < NF - 1; ++i) name = name "/" $i
      print $2 "\t" $3 "\t" name }' > children.tmp
  cut -f1 children.tmp | sed 's/.*/stat <&>/' | debugfs -f - "$1" 2>/dev/null |
    awk "$debugfs_time_functions"'
         /^Inode:/ { if (n) print size "\t" c "\t" a "\t" m; n = 1 }
         /^User:/ { for (i = 1; i <= NF; ++i) if ($i == "Size:") size = $(i + 1) }
         /^ *ctime:/ { c = seconds($2) } /^ *atime:/ { a = seconds($2) } /^ *mtime:/ { m = seconds($2) }
         END { if (n) print size "\t" c "\t" a "\t" m }' > stats.tmp
  paste children.tmp stats.tmp
}

expected_tsv() {  # image dir
  debugfs_children "$1" "$2" | while IFS=$'\t' read -r ino mode name size c a m; do
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$ino" "$(kind_of "$mode")" "$(attributes_of "$mode")" "$size" "$m" "$name"
  done
}

# ---------------------------------------------------------------- partitions
run -i "$bare" -i "$disk" ls --tsv
printf '%s\n' \
  "$L0	Linux native file system (ext2fs/xiafs)	$((8192 * 1024))	\\\\Device\\\\Harddisk0\\\\Partition1" \
  "Harddisk1_Partition2	Linux native file system (ext2fs/xiafs)	$((8192 * 512))	\\\\Device\\\\Harddisk1\\\\Partition2" \
  "$L1	Linux native file system (ext2fs/xiafs)	$((20480 * 512))	\\\\Device\\\\Harddisk1\\\\Partition3" > expected
check_files "ls --tsv lists the Linux partitions of both drives (backslashes escaped)" expected out
check_eq "ls --tsv exit code" 0 "$rc"
check_eq "ls --tsv reports nothing" "" "$(cat err)"

run -i "$bare" -i "$disk" ls
printf '%s\n' \
  "$L0  Linux native file system (ext2fs/xiafs)   8 MB" \
  "Harddisk1_Partition2  Linux native file system (ext2fs/xiafs)   4 MB" \
  "$L1  Linux native file system (ext2fs/xiafs)  10 MB" > expected
check_files "ls lists label, type and size in MB" expected out
check_eq "ls exit code" 0 "$rc"

# ---------------------------------------------------------------- GPT disks
gpt=$(native_path "$work/gpt.img")
G2=Harddisk0_Partition2   # Linux data, the tree
G3=Harddisk0_Partition3   # basic data holding ext2
printf '%s\n' \
  "$G2	Linux filesystem, ext2	$((40960 * 512))	\\\\Device\\\\Harddisk0\\\\Partition2" \
  "$G3	Microsoft basic data, ext2	$((8192 * 512))	\\\\Device\\\\Harddisk0\\\\Partition3" > gpt_expected
for image in gpt.img gpt_primary_damaged.img; do
  run -i "$(native_path "$work/$image")" ls --tsv
  check_files "ls --tsv of $image lists Linux data and ext2 basic data partitions" gpt_expected out
  check_eq "ls --tsv of $image exit code" 0 "$rc"
  check_eq "ls --tsv of $image reports nothing" "" "$(cat err)"
done
run -i "$gpt" ls
printf '%s\n' "$G2  Linux filesystem, ext2      20 MB" \
  "$G3  Microsoft basic data, ext2   4 MB" > expected
check_files "ls of a GPT disk" expected out
for dir in / /many /deep/a/b/c/d; do
  expected_tsv gpt_linux.img "$dir" > expected
  run -i "$gpt" ls --tsv "$G2${dir%/}"
  check_files "ls --tsv $G2$dir on a GPT disk matches debugfs" expected out
done
run -i "$(native_path "$work/gpt_primary_damaged.img")" ls --tsv "$G2/many"
expected_tsv gpt_linux.img /many > expected
check_files "ls --tsv $G2/many with the primary table damaged" expected out
for name in readme double_index sparse "with space/inner file"; do
  run -i "$gpt" cat "$G2/$name"
  check_eq "cat $G2/$name on a GPT disk exit code" 0 "$rc"
  cmp -s "tree/$name" out.raw || fail "cat $G2/$name on a GPT disk differs from the source file"
done
run -i "$gpt" stat "$G3"
printf 'Name: %s\nType: %s\nLocation: %s\nSize: %s\n' "$G3" "Microsoft basic data, ext2" \
  '\Device\Harddisk0\Partition3' "4 MB" > expected
check_files "stat of a GPT partition shows the partition page" expected out

# Partitions of every Linux data type are volumes; a Linux one that holds no
# file system is a warning in modern mode, and the exit code follows the command.
types_disk=$(native_path "$work/gpt_types.img")
T1=Harddisk0_Partition1   # home
T4=Harddisk0_Partition4   # root (x86-64)
run -i "$types_disk" ls --tsv
check_eq "GPT types: the home and root partitions" "$(printf '%s\n' "$T1" "$T4")" "$(cut -f1 out)"
check_eq "GPT types: typed by their GPT type and file system" \
  "$(printf '%s\n' "Linux home, ext2" "Linux root (x86-64), ext2")" "$(cut -f2 out)"
check_eq "GPT types: listing exit code" 0 "$rc"
check_eq "GPT types: one warning, for the Linux data partition" "$not_ext2" "$(cat err)"
expected_tsv gpt_home.img /a/b > expected
run -i "$types_disk" ls --tsv "$T1/a/b"
check_files "GPT types: ls --tsv $T1/a/b matches debugfs" expected out
check_eq "GPT types: ls of a healthy partition exit code" 0 "$rc"
run -i "$types_disk" cat "$T4/a/b/c/d/file"
check_eq "GPT types: cat exit code" 0 "$rc"
cmp -s tree/deep/a/b/c/d/file out.raw || fail "GPT types: cat $T4/a/b/c/d/file differs from the source file"
run -i "$types_disk" ls --tsv Harddisk0_Partition2
check_eq "GPT types: ls of the unreadable partition exit code" 1 "$rc"
check_eq "GPT types: ls of the unreadable partition says why last" "No such item 'Harddisk0_Partition2'" "$(tail -n 1 err)"
run --classic -i "$types_disk" ls --tsv
check_eq "GPT types in classic mode: exit code" 1 "$rc"
check_eq "GPT types in classic mode: nothing" "$no_linux" "$(cat err)"

# A disk of 4096-byte sectors reads in modern mode as any other.
sector_disk=$(native_path "$work/gpt_4k.img")
run -i "$sector_disk" ls --tsv
check_eq "4096-byte sectors: the partition" \
  "Harddisk0_Partition1	Linux filesystem, ext2	$((8192 * 4096))	\\\\Device\\\\Harddisk0\\\\Partition1" "$(cat out)"
check_eq "4096-byte sectors: exit code" 0 "$rc"
for dir in / /many /deep/a/b/c/d; do
  expected_tsv gpt_4k_linux.img "$dir" > expected
  run -i "$sector_disk" ls --tsv "Harddisk0_Partition1${dir%/}"
  check_files "4096-byte sectors: ls --tsv $dir matches debugfs" expected out
done
for name in readme k1023 double_index sparse; do
  run -i "$sector_disk" cat "Harddisk0_Partition1/$name"
  check_eq "4096-byte sectors: cat $name exit code" 0 "$rc"
  cmp -s "tree/$name" out.raw || fail "4096-byte sectors: cat $name differs from the source file"
done

# Classic mode reads the protective boot record only; a disk with both tables
# damaged has no layout in modern mode either.
for row in "--classic|gpt.img" "|gpt_both_damaged.img"; do
  IFS='|' read -r flag image <<< "$row"
  run $flag -i "$(native_path "$work/$image")" ls --tsv
  check_eq "${flag:-modern} ls of $image: exit code" 1 "$rc"
  check_eq "${flag:-modern} ls of $image: message" "You have not any Linux disks, or program is fool..." "$(cat err)"
  check_eq "${flag:-modern} ls of $image: no rows" "" "$(cat out)"
done

# ---------------------------------------------------------------- directory listings
# Both drives in every run, so that both labels name their volumes.
drives=(-i "$bare" -i "$disk")
listing_cases=(
  "bare.img|$L0|/"
  "bare.img|$L0|/many"
  "bare.img|$L0|/deep/a/b/c/d"
  "bare.img|$L0|/with space"
  "bare.img|$L0|/tmp"
  "logical.img|$L1|/"
  "logical.img|$L1|/many"
)
for row in "${listing_cases[@]}"; do
  IFS='|' read -r ref_image label dir <<< "$row"
  expected_tsv "$ref_image" "$dir" > expected
  [ -s expected ] || [ "$dir" == "/tmp" ] || fail "no reference rows for $label$dir"
  item="$label${dir%/}"
  run "${drives[@]}" ls --tsv "$item"
  check_files "ls --tsv $item matches debugfs" expected out
  check_eq "ls --tsv $item exit code" 0 "$rc"
  run "${drives[@]}" ls --tsv "$item/"
  check_files "ls --tsv $item/ (trailing slash) matches debugfs" expected out
done

# Aligned listing: the same rows as cells; every line as wide as the others.
for classic in 0 1; do
  mode_flag=(); [ "$classic" = 1 ] && mode_flag=(--classic)
  for dir in / /deep/a/b/c/d; do
    debugfs_children bare.img "$dir" | while IFS=$'\t' read -r ino mode name size c a m; do
      printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$(size_text_of "$size")" "$(kind_of "$mode")" \
        "$(list_date_of "$m")" "$(attributes_of "$mode")"
    done > expected
    run "${mode_flag[@]}" -i "$bare" ls "$L0$dir"
    sed -E 's/^ +//; s/ {2,}/\t/g' out > cells
    check_files "ls ${mode_flag[*]} $L0$dir shows name, size, type, date and attributes" expected cells
    widths=$(while IFS= read -r line; do printf '%s\n' "$line" | wc -L; done < out | sort -u | wc -l)
    check_eq "ls ${mode_flag[*]} $L0$dir lines are aligned to one width in columns" 1 "$widths"
  done
done
classic=0; mode_flag=()

# A non-directory lists itself.
run -i "$bare" ls --tsv "$L0/readme"
expected_tsv bare.img / | awk -F'\t' '$6 == "readme"' > expected
check_files "ls --tsv of a file lists the file" expected out

# ---------------------------------------------------------------- properties
# The creation time debugfs shows for an inode; nothing where the record has none.
crtime_of() {  # image inode
  debugfs -R "stat <$2>" "$1" 2>/dev/null | awk "$debugfs_time_functions"'/^ *crtime:/ { print seconds($2) }'
}
# Modern mode shows the creation time as "Created:" where the inode has one,
# classic mode (and modern without one) the inode change time.
stat_reference() {  # image dir name label-path location
  debugfs_children "$1" "$2" | while IFS=$'\t' read -r ino mode name size c a m; do
    [ "$name" == "$3" ] || continue
    if [ "$classic" = 0 ]; then born=$(crtime_of "$1" "$ino"); [ -n "$born" ] && c=$born; fi
    printf 'Name: %s\nType: %s\nLocation: %s\nSize: %s\nCreated: %s\nModified: %s\nAccess: %s\nAttributes: %s\nInode no: %s\n' \
      "$name" "$(kind_of "$mode")" "$4" "$size" "$(long_date_of "$c")" "$(long_date_of "$m")" \
      "$(long_date_of "$a")" "$(attributes_of "$mode")" "$ino"
  done
}
stat_cases=(
  "/|readme|$L0/"
  "/|one|$L0/"
  "/|empty|$L0/"
  "/|k1025|$L0/"
  "/|link|$L0/"
  "/|long_link|$L0/"
  "/|fifo|$L0/"
  "/|chardev|$L0/"
  "/|blockdev|$L0/"
  "/|tmp|$L0/"
  "/|sparse|$L0/"
  "/deep/a/b/c/d|file|$L0/deep/a/b/c/d/"
  "/with space|inner file|$L0/with space/"
)
for classic in 0 1; do
  mode_flag=(); [ "$classic" = 1 ] && mode_flag=(--classic)
  for row in "${stat_cases[@]}"; do
    IFS='|' read -r dir name location <<< "$row"
    stat_reference bare.img "$dir" "$name" "$location" > expected
    [ -s expected ] || fail "no reference for $dir $name"
    run "${mode_flag[@]}" -i "$bare" stat "$location$name"
    check_files "stat ${mode_flag[*]} $location$name shows the file page" expected out
    check_eq "stat ${mode_flag[*]} $location$name exit code" 0 "$rc"
  done
done
classic=0; mode_flag=()
# The fixture's premise: a file read after it was written, so that a swap of
# the two lines would show.
run -i "$bare" stat "$L0/readme"
[ "$(grep '^Access:' out | cut -d' ' -f2-)" != "$(grep '^Modified:' out | cut -d' ' -f2-)" ] ||
  fail "stat $L0/readme: Access and Modified show the same time, the fixture cannot tell them apart"

run -i "$bare" -i "$disk" stat "$L1"
printf 'Name: %s\nType: %s\nLocation: %s\nSize: %s\n' "$L1" "Linux native file system (ext2fs/xiafs)" \
  '\Device\Harddisk1\Partition3' "10 MB" > expected
check_files "stat of a partition shows the partition page" expected out

# ---------------------------------------------------------------- contents
for name in readme empty one k1023 k1024 k1025 direct_limit single_index double_index sparse \
            "with space/inner file" deep/a/b/c/d/file "$(printf 'gr\303\274\303\237e.txt')" -dash \
            "$(printf 'n%.0s' $(seq 255))" many/entry_number_123; do
  for target in "$L0|bare.img" "$L1|logical.img"; do
    IFS='|' read -r label ref_image <<< "$target"
    run "${drives[@]}" cat "$label/$name"
    check_eq "cat $label/$name exit code" 0 "$rc"
    [ "$rc" == 0 ] || fail "cat $label/$name reported: $(cat err)"
    cmp -s "tree/$name" out.raw || fail "cat $label/$name differs from the source file"
    debugfs -R "dump \"/$name\" dumped" "$ref_image" >/dev/null 2>&1
    cmp -s dumped out.raw || fail "cat $label/$name differs from debugfs dump"
  done
done

# ---------------------------------------------------------------- ext4 in modern mode
# The same tree on a 6 GiB sparse ext4 volume with inline data, a 5 GiB sparse
# file and times beyond 32 bits (set by debugfs: mke2fs -d keeps their low half only).
truncate -s 6G ext4.img
mke2fs -q -F -t ext4 -b 4096 -O inline_data -N 2048 -E lazy_itable_init=1,lazy_journal_init=1 -d tree ext4.img
truncate -s $((5 * 1024 * 1024 * 1024 + 3)) huge.src
printf 'end' | dd of=huge.src bs=1 seek=$((5 * 1024 * 1024 * 1024)) conv=notrunc status=none
debugfs -w -f - ext4.img >/dev/null 2>&1 <<'CMDS'
mknod chardev c 1 3
mknod blockdev b 8 0
write huge.src huge
sif /empty mtime @4107819967
sif /empty atime @13569465600
sif /readme atime @-777909600
sif /one crtime @1234567890
CMDS
E4=Harddisk0_Partition1
ext4=$(native_path "$work/ext4.img")
for dir in / /many /deep/a/b/c/d; do
  expected_tsv ext4.img "$dir" > expected
  [ -s expected ] || fail "no reference rows for ext4 $dir"
  run -i "$ext4" ls --tsv "$E4${dir%/}"
  check_files "ext4: ls --tsv $dir matches debugfs" expected out
  check_eq "ext4: ls --tsv $dir exit code" 0 "$rc"
done
debugfs_children ext4.img / | while IFS=$'\t' read -r ino mode name size c a m; do
  printf '%s\t%s\t%s\t%s\t%s\n' "$name" "$(size_text_of "$size")" "$(kind_of "$mode")" \
    "$(list_date_of "$m")" "$(attributes_of "$mode")"
done > expected
run -i "$ext4" ls "$E4/"
sed -E 's/^ +//; s/ {2,}/\t/g' out > cells
check_files "ext4: ls / shows sizes past 4 GiB and dates past 2038" expected cells
grep -q '^huge	5120 MB	' cells || fail "ext4: the 5 GiB file is not listed as 5120 MB"
for name in readme one empty huge link long_link fifo chardev blockdev tmp sparse; do
  stat_reference ext4.img / "$name" "$E4/" > expected
  [ -s expected ] || fail "no ext4 reference for $name"
  run -i "$ext4" stat "$E4/$name"
  check_files "ext4: stat $name shows the file page" expected out
done
run -i "$ext4" stat "$E4/empty"
grep -q '^Modified: .*2100' out || fail "ext4: stat of a time past 2038 does not show 2100"
grep -q '^Access: .*2400' out || fail "ext4: stat of a time with epoch 3 does not show 2400"
# The fixture's premise: a creation time apart from the change time, so that
# showing the one for the other would show.
run -i "$ext4" stat "$E4/one"
born=$(crtime_of ext4.img "$(debugfs -R 'stat /one' ext4.img 2>/dev/null | awk '/^Inode:/ { print $2; exit }')")
[ "$born" = 1234567890 ] || fail "ext4: debugfs does not show the creation time the fixture set ($born)"
grep -q "^Created: $(long_date_of 1234567890)\$" out || fail "ext4: stat of /one does not show its creation time as Created"
for name in readme empty one k1023 k1025 direct_limit double_index sparse deep/a/b/c/d/file -dash \
            many/entry_number_123; do
  run -i "$ext4" cat "$E4/$name"
  check_eq "ext4: cat $name exit code" 0 "$rc"
  cmp -s "tree/$name" out.raw || fail "ext4: cat $name differs from the source file"
done
run -i "$ext4" cat "$E4/huge"
check_eq "ext4: cat of the 5 GiB file exit code" 0 "$rc"
check_eq "ext4: cat of the 5 GiB file gives every byte" $((5 * 1024 * 1024 * 1024 + 3)) "$(stat -c %s out.raw)"
check_eq "ext4: cat of the 5 GiB file ends with its last bytes" end "$(tail -c 3 out.raw)"
rm -f out.raw huge.src

run --classic -i "$ext4" ls
check_eq "ext4 in classic mode: refused" \
  "Error 'EXT2-fs: unsupported inode size., may be your filesystem corrupt.' occured while scaning disks." \
  "$(head -n 1 err)"
check_eq "ext4 in classic mode: no volume" "$no_linux" "$(tail -n 1 err)"

# A volume marked as needing recovery is read with a warning, and the exit code
# stays 0. dumpe2fs shows no has_journal on this one: there is nothing to replay.
cp bare.img recovering.img
tune2fs -q -O extent,has_journal recovering.img >/dev/null 2>&1
debugfs -w -R "feature needs_recovery" recovering.img >/dev/null 2>&1
run -i "$(native_path "$work/recovering.img")" ls --tsv "$L0/deep"
check_eq "needs recovery: exit code" 0 "$rc"
check_eq "needs recovery: one warning line" \
  "$L0: The journal of this volume needs recovery (feature needs_recovery): it has no journal (feature has_journal) to replay, and the volume is read as it stands" \
  "$(cat err)"
check_eq "needs recovery: listed" a "$(cut -f6 out)"

# A committed transaction still only in the journal (written by debugfs, the
# home blocks untouched) is replayed in memory: the file it made is read.
mke2fs -q -F -t ext4 -b 1024 replay.img 8192 >/dev/null
cp replay.img replay_after.img
printf 'replayed from the journal\n' > replay.src
debugfs -w -R "write replay.src /from_journal" replay_after.img >/dev/null 2>&1
blocks=$(cmp -l replay.img replay_after.img | awk '{ print int(($1 - 1) / 1024) }' | uniq | paste -sd, -)
: > replay.data
for b in ${blocks//,/ }; do dd if=replay_after.img bs=1024 skip="$b" count=1 status=none >> replay.data; done
printf 'jo\njw -b %s replay.data\njc\n' "$blocks" | debugfs -w -f - replay.img >/dev/null 2>&1
sequence=$(debugfs -R logdump replay.img 2>/dev/null | sed -n 's/^Journal starts at block [0-9]*, transaction //p')
run -i "$(native_path "$work/replay.img")" cat "$L0/from_journal"
check_eq "replayed journal: exit code" 0 "$rc"
check_eq "replayed journal: the file it made" "replayed from the journal" "$(cat out)"
check_eq "replayed journal: one warning line" \
  "$L0: The journal of this volume needs recovery (feature needs_recovery): 1 transaction was replayed in memory, up to sequence $sequence" \
  "$(cat err)"

# A journal Linux would replay and the tool can't (s_journal_inum 0: on another
# device): the volume is read, the warning says so, and the command ends with 3.
cp replay.img replay_elsewhere.img
debugfs -w -R "ssv journal_inum 0" replay_elsewhere.img >/dev/null 2>&1
run -i "$(native_path "$work/replay_elsewhere.img")" ls --tsv "$L0"
check_eq "journal not replayed: exit code" 3 "$rc"
check_eq "journal not replayed: the warning" \
  "$L0: The journal of this volume needs recovery (feature needs_recovery): its journal lies on another device (s_journal_inum is 0) and is not read, and the volume is read as it stands, without the changes still in its journal" \
  "$(cat err)"
check_eq "journal not replayed: still listed" lost+found "$(cut -f6 out | head -n 1)"
run -i "$(native_path "$work/replay_elsewhere.img")" -i "$(native_path "$work/replay.img")" cat "Harddisk1_Partition1/from_journal"
check_eq "journal not replayed: a command on another volume exit code" 0 "$rc"
run -i "$(native_path "$work/replay_elsewhere.img")" ls
check_eq "journal not replayed: the partition list exit code" 3 "$rc"

# A volume with a feature it cannot read is refused by name; the partition
# after it on the same drive still shows.
truncate -s 12M two.img
printf 'label: dos\nstart=2048, size=8192, type=83\nstart=10240, size=8192, type=83\n' | sfdisk -q two.img >/dev/null
# (An external journal: encrypt, once the example here, is read file by file now.)
mke2fs -q -F -O journal_dev -E offset=$((2048 * 512)) two.img 4096 >/dev/null 2>&1
mke2fs -q -F -t ext4 -d tree/deep -E offset=$((10240 * 512)) two.img 4096 >/dev/null 2>&1
run -i "$(native_path "$work/two.img")" ls
check_eq "unreadable feature: exit code, a warning only" 0 "$rc"
check_eq "unreadable feature: named" \
  "Error 'The volume uses features this program cannot read: journal_dev (an external journal, not a file system), may be your filesystem corrupt.' occured while scaning disks." \
  "$(cat err)"
check_eq "unreadable feature: the next partition shows" Harddisk0_Partition2 "$(awk '{ print $1 }' out)"
run --classic -i "$(native_path "$work/two.img")" ls
check_eq "classic mode: the drive ends at the refused partition" "$no_linux" "$(tail -n 1 err)"
check_eq "classic mode: the refused partition is an error" 1 "$rc"
# ---------------------------------------------------------------- awkward names
# Names that break rows or cannot be typed, each with its own content: the
# printf format that makes it | its --tsv field | its form in the text listing
# ("=" for the name itself).
long_name="long_$(printf 'n%.0s' $(seq 200))_end"
name_rows=(
  'plain|=|='
  'tab\there|tab\there|tab\x09here'
  'new\nline|new\nline|new\x0aline'
  'cr\rhere|cr\rhere|cr\x0dhere'
  'C:\\Windows\\system32|C:\\Windows\\system32|='
  'two\\\\backslashes|two\\\\backslashes|two\\\backslashes'
  'a\\x41|a\\x41|a\\x41'
  'latin\374.txt|=|latin\xfc.txt'
  'gr\303\274\303\237e.txt|=|='
  '\346\227\245\346\234\254\350\252\236.txt|=|='
  'esc\033[31mred|=|esc\x1b[31mred'
  "$long_name|=|="
)
rm -rf names_tree && mkdir names_tree
: > names.tsv.expected
: > names.listed.expected
for i in "${!name_rows[@]}"; do
  IFS='|' read -r format tsv listed <<< "${name_rows[$i]}"
  # shellcheck disable=SC2059
  name=$(printf "${format}x")
  name=${name%x}
  printf 'content %s\n' "$i" > "names_tree/$name"
  [ "$tsv" == = ] && tsv=$name
  [ "$listed" == = ] && listed=$name
  printf '%s\n' "$tsv" >> names.tsv.expected
  printf '%s\t%s\n' "$listed" "$i" >> names.listed.expected
done
check_eq "every awkward name is a file of its own" "${#name_rows[@]}" "$(find names_tree -type f -printf x | wc -c)"
mke2fs -q -F -t ext2 -b 1024 -I 128 -d names_tree names.img 1024 >/dev/null 2>&1
names=$(native_path "$work/names.img")
N=Harddisk0_Partition1

# --tsv: one line of six fields per item, the names escaped, "\n" line ends
# on every system.
run -i "$names" ls --tsv "$N"
check_eq "awkward names: ls --tsv exit code" 0 "$rc"
check_eq "awkward names: one row per item" "$(( ${#name_rows[@]} + 1 ))" "$(wc -l < out.raw)"
check_eq "awkward names: six fields a row" 6 "$(awk -F'\t' '{ print NF }' out.raw | sort -u | xargs)"
cmp -s out out.raw || fail "awkward names: ls --tsv rows end in CR LF"
check_files "awkward names: the escaped --tsv names" <(LC_ALL=C sort names.tsv.expected) \
  <(cut -f6 out.raw | grep -avx 'lost+found' | LC_ALL=C sort)
cut -f1,6 out.raw > names.inodes

# The text listing: the names in ITEM form, aligned by terminal columns; each
# listed name, typed back, reaches its file by cat, stat and copy.
run -i "$names" ls "$N"
check_eq "awkward names: ls exit code" 0 "$rc"
sed -E 's/ {2,}.*//' out | grep -avx 'lost+found' > names.listed
check_files "awkward names: the listed names" <(cut -f1 names.listed.expected | LC_ALL=C sort) \
  <(LC_ALL=C sort names.listed)
widths=$(while IFS= read -r line; do printf '%s\n' "$line" | wc -L; done < out | sort -u | wc -l)
check_eq "awkward names: lines aligned to one width in columns" 1 "$widths"
while IFS=$'\t' read -r listed i; do
  run -i "$names" cat "$N/$listed"
  check_eq "cat $listed: exit code" 0 "$rc"
  check_eq "cat $listed: content" "content $i" "$(cat out)"
  run -i "$names" stat "$N/$listed"
  check_eq "stat $listed: exit code" 0 "$rc"
  tsv=$(sed -n "$((i + 1))p" names.tsv.expected)
  inode=$(name="$tsv" awk -F'\t' '$2 == ENVIRON["name"] { print $1 }' names.inodes)
  [ -n "$inode" ] || fail "no --tsv row for $listed"
  check_eq "stat $listed: inode" "$inode" "$(sed -n 's/^Inode no: //p' out)"
done < names.listed.expected

rm -rf copied && mkdir copied
run -i "$names" copy "$(native_path "$work/copied")" "$N/latin\\xfc.txt" "$N/a\\\\x41" "$N/C:\\\\Windows\\\\system32" \
  "$N/$(printf 'gr\303\274\303\237e.txt')" < /dev/null
# 'C:\Windows\system32' is mapped for the target, which the report tells.
check_eq "copy of typed-back names: exit code" 3 "$rc"
check_eq "copy of typed-back names: the files" "$(printf 'content %s\n' 4 6 7 8 | xargs)" "$(cat copied/* | sort | xargs)"

# Escapes in ITEM arguments: \xHH and \\ only; any other backslash is itself.
escape_cases=(
  "0|content 4|$N/C:\\\\Windows\\\\system32"
  "0|content 7|$N/latin\\xFC.txt"
  "0|content 1|$N/tab\\x09here"
  "1|No such item '$N/aA'|$N/a\\x41"
  "1|No such item '$N/tab\\there'|$N/tab\\there"
  "1|No such item '$N/latin\\xfc'|$N/latin\\xfc"
)
for row in "${escape_cases[@]}"; do
  IFS='|' read -r want_rc want item <<< "$row"
  run -i "$names" cat "$item"
  check_eq "cat $item: exit code" "$want_rc" "$rc"
  if [ "$want_rc" == 0 ]; then check_eq "cat $item: content" "$want" "$(cat out)"
  else check_eq "cat $item: message" "$want" "$(cat err)"; fi
done

# On a terminal the rows fit its width, the long name cut; without one, and
# in --tsv, it stays whole. Under Wine the terminal is a console, which must
# show the UTF-8 names as such.
on_terminal() {  # COLUMNS ARGS...: stdout and stderr of a run on a terminal in tty
  local columns=$1 command
  shift
  command=$(printf '%q ' "${emulator[@]}" "$cli" "$@")
  timeout 60 script -qec "stty cols $columns; $command" /dev/null < /dev/null > tty.raw 2>&1
  rc=$?
  # What a console adds of its own: carriage returns and escape sequences.
  sed -e 's/\r//g' -e 's/\x1b\[[0-9;?]*[A-Za-z]//g' tty.raw > tty
}
on_terminal 80 -i "$names" ls "$N"
check_eq "on a terminal: exit code" 0 "$rc"
check_eq "on a terminal: every item listed" "$(( ${#name_rows[@]} + 1 ))" "$(grep -ac . tty)"
too_wide=$(while IFS= read -r line; do [ "$(printf '%s' "$line" | wc -L)" -gt 79 ] && printf '%s\n' "$line"; done < tty)
check_eq "on a terminal: no line wider than the terminal" "" "$too_wide"
grep -aq '^long_nnnnnnnn*\.\.\.  ' tty || fail "on a terminal: the long name is not cut: $(grep '^long' tty)"
grep -aqF "$(printf 'gr\303\274\303\237e.txt')" tty || fail "on a terminal: the UTF-8 name is not shown as such"
widths=$(while IFS= read -r line; do printf '%s\n' "$line" | wc -L; done < tty | sort -u | wc -l)
check_eq "on a terminal: lines aligned" 1 "$widths"
run -i "$names" ls "$N"
grep -aqF "$long_name  " out || fail "without a terminal the long name is cut"

# ---------------------------------------------------------------- failures and exit codes
# Each row: expected exit code | how stderr must start | how it must end | args...
# "usage" in the second field: the usage text follows the message.
failure_cases=(
  "2|fennrook-cli: no command given|usage|"
  "2|fennrook-cli: unknown command 'frobnicate'|usage|-i|$bare|frobnicate"
  "2|fennrook-cli: -i needs an image file|usage|-i"
  "2|fennrook-cli: unknown option '-x'|usage|-x|ls"
  "2|fennrook-cli: ls takes at most one ITEM|usage|-i|$bare|ls|$L0|$L0"
  "2|fennrook-cli: ls: unknown option '--long'|usage|-i|$bare|ls|--long"
  "2|fennrook-cli: stat takes one ITEM|usage|-i|$bare|stat"
  "2|fennrook-cli: cat takes one ITEM|usage|-i|$bare|cat|$L0/readme|$L0/one"
  "1|No such item '$L0/nothing'||-i|$bare|stat|$L0/nothing"
  "1|No such item 'Harddisk7_Partition1/readme'||-i|$bare|cat|Harddisk7_Partition1/readme"
  "1|'$L0/readme' is not a directory||-i|$bare|ls|$L0/readme/x"
  "1|'$L0/deep' is not a regular file||-i|$bare|cat|$L0/deep"
  "1|'$L0/tmp' is not a regular file||-i|$bare|cat|$L0/tmp"
  "1|'$L0/link' is not a regular file||-i|$bare|cat|$L0/link"
  "1|$not_ext2|$no_linux|-i|$(native_path "$work/not_ext2.img")|ls"
  "1|Error 'Damaged record in directory inode |' occured while scaning directory.|-i|$(native_path "$work/dir_damaged.img")|ls|--tsv|$L0/many"
  "1|Error '|' occured while reading file '$L0/direct_limit'.|-i|$(native_path "$work/data_damaged.img")|cat|$L0/direct_limit"
)
for row in "${failure_cases[@]}"; do
  IFS='|' read -r -a fields <<< "$row"
  want_rc=${fields[0]} head=${fields[1]} tail=${fields[2]}
  args=("${fields[@]:3}")
  run "${args[@]}"
  what="fennrook-cli ${args[*]}"
  check_eq "$what: exit code" "$want_rc" "$rc"
  first=$(head -n 1 err)
  [ "${first#"$head"}" != "$first" ] || fail "$what: stderr starts [$first], expected [$head...]"
  if [ "$tail" == usage ]; then
    grep -q '^usage: fennrook-cli \[--classic\] \[-i IMAGE\]\.\.\. COMMAND \[ARGS\]$' err || fail "$what: no usage text"
  elif [ -n "$tail" ]; then
    last=$(tail -n 1 err)
    [ "${last%"$tail"}" != "$last" ] || fail "$what: stderr ends [$last], expected [...$tail]"
  fi
done

# Image files that cannot be read: the message alone and exit code 2, before
# anything is read, wherever the image stands among the others.
missing=$(native_path "$work/no-such-file.img")
folder=$(native_path "$work/tree")
denied=$(native_path "$unreadable")
image_cases=(
  "No such file or directory|$missing|-i|$missing|ls"
  "No such file or directory|$missing|-i|$bare|-i|$missing|ls|--tsv"
  "No such file or directory|$missing|-i|$missing|-i|$bare|ls"
  "No such file or directory|$missing|-i|$bare|-i|$missing|cat|$L0/readme"
  "Is a directory|$folder|-i|$folder|ls"
  "Permission denied|$denied|-i|$bare|-i|$denied|ls"
)
for row in "${image_cases[@]}"; do
  IFS='|' read -r -a fields <<< "$row"
  reason=${fields[0]} image=${fields[1]}
  args=("${fields[@]:2}")
  run "${args[@]}"
  what="fennrook-cli ${args[*]}"
  check_eq "$what: exit code" 2 "$rc"
  check_eq "$what: message" "fennrook-cli: cannot open image '$image': $reason" "$(cat err)"
  check_eq "$what: nothing listed" "" "$(cat out)"
done

# What was read before a failure stays printed.
run -i "$(native_path "$work/dir_damaged.img")" ls --tsv "$L0/many"
expected_tsv bare.img /many > expected
[ -s out ] || fail "damaged directory: the records before the damage are not listed"
head -c "$(wc -c < out)" expected | cmp -s - out || fail "damaged directory: listed rows are not the first rows"
[ "$(wc -l < out)" -lt "$(wc -l < expected)" ] || fail "damaged directory: listed past the damage"
run -i "$(native_path "$work/data_damaged.img")" cat "$L0/direct_limit"
head -c 2048 tree/direct_limit | cmp -s - out.raw || fail "damaged file: the blocks before the bad one are not written"

# A scan error is reported and the rest still listed; classic mode's exit code
# says so, modern mode's follows the command's own work.
for row in "--classic|1" "|0"; do
  IFS='|' read -r flag want_rc <<< "$row"
  run $flag -i "$bare" -i "$(native_path "$work/not_ext2.img")" ls --tsv
  check_eq "${flag:-modern} scan error with a good drive: exit code" "$want_rc" "$rc"
  check_eq "${flag:-modern} scan error with a good drive: message" "$not_ext2" "$(cat err)"
  check_eq "${flag:-modern} scan error with a good drive: rows" "$L0" "$(cut -f1 out)"
done

run --help
check_eq "--help exit code" 0 "$rc"
grep -q '^usage: fennrook-cli' out || fail "--help prints the usage on stdout"
check_eq "--help writes nothing on stderr" "" "$(cat err)"
grep -q '^  --version ' out || fail "--help lists --version"

# Every exit code, and the --tsv escapes, are told.
for code in 0 1 2 130; do
  grep -qE "^  $code +[a-z]" out || fail "--help does not list exit code $code"
done
grep -qF 'Ctrl+C' out || fail "--help does not say what 130 means"
grep -qF 'is written \t, \n, \r or \\.' out || fail "--help does not tell the --tsv escapes"
grep -qF '\xHH' out || fail "--help does not tell the ITEM escapes"

run --version -i "$bare" ls
check_eq "--version exit code" 0 "$rc"
grep -qx 'Fennrook version [0-9.]* (build [0-9]*)' out || fail "--version prints the version line, not [$(cat out)]"
check_eq "--version writes nothing on stderr" "" "$(cat err)"

if [ ${#emulator[@]} -eq 0 ]; then
  run ls
  check_eq "no image outside Windows: exit code" 2 "$rc"
  grep -q '^fennrook-cli: no image given' err || fail "no image outside Windows: message"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "all checks passed"
