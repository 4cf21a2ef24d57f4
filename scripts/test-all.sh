#!/usr/bin/env bash
# Installs what is missing, builds both targets and runs every test: native,
# under ASan+UBSan, the fuzz target over its corpus, the Windows build
# under Wine (windows under Xvfb), and the release archive.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
"$root/scripts/install-deps.sh"

section() { printf '\n=== %s ===\n' "$*"; }

section "native build and tests"
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/native" -j "$jobs"
ctest --test-dir "$root/build/native" --output-on-failure -j "$jobs"

section "ASan + UBSan build and tests"
cmake -S "$root" -B "$root/build/asan" -DCMAKE_BUILD_TYPE=Debug -DFENNROOK_SANITIZE=ON >/dev/null
cmake --build "$root/build/asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir "$root/build/asan" --output-on-failure -j "$jobs"

section "fuzz targets over their corpora"
cmake -S "$root" -B "$root/build/fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNROOK_FUZZ=ON \
  -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang >/dev/null
cmake --build "$root/build/fuzz" -j "$jobs" --target ext2_fuzz gpt_fuzz journal_fuzz
"$root/build/fuzz/tools/fuzz/ext2_fuzz" -runs=0 "$root/tests/data/ext2-corpus"
"$root/build/fuzz/tools/fuzz/gpt_fuzz" -runs=0 "$root/tests/data/gpt-corpus"
"$root/build/fuzz/tools/fuzz/journal_fuzz" -runs=0 "$root/tests/data/journal-corpus"

section "Windows build and tests under Wine"
cmake -S "$root" -B "$root/build/win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build/win" -j "$jobs"
source "$root/scripts/wine-env.sh" "$root/build/win"
start_display
trap stop_display EXIT
# Wine's own processes keep one server per prefix; tests share it.
ctest --test-dir "$root/build/win" --output-on-failure -j "$jobs"

section "release archive"
FENNROOK_JOBS="$jobs" "$root/scripts/package.sh"
release_build="$root/build/release"
archive=$(source "$release_build/fennrook_version.env" && echo "$root/dist/fennrook-$FENNROOK_VERSION-win64.zip")
bash "$root/tests/release/check_archive.sh" "$archive" "$release_build/fennrook_version.env" \
  "$release_build/archive-check" "$root" "$release_build"
wineserver -k || true
