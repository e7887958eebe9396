#!/usr/bin/env bash
# Makes the sysroot of the ARM64 (aarch64) Linux cross build in DIR/sysroot:
#  - the arm64 packages of the libraries the Linux program and its tests link (SDL2, SDL2_image,
#    SDL2_ttf, FreeType, fontconfig, X11) and everything they depend on, fetched by a private apt
#    (APT::Architecture=arm64, its own sources list, lists, cache and an empty dpkg status) and
#    unpacked with dpkg-deb: the machine's apt configuration, its dpkg and its packages are left
#    as they are;
#  - Highway and GoogleTest, cross-built from Debian's source packages of the versions this
#    machine's Linux build uses (tools/apt-source.sh), as static libraries in sysroot/usr/local.
# pkg-config reads the sysroot through PKG_CONFIG_SYSROOT_DIR (cmake/aarch64-linux-gnu.cmake).
# Does nothing for what is already there in the wanted version.
# Usage: tools/arm64/deps.sh [DIR]      (default: build/arm64)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/apt-source.sh"
"$root/tools/install-deps.sh" arm64
mkdir -p "${1:-$root/build/arm64}"
dir=$(cd "${1:-$root/build/arm64}" && pwd)
sysroot=$dir/sysroot
# Highway and GoogleTest go into the sysroot, where pkg-config and CMake look for the rest.
apt_source_prefix "$sysroot/usr/local"
work=$dir/deps-build

# The libraries' development packages; apt adds what they depend on.
packages=(libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libfreetype-dev libfontconfig-dev
          libx11-dev)
# The version of the machine's own development package, so that the Linux builds use one
# Highway and one GoogleTest; "" where it is not installed (then the newest source apt knows).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
declare -A source_version=([highway]=$(installed_version libhwy-dev)
                           [googletest]=$(installed_version libgtest-dev))
stamp() { echo "$prefix/share/quillmere-deps/$1"; }
# The sysroot is made afresh when the list of packages changes, and the libraries built in it
# with it.
sysroot_stamp="${packages[*]} $(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ "$(cat "$(stamp sysroot)" 2>/dev/null || true)" = "$sysroot_stamp" ] || rm -rf "$sysroot"
needed=()
for package in highway googletest; do
    want=${source_version[$package]}
    have=$(cat "$(stamp "$package")" 2>/dev/null || true)
    if [ -z "$have" ] || { [ -n "$want" ] && [ "$have" != "$want" ]; }; then
        needed+=("$package")
    fi
done
if [ -f "$(stamp sysroot)" ] && [ ${#needed[@]} -eq 0 ]; then
    exit 0
fi

# --- the private apt ----------------------------------------------------------------------------
# The source list is apt_source_setup's (the machine's Debian archives), its deb-src records
# turned into deb records; the packages are those of the machine's release, for arm64. (Ubuntu
# keeps arm64 on another archive, ports.ubuntu.com, which this does not know.)
mkdir -p "$work"
apt_source_setup "$work/apt"
binary=$work/apt-arm64
rm -rf "$binary"
mkdir -p "$binary/lists/partial" "$binary/cache/archives/partial" "$binary/sources.list.d" \
    "$binary/preferences.d" "$binary/log"
sed 's/^deb-src\b/deb/' "$apt_source_dir/sources.list" >"$binary/sources.list"
for list in "$apt_source_dir"/sources.list.d/*; do
    [ -f "$list" ] || continue
    sed 's/^Types: deb-src$/Types: deb/' "$list" >"$binary/sources.list.d/$(basename "$list")"
done
: >"$binary/status"
arm64_apt=(apt-get -q -o APT::Architecture=arm64 -o APT::Architectures::=arm64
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
apt_log=$work/apt-arm64.log
run_apt() {
    "${arm64_apt[@]}" "$@" >>"$apt_log" 2>&1 || {
        cat "$apt_log" >&2
        return 1
    }
}

# --- the sysroot ----------------------------------------------------------------------------------
if [ ! -f "$(stamp sysroot)" ]; then
    echo "Fetching the arm64 packages of ${packages[*]} through apt"
    : >"$apt_log"
    run_apt update
    run_apt install --download-only -y "${packages[@]}"
    rm -rf "$sysroot"
    mkdir -p "$sysroot"
    count=0
    for deb in "$binary"/cache/archives/*.deb; do
        dpkg-deb -x "$deb" "$sysroot"
        count=$((count + 1))
    done
    # Links to absolute paths (/lib/..., /usr/lib/...) point into the sysroot instead.
    find "$sysroot" -type l -lname '/*' -print0 | while IFS= read -r -d '' link; do
        ln -sfn "$sysroot$(readlink "$link")" "$link"
    done
    mkdir -p "$prefix/share/quillmere-deps"
    echo "$sysroot_stamp" >"$(stamp sysroot)"
    echo "Unpacked $count arm64 packages ($(du -sm "$sysroot" | cut -f1) MB) into $sysroot (at $SECONDS s)"
    needed=(highway googletest)
fi

# --- Highway and GoogleTest ------------------------------------------------------------------------
if [ ${#needed[@]} -gt 0 ]; then
    src=$work/src
    rm -rf "$src"
    echo "Fetching the sources of ${needed[*]} through apt"
    for package in "${needed[@]}"; do
        apt_source_get "$src" "$package" "${source_version[$package]}"
    done
    for package in "${needed[@]}"; do
        tree=$(apt_source_unpacked "$src" "$package")
        echo "Cross-building $(basename "$tree") for arm64 into $prefix (at $SECONDS s)"
        options=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/aarch64-linux-gnu.cmake"
                 -DQUILLMERE_ARM64_SYSROOT="$sysroot")
        case $package in
            # The library alone: no tests, contributions or examples.
            highway) options+=(-DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF
                               -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_INSTALL=ON) ;;
            googletest) options+=("${googletest_options[@]}") ;;
        esac
        apt_source_build "$package" "$tree" cmake "${options[@]}"
        echo "${source_version[$package]:-$(basename "$tree")}" >"$(stamp "$package")"
    done
    rm -rf "$src"
fi
echo "The arm64 sysroot with Highway and GoogleTest ready in $sysroot after $SECONDS s"
apt_source_teardown
rm -rf "$binary"
