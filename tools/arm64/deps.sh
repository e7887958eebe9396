#!/usr/bin/env bash
# Makes the sysroot of the ARM64 (aarch64) Linux cross build in DIR/sysroot:
#  - the arm64 packages of the libraries the Linux program and its tests link (SDL2, SDL2_image,
#    SDL2_ttf, FreeType, fontconfig, X11) and everything they depend on, fetched by a private apt
#    (tools/deps-from-source.sh) for arm64 alone with an empty dpkg status, and unpacked with
#    dpkg-deb: the machine's apt configuration, its dpkg and its packages are left as they are;
#  - Highway and GoogleTest, cross-built from Debian's source packages of the versions this
#    machine's Linux build uses (tools/deps-from-source.sh), as static libraries in
#    sysroot/usr/local.
# pkg-config reads the sysroot through PKG_CONFIG_SYSROOT_DIR (cmake/aarch64-linux-gnu.cmake).
# Does nothing for what is already there in the wanted version. The fetching and building happen
# in DIR/deps-build. Run after `tools/install-deps.sh arm64` (make build-arm64 runs both).
# Usage: tools/arm64/deps.sh [DIR]      (default: build/arm64)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/deps-from-source.sh"
dir=$(deps_dir "${1:-$root/build/arm64}")
sysroot=$dir/sysroot
work=$dir/deps-build

# The libraries' development packages; apt adds what they depend on.
packages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev libfontconfig-dev
          libx11-dev)
# The sysroot is made afresh when the list of packages or the machine's release changes, and
# the libraries built in it with it.
sysroot_stamp="${packages[*]} $(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
sysroot_stamp_file=$dir/sysroot.stamp
[ "$(cat "$sysroot_stamp_file" 2>/dev/null || true)" = "$sysroot_stamp" ] || rm -rf "$sysroot"

# Highway and GoogleTest go into the sysroot, where pkg-config and CMake look for the rest.
deps_target=arm64
deps_packages=(highway googletest)
deps_cmake=(cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
            -DQUILLMERE_ARM64_SYSROOT="$sysroot")

# --- the sysroot ----------------------------------------------------------------------------------
# The arm64 packages of the machine's release, from the machine's Debian archives. (Ubuntu keeps
# arm64 on another archive, ports.ubuntu.com, which this does not know.)
make_sysroot() {
    local apt=$work/apt-arm64 deb count=0
    rm -rf "$apt"
    apt_private_list "$apt" deb
    mkdir -p "$apt/preferences.d" "$apt/log"
    : >"$apt/status"
    apt_private "$apt" -o APT::Architecture=arm64 -o APT::Architectures::=arm64 \
        -o "Dir::Etc::Preferences=$apt/preferences" \
        -o "Dir::Etc::PreferencesParts=$apt/preferences.d" -o "Dir::State=$apt" \
        -o "Dir::State::status=$apt/status" -o "Dir::Log=$apt/log" -o APT::Install-Recommends=false
    echo "Fetching the arm64 packages of ${packages[*]} through apt"
    apt_private_run update
    apt_private_run install --download-only -y "${packages[@]}"
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    for deb in "$apt"/cache/archives/*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
        count=$((count + 1))
    done
    # Links to absolute paths (/lib/..., /usr/lib/...) point into the sysroot instead.
    find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
        ln -sfn "$sysroot$(readlink "$link")" "$link"
    done
    rm -rf "$apt"
    echo "$sysroot_stamp" >"$sysroot_stamp_file"
    echo "Unpacked $count arm64 packages ($(du -sm "$sysroot" | cut -f1) MB) into $sysroot (at $SECONDS s)"
}
if [ "$(cat "$sysroot_stamp_file" 2>/dev/null || true)" != "$sysroot_stamp" ]; then
    make_sysroot
fi

# --- Highway and GoogleTest ------------------------------------------------------------------------
deps_build_needed "$(deps_dir "$sysroot/usr/local")" "$work"
if [ ${#needed[@]} -gt 0 ]; then
    echo "The arm64 sysroot with Highway and GoogleTest ready in $sysroot after $SECONDS s"
fi
