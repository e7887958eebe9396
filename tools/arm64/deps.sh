#!/usr/bin/env bash
# Makes the sysroot of the ARM64 (aarch64) Linux cross build in DIR/sysroot:
#  - the arm64 packages of the libraries the Linux program and its tests link (SDL2, SDL2_image,
#    SDL2_ttf, FreeType, fontconfig, X11) and everything they depend on, fetched by a private apt
#    (APT::Architecture=arm64, its own sources list, lists, cache and an empty dpkg status) and
#    unpacked with dpkg-deb: the machine's apt configuration, its dpkg and its packages are left
#    as they are;
#  - Highway and GoogleTest, cross-built from Debian's source packages of the versions this
#    machine's Linux build uses (tools/deps-from-source.sh), as static libraries in
#    sysroot/usr/local.
# pkg-config reads the sysroot through PKG_CONFIG_SYSROOT_DIR (cmake/aarch64-linux-gnu.cmake).
# Does nothing for what is already there in the wanted version. Run after
# `tools/install-deps.sh arm64` (make build-arm64 runs both).
# Usage: tools/arm64/deps.sh [DIR]      (default: build/arm64)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/deps-from-source.sh"
mkdir -p "${1:-$root/build/arm64}"
dir=$(cd "${1:-$root/build/arm64}" && pwd)
sysroot=$dir/sysroot

# The libraries' development packages; apt adds what they depend on.
packages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev libfontconfig-dev
          libx11-dev)
# The sysroot is made afresh when the list of packages or the machine's release changes, and
# the libraries built in it with it.
sysroot_stamp="${packages[*]} $(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
sysroot_stamp_file=$dir/sysroot.stamp
[ "$(cat "$sysroot_stamp_file" 2>/dev/null || true)" = "$sysroot_stamp" ] || rm -rf "$sysroot"

# Highway and GoogleTest go into the sysroot, where pkg-config and CMake look for the rest; they
# are built beside it, in $work.
work=$dir/deps-build
deps_target=arm64
deps_packages=(highway googletest)
deps_cmake=(cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
            -DQUILLMERE_ARM64_SYSROOT="$sysroot")

# --- the sysroot ----------------------------------------------------------------------------------
# The arm64 packages of the machine's release, fetched by a private apt whose source list is
# apt_source_setup's (the machine's Debian archives) with its deb-src records turned into deb
# records. (Ubuntu keeps arm64 on another archive, ports.ubuntu.com, which this does not know.)
make_sysroot() {
    mkdir -p "$work"
    apt_source_setup "$work/apt"
    local binary=$work/apt-arm64 list deb count=0
    rm -rf "$binary"
    mkdir -p "$binary/lists/partial" "$binary/cache/archives/partial" "$binary/sources.list.d" \
        "$binary/preferences.d" "$binary/log"
    sed 's/^deb-src\b/deb/' "$apt_source_dir/sources.list" >"$binary/sources.list"
    for list in "$apt_source_dir"/sources.list.d/*; do
        [ -f "$list" ] || continue
        sed 's/^Types: deb-src$/Types: deb/' "$list" >"$binary/sources.list.d/$(basename "$list")"
    done
    apt_source_teardown
    : >"$binary/status"
    local arm64_apt=(apt-get -q -o APT::Architecture=arm64 -o APT::Architectures::=arm64
                     -o "Dir::Etc::SourceList=$binary/sources.list"
                     -o "Dir::Etc::SourceParts=$binary/sources.list.d"
                     -o "Dir::Etc::Preferences=$binary/preferences"
                     -o "Dir::Etc::PreferencesParts=$binary/preferences.d"
                     -o "Dir::State=$binary" -o "Dir::State::Lists=$binary/lists"
                     -o "Dir::State::status=$binary/status" -o "Dir::Cache=$binary/cache"
                     -o "Dir::Log=$binary/log" -o APT::Install-Recommends=false)
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$binary/lists/partial" "$binary/cache/archives/partial"
    fi
    local apt_log=$work/apt-arm64.log
    echo "Fetching the arm64 packages of ${packages[*]} through apt"
    { "${arm64_apt[@]}" update && "${arm64_apt[@]}" install --download-only -y "${packages[@]}"; } \
        >"$apt_log" 2>&1 || {
        cat "$apt_log" >&2
        return 1
    }
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    for deb in "$binary"/cache/archives/*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
        count=$((count + 1))
    done
    # Links to absolute paths (/lib/..., /usr/lib/...) point into the sysroot instead.
    find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
        ln -sfn "$sysroot$(readlink "$link")" "$link"
    done
    rm -rf "$binary"
    echo "$sysroot_stamp" >"$sysroot_stamp_file"
    echo "Unpacked $count arm64 packages ($(du -sm "$sysroot" | cut -f1) MB) into $sysroot (at $SECONDS s)"
}
if [ "$(cat "$sysroot_stamp_file" 2>/dev/null || true)" != "$sysroot_stamp" ]; then
    make_sysroot
fi

# --- Highway and GoogleTest ------------------------------------------------------------------------
deps_prefix "$sysroot/usr/local"
work=$dir/deps-build
deps_build_needed
if [ ${#needed[@]} -gt 0 ]; then
    echo "The arm64 sysroot with Highway and GoogleTest ready in $sysroot after $SECONDS s"
fi
