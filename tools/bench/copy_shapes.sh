# Sourced by the copy benchmarks: the source trees and their ext4 images, each
# made once in the work folder and kept for later runs, and what counts as a
# run that copied what it was asked to.
#   tiny N: N files of 1 to 256 bytes, 1,000 to a folder.
#   usr:    a realistic tree of about 55,000 entries from this machine's /usr
#           (headers, documentation, manual pages, icons, Perl and Python).
# copy_bench_setup [BUILD_DIR] [WORK_DIR]: build (default build/native below
# $root), work (default /dev/shm/fennrook-small-files) and cli set, the tools
# checked, the work folder made and entered.
copy_bench_setup() {
  build="$(realpath "${1:-$root/build/native}")"
  work="$(realpath -m "${2:-/dev/shm/fennrook-small-files}")"
  cli="$build/cli/fennrook-cli"
  [ -x "$cli" ] || { echo "no fennrook-cli in $build (build it first)" >&2; exit 1; }
  command -v 7zz > /dev/null || { echo "needs 7zz (Debian package 7zip)" >&2; exit 1; }
  mkdir -p "$work"
  cd "$work"
  export DEBUGFS_PAGER=__none__ PAGER=__none__
}

# shape_image SHAPE: makes image_SHAPE.img if it is not there, and prints its name.
shape_image() {
  local shape=$1 image="image_$1.img"
  if [ ! -f "$image.done" ]; then
    rm -rf "tree_$shape" "$image"
    case "$shape" in
      usr)
        mkdir -p "tree_$shape"
        for d in /usr/include /usr/share/doc /usr/share/man /usr/share/icons /usr/share/perl /usr/share/zoneinfo \
                 /usr/share/mime /usr/lib/python3 /usr/lib/python3.11; do
          [ -d "$d" ] && cp -a --parents "$d" "tree_$shape" 2>/dev/null || true
        done
        ;;
      *)
        python3 - "tree_$shape" "${shape%k}" <<'PY'
import os, random, sys
root, count = sys.argv[1], sys.argv[2]
count = int(count[:-1]) * 1000000 if count.endswith("m") else int(count) * 1000
rng = random.Random(20270105)
for i in range(count):
    folder = os.path.join(root, "d%04d" % (i // 1000))
    if i % 1000 == 0:
        os.makedirs(folder)
    with open(os.path.join(folder, "f%06d" % i), "wb") as f:
        f.write(os.urandom(rng.randint(1, 256)))
PY
        ;;
    esac
    local kb inodes
    kb=$(du -sk --apparent-size "tree_$shape" | cut -f1)
    inodes=$(($(find "tree_$shape" | wc -l) * 5 / 4 + 1000))
    # Tiny files on 1 KiB blocks, so that a million of them fit in 1.5 GB.
    if [ "$shape" = usr ]; then
      mke2fs -q -F -t ext4 -N "$inodes" -d "tree_$shape" "$image" "$((kb * 3 / 2 / 1024 + inodes * 12 / 1024 + 64))M"
    else
      mke2fs -q -F -t ext4 -b 1024 -N "$inodes" -d "tree_$shape" "$image" "$((inodes * 3 / 2 / 1024 + 64))M"
    fi > /dev/null 2>&1
    rm -rf "tree_$shape"
    touch "$image.done"
  fi
  echo "$image"
}

# Shapes are named 10k, 100k, 1m for tiny files, and usr.

# copied_as_asked TOOL: a run that failed only on what the tools leave out by
# design: a fennrook-cli copy whose exit 1 stands for its report alone (links
# left out, names mapped), or 7zz refusing links that lead out of their folder.
copied_as_asked() {
  case "$1" in
    writers | one_writer | fennrook)
      grep -q '^Copy report:' "$1.err" && ! grep -q -e '^Failed' -e '^Not reached' -e '^The copy ended early' "$1.err" ;;
    sevenzip) grep -q '^ERROR: Dangerous link' "$1.err" && ! grep '^ERROR' "$1.err" | grep -qv 'Dangerous link' ;;
    *) return 1 ;;
  esac
}
