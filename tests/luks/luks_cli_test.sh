#!/usr/bin/env bash
# fennrook-cli on the LUKS volumes of the luks fixture (make_luks_images.sh):
# each unlocked with its passphrase or key file lists, reads and copies
# exactly the tree its ext4 was made from; wrong keys, locked volumes and the
# headers that are refused give their messages; classic never looks inside.
# Usage: luks_cli_test.sh CLI FIXTURE_DIR WORK_DIR [EMULATOR...]   (EMULATOR: wine for the .exe)
set -uo pipefail
source "$(cd "$(dirname "$0")" && pwd)/../support/cli_script.sh" 1 "$@"
fixture="${fixtures[0]}"

f() { native_path "$fixture/$1"; }
pass=(--passphrase-file "$(f pass.txt)")

# check_volume NAME IMAGE LABEL TREE SECRET-ARGS...: cat and copy as the tree holds them.
check_volume() {
  local name="$1" image="$2" label="$3" tree="$fixture/$4"
  shift 4
  run -i "$(f "$image")" "$@" cat "$label/data/spread"
  cmp -s out.raw "$tree/data/spread" || fail "$name: cat of data/spread differs"
  check_eq "$name: cat exit code" 0 "$rc"
  rm -rf copied && mkdir copied
  run -i "$(f "$image")" "$@" copy "$(native_path "$work/copied")" "$label/etc" "$label/data"
  check_eq "$name: copy exit code" 0 "$rc"
  diff -r "$tree" copied > diff.txt || { fail "$name: the copy differs from the tree"; head -5 diff.txt >&2; }
}

# Whole images: each kind of header, KDF, cipher and sector size.
while read -r name image tree secret; do
  case "$secret" in
    pass) secret_args=("${pass[@]}") ;;
    pass2) secret_args=(--passphrase-file "$(f pass2.txt)") ;;
    key) secret_args=(--key-file "$(f keyfile.bin)") ;;
  esac
  run -i "$(f "$image")" "${secret_args[@]}" ls --tsv
  version=LUKS2
  [ "${image#luks1}" != "$image" ] && version=LUKS1
  check_eq "$name: the listing" \
    "Harddisk0_Partition1	$version encrypted volume, ext4	8388608	\\\\Device\\\\Harddisk0\\\\Partition1" "$(cat out)"
  check_eq "$name: nothing reported" "" "$(cat err)"
  check_volume "$name" "$image" Harddisk0_Partition1 "$tree" "${secret_args[@]}"
done <<'CASES'
luks1-xts-plain64 luks1-xts.img tree-xts pass
luks1-cbc-essiv luks1-essiv.img tree-essiv pass
luks2-argon2id-512 luks2-argon2id.img tree-argon2id pass
luks2-later-keyslot luks2-argon2id.img tree-argon2id pass2
luks2-pbkdf2-sha512-4096-key-file luks2-pbkdf2.img tree-pbkdf2 key
luks2-argon2i-4096 luks2-argon2i.img tree-argon2i pass
luks2-primary-json-damaged damaged-json.img tree-argon2id pass
luks2-primary-header-gone damaged-magic.img tree-argon2id pass
CASES

# Keys tried in turn: a wrong one first, then the right one.
run -i "$(f luks2-argon2id.img)" --passphrase-file "$(f wrong.txt)" "${pass[@]}" cat Harddisk0_Partition1/etc/hostname
check_eq "wrong then right: read" "argon2id" "$(cat out)"
check_eq "wrong then right: exit code" 0 "$rc"

# Locked: listed as such; wrong keys named; an ITEM on it refused with the options.
run -i "$(f luks2-argon2id.img)" ls
check_eq "no key: the locked row" "Harddisk0_Partition1  LUKS2 encrypted volume, locked  10 MB" "$(cat out)"
check_eq "no key: exit code" 0 "$rc"
run -i "$(f luks1-xts.img)" --passphrase-file "$(f wrong.txt)" ls --tsv
check_eq "wrong passphrase: the message" "Harddisk0_Partition1: no key slot opens with this passphrase" "$(cat err)"
check_eq "wrong passphrase: the locked row" "LUKS1 encrypted volume, locked" "$(cut -f2 out)"
check_eq "wrong passphrase: exit code" 1 "$rc"
run -i "$(f luks2-pbkdf2.img)" "${pass[@]}" ls
check_eq "passphrase for a key-file volume" "Harddisk0_Partition1: no key slot opens with this passphrase" "$(cat err)"
for command in "cat Harddisk0_Partition1/etc/hostname" "ls Harddisk0_Partition1" "stat Harddisk0_Partition1/etc"; do
  run -i "$(f luks2-argon2id.img)" $command
  check_eq "locked ITEM ($command): the message" \
    "Harddisk0_Partition1 is a locked LUKS2 volume: unlock it with --passphrase-file FILE or --key-file FILE" "$(cat err)"
  check_eq "locked ITEM ($command): exit code" 1 "$rc"
  check_eq "locked ITEM ($command): no output" "" "$(cat out)"
