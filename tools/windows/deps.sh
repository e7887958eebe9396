#!/usr/bin/env bash
# Cross-builds the libraries the Windows program and its tests link, Highway and GoogleTest, from
# Debian's source packages of the versions this machine's Linux build uses, and installs them
# into PREFIX-DIR as static libraries with their CMake and pkg-config files. The sources come
# through apt with a private source list made from this machine's Debian sources, with private
# lists and cache: the machine's apt configuration and state are left as they are. Does nothing
# for a library already installed in that version.
# Usage: tools/windows/deps.sh [PREFIX-DIR]      (default: build/windows/deps)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix=${1:-$root/build/windows/deps}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix-build
jobs=${JOBS:-$(nproc)}
"$root/tools/install-deps.sh" windows

# The version of the machine's own development package, so that both builds use one Highway and
# one GoogleTest; "" where it is not installed (then the newest source apt knows).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
declare -A source_version=([highway]=$(installed_version libhwy-dev)
                           [googletest]=$(installed_version libgtest-dev)
                           [benchmark]=$(installed_version libbenchmark-dev))
stamp() { echo "$prefix/share/quillmere-deps/$1"; }
needed=()
for package in highway googletest benchmark; do
    want=${source_version[$package]}
    have=$(cat "$(stamp "$package")" 2>/dev/null || true)
    if [ -z "$have" ] || { [ -n "$want" ] && [ "$have" != "$want" ]; }; then
        needed+=("$package")
    fi
done
if [ ${#needed[@]} -eq 0 ]; then
    exit 0
fi

# --- the sources, through apt --------------------------------------------------------------------
apt_dir=$work/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/sources.list.d"
# Debian's and Ubuntu's own archives only: other vendors' repositories seldom offer sources.
archive='(debian|ubuntu)'
{
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        sed -nE "s/^[[:space:]]*deb[[:space:]]+(.*$archive.*)/deb-src \1/p" "$list"
    done
} >"$apt_dir/sources.list"
for list in /etc/apt/sources.list.d/*.sources; do
    [ -f "$list" ] || continue
    # One stanza per record; Types names the kinds the record offers.
    awk -v archive="$archive" 'BEGIN { RS = ""; ORS = "\n\n" }
        /(^|\n)Enabled:[[:space:]]*no/ { next }
        /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && $0 ~ "(^|\n)URIs:[^\n]*" archive {
            sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src")
            print
        }' "$list" >"$apt_dir/sources.list.d/$(basename "$list")"
done
apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_dir/sources.list"
     -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d" -o "Dir::State::Lists=$apt_dir/lists"
     -o "Dir::Cache=$apt_dir/cache")
src=$work/src
rm -rf "$src"
mkdir -p "$src"
if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
    # apt downloads as its unprivileged user when it can write where the files go.
    chown _apt "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$src"
fi
echo "Fetching the sources of ${needed[*]} through apt"
"${apt[@]}" update >"$work/apt.log" 2>&1 || { cat "$work/apt.log" >&2; exit 1; }
# apt-get source unpacks each package with dpkg-source, Debian's patches applied. A mirror keeps
# only the newest version of a suite: where the installed version has gone from it, the newest
# source stands in (the stamp still names the installed version, so it is not fetched again).
for package in "${needed[@]}"; do
    want=${source_version[$package]}
    if [ -n "$want" ] && (cd "$src" && "${apt[@]}" source "$package=$want") >>"$work/apt.log" 2>&1
    then
        continue
    fi
    [ -n "$want" ] && echo "The source of $package $want is gone from the archive: taking the newest"
    (cd "$src" && "${apt[@]}" source "$package") >>"$work/apt.log" 2>&1 || {
        cat "$work/apt.log" >&2
        exit 1
    }
done

# --- building them ------------------------------------------------------------------------------
unpacked() { find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }
# Highway's build runs a program it built, through Wine in the project's prefix.
wine_prefix=${QUILLMERE_WINE_PREFIX:-$root/build/windows/wine}
cross_build() {  # cross_build NAME SOURCE-DIR CMAKE-OPTION...
    local name=$1 tree=$2
    shift 2
    rm -rf "${work:?}/$name"
    cmake -G Ninja -S "$tree" -B "$work/$name" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DQUILLMERE_WINE_PREFIX="$wine_prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || {
        cat "$work/$name.log" >&2
        return 1
    }
}
mkdir -p "$prefix/share/quillmere-deps"
for package in "${needed[@]}"; do
    tree=$(unpacked "$package")
    echo "Cross-building $(basename "$tree") into $prefix (at $SECONDS s)"
    case $package in
        # The library alone: no tests, contributions or examples.
        highway) cross_build highway "$tree" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF \
                     -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_INSTALL=ON ;;
        # -O2: the framework's speed does not matter, and -O3 takes twice as long to build.
        googletest) cross_build googletest "$tree" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
                        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" ;;
        # The library alone, for the benchmarks run under Wine. Debian reads no version from git:
        # 0.0.0 makes it take the one the project declares.
        benchmark) cross_build benchmark "$tree" -DBENCHMARK_ENABLE_TESTING=OFF \
                       -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
                       -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0 ;;
    esac
    version=${source_version[$package]:-$(basename "$tree")}
    echo "$version" >"$(stamp "$package")"
done
echo "Highway, GoogleTest and Google Benchmark for Windows ready in $prefix after $SECONDS s"
rm -rf "$src" "$apt_dir"
