#!/usr/bin/env bash
# The layer check passes on the tree, and fails on a copy of it with one
# include planted that points up a layer.
set -euo pipefail
root="$1"; work="$2"
check="$root/tools/layers/check_layers.py"
python3 "$check" "$root"

rm -rf "$work"; mkdir -p "$work"
for layer in base disk kit ext2 copy views cli shell resources; do
  [ -d "$root/$layer" ] && cp -r "$root/$layer" "$work/"
done
python3 "$check" "$work" >/dev/null
echo '#include "views/item_list.h"' >> "$work/copy/copy_job.cpp"
if out=$(python3 "$check" "$work" 2>&1); then
  echo "a copy/ include of views/ went unnoticed"; exit 1
fi
grep -q "copy/copy_job.cpp:.*copy/ may not include views/" <<<"$out" || { echo "unexpected: $out"; exit 1; }
echo "planted include caught: $out"