done
run -i "$(f luks2-argon2id.img)" --passphrase-file "$(native_path "$work/missing.txt")" ls
check_eq "missing passphrase file: exit code" 2 "$rc"
check_eq "missing passphrase file: the message" \
  "fennrook-cli: cannot read passphrase file '$(native_path "$work/missing.txt")'" "$(cat err)"

# At a terminal with no key given: asked once per volume, with echo off
# (natively, through a pseudo-terminal; typed after the prompt is up).
if [ ${#emulator[@]} -eq 0 ] && command -v script >/dev/null; then
  at_terminal() {  # TYPED ARGS...: what the terminal showed, in shown
    local typed="$1"
    shift
    shown=$({ sleep 2; printf '%s\n' "$typed"; } | script -qec "$(printf '%q ' "$cli" "$@")" /dev/null | tr -d '\r')
  }
  at_terminal "correct horse battery" -i "$fixture/luks2-argon2id.img" -i "$fixture/luks1-xts.img" \
    cat Harddisk0_Partition1/etc/hostname
  check_eq "terminal: one prompt per volume (the second at the input's end), the file read" "Passphrase for Harddisk0_Partition1 (LUKS2): 
Passphrase for Harddisk1_Partition1 (LUKS1): 
argon2id" "$shown"
  at_terminal "not it" -i "$fixture/luks2-argon2id.img" ls
  check_eq "terminal: a wrong passphrase" "Passphrase for Harddisk0_Partition1 (LUKS2): 
Harddisk0_Partition1: no key slot opens with this passphrase
Harddisk0_Partition1  LUKS2 encrypted volume, locked  10 MB" "$shown"
fi

# The same under Wine: run from a pseudo-terminal, Wine gives the .exe a real
# console (its conhost), where the prompt turns the echo off. Each line is typed
# once the prompt is up, ending as a console's Enter does; the console's own
# escapes, line-end spaces and script's own lines are dropped from what it showed.
if [ ${#emulator[@]} -gt 0 ] && command -v script >/dev/null; then
  at_console() {  # TYPED ARGS...: what the console showed, in shown
    local typed="$1"
    shift
    rm -f console.raw ended
    {
      for _ in $(seq 1200); do grep -q "Passphrase for" console.raw 2>/dev/null && break; sleep 0.1; done
      sleep 0.5
      printf '%s\r' "$typed"
      for _ in $(seq 1200); do [ -e ended ] && break; sleep 0.1; done
    } | { script -qefc "$(printf '%q ' "${emulator[@]}" "$cli" "$@")" console.raw >/dev/null; touch ended; }
    shown=$(sed 's/\x1b\[[0-9;?]*[A-Za-z]//g' console.raw | tr -d '\r' | sed 's/ *$//' | grep -v -e '^$' -e '^Script started' -e '^Script done')
  }
  at_console "correct horse battery" -i "$(f luks2-argon2id.img)" cat Harddisk0_Partition1/etc/hostname
  check_eq "console: the prompt, nothing typed shown, the file read" "Passphrase for Harddisk0_Partition1 (LUKS2):
argon2id" "$shown"
  at_console "not it" -i "$(f luks2-argon2id.img)" ls
  check_eq "console: a wrong passphrase" "Passphrase for Harddisk0_Partition1 (LUKS2):
Harddisk0_Partition1: no key slot opens with this passphrase
Harddisk0_Partition1  LUKS2 encrypted volume, locked  10 MB" "$shown"
fi

# Refused by name, the volume kept as a locked row; the scan goes on.
while read -r image reason; do
  run -i "$(f "$image")" "${pass[@]}" ls --tsv
  check_eq "$image: the reason" "Error 'Harddisk0_Partition1: $reason' occured while scaning disks." "$(cat err)"
  check_eq "$image: the locked row" "Harddisk0_Partition1	LUKS2 encrypted volume, locked" "$(cut -f1,2 out)"
  run -i "$(f "$image")" "${pass[@]}" cat Harddisk0_Partition1/etc/hostname
  check_eq "$image: an ITEM on it" 1 "$rc"
  check_eq "$image: no output" "" "$(cat out)"
done <<'CASES'
damaged-both.img LUKS2 header at 0 fails its checksum, and its secondary copy cannot be read
refused-serpent.img cipher serpent-xts-plain64 is not read
refused-integrity.img LUKS2 volume with integrity protection is not read
refused-reencrypt.img LUKS2 volume needs "online-reencrypt-v2", which is not read
refused-detached.img LUKS2 header is detached from its data, which is not read
refused-token.img LUKS2 volume opens through a token only (its keyslots are held by tokens), which is not read
CASES

# Partitioned disks: GPT with an EFI partition, an ext4 /boot and a LUKS2
# partition of the LUKS type; MBR with a LUKS1 volume in a type-83 partition.
run -i "$(f gpt.img)" "${pass[@]}" ls --tsv
# Its /boot partition's type GUID is one no table names: it is shown as it is.
check_eq "gpt: the listing" "Harddisk0_Partition2	Linux filesystem, ext4
Harddisk0_Partition3	LUKS2 encrypted volume, ext4" "$(cut -f1,2 out)"
check_volume gpt gpt.img Harddisk0_Partition3 tree-argon2id "${pass[@]}"
check_volume "gpt /boot" gpt.img Harddisk0_Partition2 tree-boot "${pass[@]}"
for container in qcow2 vhdx vmdk vdi vhd; do
  check_volume "gpt in $container" "gpt.$container" Harddisk0_Partition3 tree-argon2id "${pass[@]}"
done
run -i "$(f mbr.img)" -i "$(f luks2-argon2id.img)" ls --tsv
check_eq "mbr and a second drive, no key: the listing" "Harddisk0_Partition1	Linux native file system (ext2fs/xiafs)
Harddisk0_Partition2	LUKS1 encrypted volume, locked
Harddisk1_Partition1	LUKS2 encrypted volume, locked" "$(cut -f1,2 out)"
run -i "$(f mbr.img)" -i "$(f luks2-argon2id.img)" "${pass[@]}" cat Harddisk1_Partition1/data/deep/where
check_eq "one passphrase on both drives" "volume argon2id" "$(cat out)"
check_volume mbr mbr.img Harddisk0_Partition2 tree-xts "${pass[@]}"

# An encrypted Ubuntu install: EFI, ext4 /boot, LUKS2 holding LVM2 with root and swap.
root="$(sed 's/-/--/g' "$fixture/ubuntu.vg")-root"
run -i "$(f ubuntu.img)" "${pass[@]}" ls --tsv
check_eq "ubuntu: /boot and the root volume" "Harddisk0_Partition2	Linux filesystem, ext4
$root	LVM logical volume, ext4" "$(cut -f1,2 out)"
check_eq "ubuntu: the swap volume is no file system we read" \
  "Error 'Can't find an ext2 filesystem., may be your filesystem corrupt.' occured while scaning disks." "$(cat err)"
check_volume "ubuntu root" ubuntu.img "$root" tree-root "${pass[@]}"
check_volume "ubuntu /boot" ubuntu.img Harddisk0_Partition2 tree-boot "${pass[@]}"
run -i "$(f ubuntu.img)" ls --tsv
check_eq "ubuntu, no key: locked" "Harddisk0_Partition2	Linux filesystem, ext4
Harddisk0_Partition3	LUKS2 encrypted volume, locked" "$(cut -f1,2 out)"

# LUKS in logical volumes: the LUKS1 volume in two segments, and the LUKS2
# volume holding the Ubuntu group, whose volumes come in the same run.
vault="$(sed 's/-/--/g' "$fixture/vault.vg")"
vault_path="/dev/$(cat "$fixture/vault.vg")"
run -i "$(f lvm-luks.img)" ls --tsv
check_eq "luks in lvm, no key: locked" "$vault-crypt	LUKS1 encrypted volume, locked	10485760	$vault_path/crypt
$vault-nested	LUKS2 encrypted volume, locked	23068672	$vault_path/nested" "$(cat out)"
run -i "$(f lvm-luks.img)" "${pass[@]}" ls --tsv
check_eq "luks in lvm: the volumes of both levels" "$vault-crypt	LUKS1 encrypted volume, ext4
$root	LVM logical volume, ext4" "$(cut -f1,2 out)"
check_volume "luks1 in lvm" lvm-luks.img "$vault-crypt" tree-xts "${pass[@]}"
check_volume "lvm in luks2 in lvm" lvm-luks.img "$root" tree-root "${pass[@]}"
run -i "$(f lvm-luks.img)" cat "$vault-crypt/etc/hostname"
check_eq "luks in lvm: an ITEM on the locked volume" \
  "$vault-crypt is a locked LUKS1 volume: unlock it with --passphrase-file FILE or --key-file FILE" "$(cat err)"
check_eq "luks in lvm: exit code of the locked ITEM" 1 "$rc"

# Classic mode reads no LUKS header: the volume is no Linux volume to it.
run --classic -i "$(f gpt.img)" "${pass[@]}" ls --tsv
check_eq "classic: nothing of LUKS" "" "$(grep LUKS out)"

[ "$failures" -eq 0 ] && echo "all luks end-to-end checks passed"
exit $((failures > 0))
