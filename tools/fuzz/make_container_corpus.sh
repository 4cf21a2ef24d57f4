#!/usr/bin/env bash
# Remakes tests/data/container-corpus: one small image of each container format
# and variant, made by qemu-img from a 1 MiB raw disk with a few written sectors.
# Usage: make_container_corpus.sh [OUT_DIR]
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="${1:-$root/tests/data/container-corpus}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
cd "$work"
truncate -s 1M disk.raw
for at in 0 70 300 1000; do
  printf 'sector %s of the corpus disk' "$at" | dd of=disk.raw bs=512 seek="$at" conv=notrunc status=none
done
make() {  # NAME FORMAT OPTIONS...
  local name="$1" fmt="$2"
  shift 2
  qemu-img convert -f raw -O "$fmt" "$@" disk.raw "$out/$name"
}
make v3.qcow2 qcow2 -o compat=1.1,cluster_size=4096
make v2.qcow2 qcow2 -o compat=0.10,cluster_size=4096
make compressed.qcow2 qcow2 -c -o cluster_size=4096
make extended_l2.qcow2 qcow2 -o extended_l2=on,cluster_size=16384
make fixed.vhd vpc -o subformat=fixed
make dynamic.vhd vpc -o subformat=dynamic
make sparse.vmdk vmdk -o subformat=monolithicSparse
make stream.vmdk vmdk -o subformat=streamOptimized
make dynamic.vdi vdi
make static.vdi vdi -o static=on
make dynamic.vhdx vhdx -o subformat=dynamic,block_size=1048576,log_size=1048576
printf '# Disk DescriptorFile\nversion=1\nCID=fffffffe\nparentCID=ffffffff\ncreateType="monolithicFlat"\nRW 2048 ZERO\nRW 16 FLAT "missing-flat.vmdk" 0\n' > "$out/descriptor.vmdk"
python3 "$root/tests/disk/vhdx_edit.py" log "$out/dynamic.vhdx" "$out/logged.vhdx"
