#!/usr/bin/env bash
# Btrfs volumes made by mkfs.btrfs and by the kernel through loop mounts, each
# with what the kernel shows of it mounted read-only with subvolid=5:
#   NAME.img        the image
#   NAME.manifest   every item in readdir order (manifest.py)
#   NAME.ref/N      the bytes of each regular file
# Variants: rootdir (mkfs --rootdir, metadata DUP), single (-m single), xxhash,
# sha256, blake2 (--csum), zstd, zlib, lzo (compress-force, subvolumes,
# snapshots, files deleted after a snapshot, reflinks, holes, preallocated and
# nodatasum files), log (an fsync log left in place: log.img alone).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$1"
source "$here/../support/fixture_output.sh"
fixture_output "$out"

mounts=()
loops=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || true; done
  for l in "${loops[@]}"; do losetup -d "$l" 2>/dev/null || true; done
}
trap cleanup EXIT

mkdir -p tree/sub/deeper tree/empty
printf 'hello\n' > tree/hello
pattern 100000 3 > tree/big
numbered_pattern 300000 7 > tree/sub/deeper/nested
pattern 3000 9 > tree/sub/inline
ln tree/hello tree/sub/hello-again
ln -s ../hello tree/sub/link
truncate -s 1M tree/sparse
printf 'middle' | dd of=tree/sparse bs=1 seek=500000 conv=notrunc status=none
touch -h -d '2020-01-01 00:00:00.123456789 UTC' tree/hello tree/big tree/sub/link

reference() {  # name: the manifest and file bytes of NAME.img as the kernel shows them
  local name="$1"
  mkdir -p mnt
  mount -o ro,loop,subvolid=5 "$name.img" mnt
  mounts+=("$PWD/mnt")
  python3 "$here/manifest.py" mnt "$name.manifest" "$name.ref"
  umount mnt
}

made() {  # name mkfs-options...
  local name="$1"
  shift
  truncate -s 128M "$name.img"
  mkfs.btrfs -q -f -L "$name" "$@" --rootdir tree "$name.img" >/dev/null
  reference "$name"
}

made rootdir
made single -m single
made xxhash --csum xxhash
made sha256 --csum sha256
made blake2 --csum blake2

written() {  # name compression
  local name="$1" how="$2"
  truncate -s 256M "$name.img"
  mkfs.btrfs -q -f -L "$name" "$name.img" >/dev/null
  mkdir -p mnt
  mount -o loop,compress-force="$how" "$name.img" mnt
  mounts+=("$PWD/mnt")
  cp -a tree/. mnt/
  numbered_pattern 2000000 11 > mnt/compressible
  head -c 300000 /dev/urandom > mnt/random
  btrfs -q subvolume create mnt/home
  numbered_pattern 150000 13 > mnt/home/notes
  printf 'gone after the snapshot\n' > mnt/home/doomed
  mkdir mnt/home/docs
  printf 'short\n' > mnt/home/docs/short
  btrfs -q subvolume snapshot mnt/home mnt/home-snapshot
  rm mnt/home/doomed
  printf 'changed after\n' >> mnt/home/notes
  cp --reflink=always mnt/compressible mnt/home/reflinked
  truncate -s 4M mnt/holes
  printf 'at 3M' | dd of=mnt/holes bs=1 seek=3145728 conv=notrunc status=none
  fallocate -l 200000 mnt/preallocated
  printf 'start' | dd of=mnt/preallocated conv=notrunc status=none
  touch mnt/nodatasum && chattr +C mnt/nodatasum && numbered_pattern 50000 17 > mnt/nodatasum
  btrfs -q subvolume create mnt/home/nested
  printf 'deep\n' > mnt/home/nested/file
  # Its snapshot holds a stand-in folder where the nested subvolume is.
  btrfs -q subvolume snapshot mnt/home mnt/home-again
  [ "$how" = zstd ] && btrfs subvolume set-default mnt/home/nested
  # "ID 258 gen 9 top level 256 path home/nested", as the property page names it.
  btrfs subvolume get-default mnt > "$name.default"
  btrfs inspect-internal dump-super "$name.img" | awk '$1 == "fsid" { print $2 }' > "$name.uuid"
  umount mnt
  reference "$name"
}

written zstd zstd
written zlib zlib
written lzo lzo

# An fsync log still in place, as after a crash: the image taken while mounted,
# right after an fsync. The kernel may commit the transaction instead of
# logging (a busy machine makes it do so now and then), so the image is made
# again until its superblock names a log root.
mkdir -p mnt
for attempt in 1 2 3 4 5 6 7 8; do
  rm -f log.img log-copy.img
  truncate -s 128M log.img
  mkfs.btrfs -q -f -L logged log.img >/dev/null
  mount -o loop,commit=300 log.img mnt
  mounts+=("$PWD/mnt")
  printf 'before\n' > mnt/before
  sync
  python3 -c 'import os,sys; f=os.open(sys.argv[1], os.O_WRONLY|os.O_CREAT); os.write(f, b"after\n"); os.fsync(f)' mnt/synced
  cp --sparse=always log.img log-copy.img
  umount mnt
  mv log-copy.img log.img
  log_root=$(btrfs inspect-internal dump-super log.img | awk '$1 == "log_root" { print $2 }')
  [ "${log_root:-0}" != 0 ] && break
  echo "log.img: attempt $attempt left no log root; making it again" >&2
done
[ "${log_root:-0}" != 0 ] || { echo "log.img: the kernel committed instead of logging 8 times" >&2; exit 1; }
echo done
