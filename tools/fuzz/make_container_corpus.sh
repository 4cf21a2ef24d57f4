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
# Sparse seams: a QCOW2 header claiming a 4 GiB L1 table and a VMDK header
# claiming a 4 GiB grain directory, each in a file that claims 4 GiB and 2 MiB.
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
claim = struct.pack('<Q', (4 << 30) + (2 << 20)) + b'SPARSE64'
qcow2 = bytearray(open(out + '/v3.qcow2', 'rb').read()[:4096])
struct.pack_into('>QIIQ', qcow2, 24, 1 << 58, 0, 1 << 29, 1 << 20)
open(out + '/sparse_l1.qcow2', 'wb').write(bytes(qcow2) + claim)
vmdk = bytearray(open(out + '/sparse.vmdk', 'rb').read()[:4096])
struct.pack_into('<QQ', vmdk, 12, 1 << 33, 8)
struct.pack_into('<IQQ', vmdk, 44, 1, 0, 2048)
open(out + '/sparse_gd.vmdk', 'wb').write(bytes(vmdk) + claim)
PY
