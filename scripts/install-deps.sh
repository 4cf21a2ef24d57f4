#!/usr/bin/env bash
# Installs what building, testing and running Fennrook needs on Debian 12.
# Quiet and quick when everything is present.
set -euo pipefail

packages=(
  cmake make g++ googletest python3
  g++-mingw-w64-x86-64 wine wine64
  xvfb x11-apps x11-utils imagemagick xdotool
  e2fsprogs fdisk 7zip time xfsprogs qemu-utils lvm2
  zlib1g-dev libz-mingw-w64-dev
  btrfs-progs libzstd-dev liblzo2-dev libxxhash-dev libgcrypt20-dev libgcrypt-mingw-w64-dev dpkg-dev
  nlohmann-json3-dev libgpg-error-mingw-w64-dev cryptsetup-bin python3-cryptography
  unicode-data
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
here="$(cd "$(dirname "$0")" && pwd)"
if [ ${#missing[@]} -eq 0 ]; then
  exec "$here/build-mingw-codecs.sh"
fi

echo "installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
"$here/build-mingw-codecs.sh"
