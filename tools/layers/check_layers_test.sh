#!/usr/bin/env bash
# The layer check passes on the tree, and fails on a copy of it with one
# include planted that points up a layer.
set -euo pipefail
root="$1"; work="$2"
check="$root/tools/layers/check_layers.py"
python3 "$check" "$root"

rm -rf "$work"; mkdir -p "$work"
fresh_copy() {
  rm -rf "$work/tree"; mkdir -p "$work/tree/scripts"
  for layer in base disk kit ext2 copy views cli shell resources; do
    [ -d "$root/$layer" ] && cp -r "$root/$layer" "$work/tree/"
  done
  cp "$root/README.md" "$work/tree/"
  cp "$root/scripts/test-all.sh" "$work/tree/scripts/"
  python3 "$check" "$work/tree" >/dev/null
}

# expect_caught WHAT PATTERN: the check fails on the planted copy, naming it.
expect_caught() {
  local out
  if out=$(python3 "$check" "$work/tree" 2>&1); then
    echo "$1 went unnoticed"; exit 1
  fi
  grep -q "$2" <<<"$out" || { echo "$1: unexpected: $out"; exit 1; }
  echo "caught, $1: $out"
}

fresh_copy
echo '#include "views/item_list.h"' >> "$work/tree/copy/copy_job.cpp"
expect_caught "a copy/ include of views/" "copy/copy_job.cpp:.*copy/ may not include views/"

fresh_copy
echo '#include "kit/window.h"' >> "$work/tree/copy/copy_job.cpp"
expect_caught "a kit/ include in portable copy/" "copy/copy_job.cpp:.*portable file of copy/ may not include kit/"

fresh_copy
portable_views=$(cd "$work/tree" && find views -maxdepth 1 -name '*.cpp' ! -name '*_win32.cpp' | sort | head -n 1)
echo '#include <Windows.h>' >> "$work/tree/$portable_views"
expect_caught "<windows.h> in portable views/" "$portable_views:.*portable file of views/ may not include <windows.h>"

fresh_copy
sed -i 's/the include check: base < disk, kit </the include check: base < kit, disk </' "$work/tree/README.md"
expect_caught "README's layer order not the table's" "README.md: the layers are stated as 'base < kit, disk"

fresh_copy
sed -i 's/`tsan`, //' "$work/tree/README.md"
expect_caught "a stage missing from README" "the stage 'tsan' of scripts/test-all.sh is not named"
