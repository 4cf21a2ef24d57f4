#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: native,
# under ASan+UBSan, the copy's threads under ThreadSanitizer, the fuzz
# targets over their corpora, the Windows build
# under Wine (windows under Xvfb), and the release archive.
#
#   scripts/test-all.sh                   every stage, in that order
#   scripts/test-all.sh STAGE...          only those: native asan tsan fuzz windows release
#   scripts/test-all.sh quick             the loop while working: the native unit programs
#
# quick builds natively and runs the GoogleTest programs (label unit) over the
# fixtures there, making only those whose stamp is missing or stale, with the
# heavy data cases as a small table (FENNROOK_TEST_QUICK). It is not one of the
# stages run by default.
#
# tsan builds only the copy tests, the disk-image tests and the search's, under
# ThreadSanitizer, and runs those of the copy's writers, pausing and cancelling,
# of image readers on several threads and of the window's search thread (about
# a minute once built).
#
# The builds are the CMake presets of the same names (CMakePresets.json), in
# build/native, build/asan, build/fuzz and build/win.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
all_stages=(native asan tsan fuzz windows release)
known_stages=(quick "${all_stages[@]}")
stages=("$@")
[ ${#stages[@]} -eq 0 ] && stages=("${all_stages[@]}")
for stage in "${stages[@]}"; do
  case " ${known_stages[*]} " in
    *" $stage "*) ;;
    *) echo "unknown stage '$stage'; the stages are: ${known_stages[*]}" >&2; exit 2 ;;
  esac
done
"$root/scripts/install-deps.sh"
cd "$root"

section() { printf '\n=== %s ===\n' "$*"; }

# Every build makes its fixtures in one folder, build/test-tmp, and reads them
# there: a fixture is made once for all the stages, while its stamp holds.
test_tmp="$root/build/test-tmp"
# Debug information as line tables only (-g1): enough for the sanitizers' and
# a crash's stack, file and line, and a third less compile time for the tests.
line_tables=(-DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG")
configure() { cmake --preset "$1" -DFENNROOK_TEST_TMP="$test_tmp" "${line_tables[@]}" >/dev/null; }

stage_native() {
  section "native build and tests"
  configure native
  cmake --build build/native -j "$jobs"
  ctest --test-dir build/native --output-on-failure -j "$jobs"
}

stage_quick() {
  section "native unit programs"
  configure native
  cmake --build build/native -j "$jobs"
  FENNROOK_TEST_QUICK=1 ctest --test-dir build/native --output-on-failure -j "$jobs" -L unit
}

stage_asan() {
  section "ASan + UBSan build and tests"
  configure asan
  cmake --build build/asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build/asan --output-on-failure -j "$jobs"
}

stage_tsan() {
  section "copy tests and shared image readers under ThreadSanitizer"
  configure tsan
  cmake --build build/tsan -j "$jobs" --target copy_test vm_disk_test views_search_test
  ctest --test-dir build/tsan -R 'fixture_(copy|vm_disks|views_search|casefold_volumes)$' >/dev/null
  (cd build/tsan && FENNROOK_TEST_DATA="$root/tests/data" FENNROOK_TEST_TMP="$test_tmp" \
    TSAN_OPTIONS=halt_on_error=1 tests/copy/copy_test \
    --gtest_filter='writers.*:answers/full_disk.*:holes.*:files/holes.*:pausing*:*cancel*:worker_thread*:manual_reset*')
  (cd build/tsan && FENNROOK_TEST_DATA="$root/tests/data" FENNROOK_TEST_TMP="$test_tmp" \
    TSAN_OPTIONS=halt_on_error=1 tests/disk/vm_disk_test --gtest_filter='*several_threads*')
  (cd build/tsan && FENNROOK_TEST_DATA="$root/tests/data" FENNROOK_TEST_TMP="$test_tmp" \
    TSAN_OPTIONS=halt_on_error=1 tests/views/views_search_test --gtest_filter='background_search.*')
}

stage_fuzz() {
  section "fuzz targets over their corpora"
  configure fuzz
  cmake --build build/fuzz -j "$jobs" --target fuzz_targets
  # Each target runs once over every input of its corpus; tools/fuzz/CMakeLists.txt
  # pairs them (fuzz_corpora.txt in the build). Whole inputs: libFuzzer would cut
  # the larger disk images at 1 MiB otherwise.
  while read -r target corpus; do
    "build/fuzz/tools/fuzz/$target" -runs=0 -max_len=16777216 "$root/tests/data/$corpus"
  done < build/fuzz/tools/fuzz/fuzz_corpora.txt
}

stage_windows() {
  section "Windows build and tests under Wine"
  configure windows
  cmake --build build/win -j "$jobs"
  # shellcheck source=/dev/null
  source "$root/scripts/wine-env.sh" "$root/build/win"
  start_display
  # Wine's own processes keep one server per prefix; the tests share this one,
  # but for the window tests, each with a display and a server of its own
  # (scripts/own-display.sh). Those mostly wait for the window to answer, so
  # twice as many tests run as there are cores.
  ctest --test-dir build/win --output-on-failure -j "$((jobs * 2))" || { stop_display; return 1; }
  stop_display
}

stage_release() {
  section "release archive"
  FENNROOK_JOBS="$jobs" "$root/scripts/package.sh"
  release_build="$root/build/release"
  archive=$(source "$release_build/fennrook_version.env" && echo "$root/dist/fennrook-$FENNROOK_VERSION-win64.zip")
  bash "$root/tests/release/check_archive.sh" "$archive" "$release_build/fennrook_version.env" \
    "$release_build/archive-check" "$root" "$release_build"
  wineserver -k || true
}

# Each stage's time, also when one fails, so that a slow machine shows where it went.
stage_times=()
current=""
report_times() {
  [ -z "$current" ] || stage_times+=("$current failed after $((SECONDS - started)) s")
  [ ${#stage_times[@]} -eq 0 ] || { printf '\n=== stage times ===\n'; printf '%s\n' "${stage_times[@]}"; }
}
trap report_times EXIT
for stage in "${stages[@]}"; do
  started=$SECONDS
  current="$stage"
  "stage_$stage"
  stage_times+=("$stage $((SECONDS - started)) s")
  current=""
done
