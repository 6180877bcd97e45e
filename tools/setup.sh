#!/usr/bin/env bash
# Installs everything the build, the tools and the tests need on a Debian machine (run as root).
# Idempotent: packages already installed are skipped, and nothing runs when all are present.
set -euo pipefail

packages=(
  cmake g++ make pkg-config clang libclang-rt-dev
  mingw-w64 g++-mingw-w64-i686 wine wine32 xvfb xauth
  libgtest-dev googletest libbenchmark-dev
  libfreetype-dev fontconfig libfontconfig-dev fonts-dejavu-core fonts-vlgothic
  # The outline-library generator's oblique font, and a Type 1 (cubic) font it must refuse.
  fonts-dejavu-extra groff-base
  libsndfile1-dev libfftw3-dev sox
)

missing=()
for p in "${packages[@]}"; do
  # wine32 is an i386 package; dpkg names it with its architecture.
  q=$p
  [ "$p" = wine32 ] && q=wine32:i386
  if ! dpkg-query -W -f='${Status}' "$q" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$q")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]}; run this script as root to install them" >&2
  exit 1
fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"

# The mingw compilers must use the POSIX thread model (std::thread, std::mutex in GoogleTest).
for tool in i686-w64-mingw32-g++ i686-w64-mingw32-gcc; do
  if [ -e "/usr/bin/$tool-posix" ]; then
    update-alternatives --set "$tool" "/usr/bin/$tool-posix" >/dev/null 2>&1 || true
  fi
done
