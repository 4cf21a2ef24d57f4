#!/usr/bin/env bash
# zstd and lzo2 (and xxHash's header) for the Windows build: Debian ships no mingw-w64 build of them,
# so they are built statically here from Debian's own source packages into
# PREFIX (default /usr/local/x86_64-w64-mingw32). Quick when they are present.
set -euo pipefail
prefix="${1:-/usr/local/x86_64-w64-mingw32}"
[ -f "$prefix/lib/libzstd.a" ] && [ -f "$prefix/lib/liblzo2.a" ] && [ -f "$prefix/include/zstd.h" ] &&
  [ -f "$prefix/include/lzo/lzo1x.h" ] && [ -f "$prefix/include/xxhash.h" ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
  echo "adding the Debian source packages to apt's sources"
  $SUDO tee /etc/apt/sources.list.d/fennrook-deb-src.sources >/dev/null <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $SUDO apt-get update -qq
fi

# xxHash is used from its header alone (XXH_INLINE_ALL), the one libxxhash-dev installs.
$SUDO mkdir -p "$prefix/include"
$SUDO install -m 644 /usr/include/xxhash.h "$prefix/include/"
[ -f "$prefix/lib/libzstd.a" ] && [ -f "$prefix/lib/liblzo2.a" ] && exit 0

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get source -qq libzstd lzo2 >/dev/null 2>&1
host=x86_64-w64-mingw32
$SUDO mkdir -p "$prefix/lib" "$prefix/include/lzo"

# zstd: the decompressor is all that is read; no assembly for the PE target.
(
  cd libzstd-*/lib
  mkdir -p objects
  for source in common/*.c decompress/*.c; do
    $host-gcc -O2 -DZSTD_DISABLE_ASM -DZSTD_MULTITHREAD=0 -c "$source" -o "objects/$(basename "$source" .c).o"
  done
  $host-ar rcs libzstd.a objects/*.o
  $SUDO install -m 644 libzstd.a "$prefix/lib/"
  $SUDO install -m 644 zstd.h zstd_errors.h "$prefix/include/"
)

(
  cd lzo2-*
  ./configure -q --host=$host --prefix="$work/lzo-install" --disable-shared --enable-static >/dev/null
  make -s -j6 >/dev/null
  make -s install >/dev/null
  $SUDO install -m 644 "$work/lzo-install/lib/liblzo2.a" "$prefix/lib/"
  $SUDO install -m 644 "$work/lzo-install/include/lzo/"*.h "$prefix/include/lzo/"
)
echo "zstd and lzo2 for mingw-w64 are in $prefix"
