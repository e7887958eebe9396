#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages Quillmere needs that are missing.
# Usage: tools/install-deps.sh run|test|windows|web|arm64
set -euo pipefail

run_packages=(cmake ninja-build g++ pkg-config libsdl2-dev libfreetype-dev libsdl2-image-dev
              libfontconfig-dev fonts-arphic-uming libhwy-dev libx11-dev)
# SDL2_ttf only for the test that checks the text's pixels against it.
test_packages=(clang-format libgtest-dev libbenchmark-dev xvfb xdotool imagemagick x11-utils
               desktop-file-utils libsdl2-ttf-dev
               clang libclang-rt-14-dev)
# The Windows build: the cross-compiler, Wine to run and test it, NSIS and zip to package it,
# ImageMagick for its icon, dpkg-dev to unpack the libraries' source packages (their versions
# are those of the Linux development packages), Xvfb for the programs that open a window and
# xdotool and the X utilities for the window test.
windows_packages=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 nsis zip imagemagick
                  dpkg-dev xvfb xauth xdotool x11-utils fonts-arphic-uming libhwy-dev
                  libgtest-dev)
# The browser build: Debian's Emscripten (its system libraries come prebuilt, so nothing is
# downloaded at build time), dpkg-dev to unpack the libraries' source packages, fontTools and the
# face for the font subset, and FreeType, GoogleTest and Google Benchmark for the versions the
# libraries are built in (those of the Linux build) and the native check of the subset; Highway's
# for its licence, which the page ships. The browser test's engines (tests/web/engines.js):
# Chromium and Firefox (headless, driven by puppeteer-core from npm) and WebKit (WebKitGTK's
# MiniBrowser and its WebDriver, on Xvfb).
web_packages=(cmake ninja-build g++ pkg-config emscripten dpkg-dev python3-fonttools
              fonts-arphic-uming libfreetype-dev libgtest-dev libbenchmark-dev libhwy-dev chromium
              firefox-esr webkit2gtk-driver xvfb)
# The ARM64 (aarch64) Linux cross build: Debian's cross compiler, qemu-user to run its tests,
# dpkg-dev to unpack the libraries' source packages and Highway's and GoogleTest's for the
# versions they are built in; the arm64 libraries come from a private apt (tools/arm64/deps.sh).
arm64_packages=(cmake ninja-build g++-aarch64-linux-gnu qemu-user pkg-config dpkg-dev libhwy-dev
                libgtest-dev)

case "${1:-run}" in
    run) wanted=("${run_packages[@]}") ;;
    test) wanted=("${run_packages[@]}" "${test_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    web) wanted=("${web_packages[@]}") ;;
    arm64) wanted=("${arm64_packages[@]}") ;;
    *) echo "usage: $0 run|test|windows|web|arm64" >&2; exit 2 ;;
esac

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
