#!/usr/bin/env bash
# A copy into a target that fills up (a small tmpfs, mounted for the test): in
# both modes, what arrived is byte for byte its source, the file that did not
# fit keeps no name in the target, the exit code is 1, and what was not copied
# is told: in modern mode every such file is named in the report, in classic
# mode the failed file in its message and the rest as a count.
# Usage: full_target_test.sh CLI FIXTURE_DIR WORK_DIR
# Needs root for the mount; skipped (77) without it.
set -uo pipefail
cli="$1"
fixture="$2"
work="$3"
export TZ=UTC0 LC_ALL=C.UTF-8
rm -rf "$work"
mkdir -p "$work/target"
cd "$work"

[ "$(id -u)" -eq 0 ] || { echo "not root: no tmpfs to fill"; exit 77; }
trap 'umount "$work/target" 2>/dev/null' EXIT

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }

# The source's regular files under top/, by the names the target gives them
# (':' is refused on Windows targets and mapped to '_' in both modes).
(cd "$fixture/tree" && find top -type f | sort) > source_files

check_copy() {  # NAME IMAGE MODE-ARGS...
  local name="$1" image="$2"
  shift 2
  umount target 2>/dev/null
  # Less than the tree needs: the copy fails part way.
  mount -t tmpfs -o size=700k tmpfs target || { echo "cannot mount a tmpfs"; exit 77; }
  local report=()
  [ "$name" = modern ] && report=(--report "$work/$name.report")
  "$cli" "$@" -i "$fixture/$image" copy "${report[@]}" target Harddisk0_Partition1/top \
    < /dev/null > "$name.out" 2> "$name.err"
  local rc=$?
  [ "$rc" -eq 1 ] || fail "$name: a full target ends with 1 (rc=$rc)"
  # The files that did not fit, each named with the reason (which they are is
  # the engine's affair: its writers run side by side).
  local failed=()
  mapfile -t failed < <(grep "^Can't write file '.*', because: There is not enough space on the disk\.$" "$name.err" |
    sed -e "s/^Can't write file 'target.//" -e "s/', because.*//" | tr '\\' / | sort -u)
  [ "${#failed[@]}" -gt 0 ] || fail "$name: the failed file and the reason are told: $(cat "$name.err")"

  # Every file in the target is its source's bytes: none partial, none of zeros.
  local arrived=0 missing=()
  while IFS= read -r file; do
    local mapped="${file//:/_}"
    if [ -e "target/$mapped" ]; then
      arrived=$((arrived + 1))
      cmp -s "target/$mapped" "$fixture/tree/$file" || fail "$name: $mapped arrived with other bytes"
    else
      missing+=("$file")
    fi
  done < source_files
  [ "$(cd target && find . -type f | wc -l)" -eq "$arrived" ] || fail "$name: files in the target that have no source"
  for file in "${failed[@]}"; do
    [ ! -e "target/$file" ] || fail "$name: $file, which did not fit, keeps its name"
  done
  [ "$arrived" -gt 0 ] && [ "${#missing[@]}" -gt 0 ] || fail "$name: the target should fill part way"
  local not_reached=$((${#missing[@]} - ${#failed[@]}))

  if [ "$name" = modern ]; then
    grep -q "^Failed (${#failed[@]}):$" "$name.report" || fail "$name: the report counts the failed files"
    for file in "${missing[@]}"; do
      grep -qF "  ${file//\//\\}" "$name.report" || fail "$name: $file is neither in the target nor in the report"
    done
    if [ "$not_reached" -gt 0 ]; then
      grep -q "^Not reached, the copy ended early ($not_reached):$" "$name.report" ||
        fail "$name: the report counts the files not reached: $(cat "$name.report")"
    fi
  fi
  # Besides the failed files, the rest were not reached: counted, unless none.
  case "$not_reached" in
    0) ! grep -q "not reached$" "$name.err" || fail "$name: no count of files not reached when none" ;;
    1) grep -q "^1 item not reached$" "$name.err" || fail "$name: the count of files not reached: $(tail -3 "$name.err")" ;;
    *) grep -q "^$not_reached items not reached$" "$name.err" ||
         fail "$name: the count of files not reached: $(tail -3 "$name.err")" ;;
  esac
  umount target
}

check_copy modern tree_ext4.img
check_copy classic tree_1k.img --classic

[ "$failures" -eq 0 ] && echo "all full-target checks passed"
exit $((failures > 0))
