#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Quillmere needs that are missing.
# Usage: tools/install-deps.sh run|test
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
              libfontconfig-dev fonts-arphic-uming libhwy-dev libx11-dev)
test_packages=(clang-format libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils
               desktop-file-utils
               clang libclang-rt-14-dev)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = test ]; then
    wanted+=("${test_packages[@]}")
fi

missing=()
for package in "${wanted[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "Quillmere needs these packages (or your system's equivalents): ${missing[*]}" >&2
    exit 1
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
fi
echo "Installing: ${missing[*]}"
$sudo apt-get update
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
