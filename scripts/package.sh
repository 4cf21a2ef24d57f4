#!/usr/bin/env bash
# package.sh: builds the Windows programs in Release and writes
# dist/fennrook-VERSION-win64.zip with fennrook.exe, fennrook-image.exe,
# fennrook-cli.exe, README.txt and LICENSE.txt. The same commit gives the same
# archive bytes, so a download can be checked against the SHA-256 printed at the end.
#
#   scripts/package.sh                    build in build/release, archive in dist/
#   FENNROOK_PACKAGE_BUILD=dir ...        another build folder
#   FENNROOK_JOBS=n ...                   parallel compile jobs (default: all cores)
#   SOURCE_DATE_EPOCH=s ...               the entries' time (default: the last commit's)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/install-deps.sh"
build=${FENNROOK_PACKAGE_BUILD:-$root/build/release}
jobs=${FENNROOK_JOBS:-$(nproc)}
dist=$root/dist
mkdir -p "$build" "$dist"

quietly() {  # LOG COMMAND...: the command's output in LOG, shown only when it fails
  local log=$1
  shift
  "$@" >"$log" 2>&1 || { tail -n 40 "$log" >&2; echo "failed; the whole output is in $log" >&2; exit 1; }
}

echo "== building the Windows programs (Release) in $build"
quietly "$build/configure.log" cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
quietly "$build/build.log" cmake --build "$build" -j "$jobs" --target fennrook fennrook-image fennrook-cli

# shellcheck source=/dev/null
source "$build/fennrook_version.env"
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$root" log -1 --format=%ct 2>/dev/null || echo 315532800)
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no 2>/dev/null)" ]; then
    echo "note: the work tree has uncommitted changes; this archive is not the last commit's" >&2
  fi
fi

archive=$dist/fennrook-$FENNROOK_VERSION-win64.zip
echo "== writing $archive"
python3 "$root/scripts/package/make_zip.py" "$archive.part" "$SOURCE_DATE_EPOCH" \
  README.txt="$root/scripts/package/README.txt" \
  LICENSE.txt="$root/LICENSE" \
  fennrook.exe="$build/shell/fennrook.exe" \
  fennrook-image.exe="$build/shell/fennrook-image.exe" \
  fennrook-cli.exe="$build/cli/fennrook-cli.exe"
mv "$archive.part" "$archive"

echo "Fennrook $FENNROOK_VERSION (build $FENNROOK_BUILD_NUMBER), SHA-256:"
(cd "$root" && sha256sum "dist/$(basename "$archive")")
