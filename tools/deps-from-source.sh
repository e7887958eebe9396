# shellcheck shell=bash
# Builds the libraries a cross build links from Debian's source packages, and installs them into
# a prefix as static libraries with their CMake and pkg-config files. The sources come through a
# private apt: its own source list made from this machine's Debian (or Ubuntu) sources, its own
# lists and cache, so that the machine's apt configuration and state are left as they are.
# Sourced by the three scripts that build a system's libraries (tools/windows/deps.sh,
# tools/web/deps.sh, tools/arm64/deps.sh, whose sysroot's packages come through the same private
# apt), after tools/install-deps.sh has installed what they need (make does that first).
#
# A script sets what it builds, then calls deps_build_needed:
#
#   deps_dir DIR                    makes DIR and prints its absolute path
#   deps_packages=(PACKAGE...)      the source packages to build, in this order
#   deps_cmake=(COMMAND ARG...)     how each is configured: cmake, or emcmake cmake, with the
#                                   toolchain's options
#   deps_target=NAME                the system built for, for the messages ("Windows")
#   source_version[PACKAGE]=V       the Debian version to build; "" for the newest of the
#                                   machine's release. Preset to the version of the machine's
#                                   own development package (installed_version) for highway,
#                                   freetype, googletest and benchmark, so that the Linux build
#                                   and the cross build use one library
#   source_suite[PACKAGE]=SUITE     a later Debian release to take PACKAGE from ("trixie")
#   upstream_version[PACKAGE]=V     the upstream version PACKAGE must be; the build stops
#                                   where the archive's is another
#   deps_patches=DIR                where PACKAGE-*.patch are, applied to PACKAGE's source
#   PACKAGE_options=(ARG...)        PACKAGE's own CMake options, whatever the toolchain: set
#                                   here for highway, freetype, googletest and benchmark; a
#                                   script may add its own (highway_options+=(...))
#   deps_after_build PACKAGE TREE   a function a script may define: run after PACKAGE is built
#                                   from the source in TREE, before its stamp is written
#
#   deps_build_needed PREFIX WORK   builds every package whose stamp differs from its recipe into
#                                   PREFIX, in the folder WORK (both absolute), and sets $needed
#                                   to those it built. A package is already built when its stamp
#                                   (deps_stamp) holds its recipe: the version it was built from
#                                   and a hash of the patches applied to it. So a new version of
#                                   the development package, a new pin or a changed patch builds
#                                   it again, and nothing else does
#   installed_version DEV-PACKAGE   the version of an installed Debian package, "" where it is not
#   deps_stamp PREFIX PACKAGE       the file of PACKAGE's stamp in PREFIX
#
# The private apt underneath, also usable alone:
#   apt_private_list DIR TYPE [SUITE...]
#                                   writes DIR's source list: the machine's Debian and Ubuntu
#                                   archives, as records of TYPE (deb-src for sources, deb for
#                                   binary packages); each SUITE (a later Debian release,
#                                   "trixie") is offered beside the machine's own release, from
#                                   the same Debian archive
#   apt_private DIR [OPTION...]     sets $apt_private to the apt-get that reads DIR's source list
#                                   and keeps its lists and cache in DIR, with apt-get's OPTIONs
#                                   added, and $apt_private_log to DIR.log
#   apt_private_run ARG...          runs it with ARGs, what it says added to the log, which is
#                                   shown when it fails
#   apt_private_to_apt DIR...       lets apt's own unprivileged user write into each DIR
#   apt_source_get DEST PACKAGE [VERSION] [SUITE]
#                                   unpacks PACKAGE's source in DEST, Debian's patches applied:
#                                   VERSION if the archive still has it, else the newest (of
#                                   SUITE where given, else of the machine's release)
#   apt_source_unpacked DEST PACKAGE  the folder PACKAGE's source was unpacked into
#   deps_cmake_build PREFIX BUILD-DIR SOURCE-DIR CMAKE [ARG...]
#                                   configures SOURCE-DIR in BUILD-DIR (the command CMAKE with
#                                   ARGs), builds it and installs it as static libraries into
#                                   PREFIX, its output in BUILD-DIR.log, shown when it fails

deps_dir() {
    mkdir -p "$1" && (cd "$1" && pwd)
}

apt_private_list() {
    local dir=$1 type=$2
    shift 2
    mkdir -p "$dir/sources.list.d"
    # Debian's and Ubuntu's own archives only: other vendors' repositories seldom offer sources.
    local archive='(debian|ubuntu)' codename list suite own
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    {
        for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$list" ] || continue
            sed -nE "s/^[[:space:]]*deb[[:space:]]+(.*$archive.*)/$type \1/p" "$list"
        done
    } >"$dir/sources.list"
    # A later suite comes from the Debian archive that serves the machine's own release.
    own=$(cat "$dir/sources.list")
    apt_private_release=""
    [ $# -gt 0 ] && apt_private_release=$codename
    for suite in "$@"; do
        [ -n "$codename" ] || break
        sed -nE "s/^($type([[:space:]]+\[[^]]*\])?[[:space:]]+[^[:space:]]*debian[^[:space:]]*[[:space:]]+)$codename([[:space:]])/\1$suite\3/p" \
            <<<"$own" >>"$dir/sources.list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        # One stanza per record; Types names the kinds the record offers.
        awk -v archive="$archive" -v codename="$codename" -v suites="$*" -v type="$type" '
            BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Enabled:[[:space:]]*no/ { next }
            /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && $0 ~ "(^|\n)URIs:[^\n]*" archive {
                sub(/(^|\n)Types:[^\n]*/, "\nTypes: " type)
                print
                if (codename != "" && suites != "" && $0 ~ "(^|\n)URIs:[^\n]*debian" &&
                    $0 ~ "(^|\n)Suites:([^\n]*[[:space:]])?" codename "([[:space:]]|\n|$)") {
                    sub(/(^|\n)Suites:[^\n]*/, "\nSuites: " suites)
                    print
                }
            }' "$list" >"$dir/sources.list.d/$(basename "$list")"
    done
}

apt_private_to_apt() {
    # apt downloads as its unprivileged user when it can write where the files go.
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$@"
    fi
}

apt_private() {
    local dir=$1
    shift
    mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial"
    apt_private_to_apt "$dir/lists/partial" "$dir/cache/archives/partial"
    apt_private=(apt-get -q -o "Dir::Etc::SourceList=$dir/sources.list"
                 -o "Dir::Etc::SourceParts=$dir/sources.list.d" -o "Dir::State::Lists=$dir/lists"
                 -o "Dir::Cache=$dir/cache" "$@")
    apt_private_log=$dir.log
    : >"$apt_private_log"
}

apt_private_run() {
    "${apt_private[@]}" "$@" >>"$apt_private_log" 2>&1 || {
        cat "$apt_private_log" >&2
        return 1
    }
}

apt_source_get() {
    local dest=$1 package=$2 version=${3:-} suite=${4:-}
    mkdir -p "$dest"
    apt_private_to_apt "$dest"
    # A mirror keeps only the newest version of a suite: where the wanted version has gone from
    # it, the newest source stands in.
    if [ -n "$version" ] &&
        (cd "$dest" && "${apt_private[@]}" source "$package=$version") >>"$apt_private_log" 2>&1
    then
        return 0
    fi
    [ -n "$version" ] && echo "The source of $package $version is gone from the archive: taking the newest"
    # Where later suites are offered, "the newest" means the newest of the machine's release.
    local release=()
    if [ -z "$suite" ] && [ -n "$apt_private_release" ]; then
        release=(-t "$apt_private_release")
    fi
    (cd "$dest" && apt_private_run source "${release[@]}" "$package${suite:+/$suite}")
}

apt_source_unpacked() {
    find "$1" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1
}

deps_jobs=${JOBS:-$(nproc)}

deps_cmake_build() {
    local prefix=$1 build=$2 tree=$3
    shift 3
    rm -rf "$build"
    if ! { "$@" -G Ninja -S "$tree" -B "$build" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF >"$build.log" 2>&1 &&
        cmake --build "$build" -j "$deps_jobs" >>"$build.log" 2>&1 &&
        cmake --install "$build" >>"$build.log" 2>&1; }; then
        cat "$build.log" >&2
        return 1
    fi
}

# --- building what is needed ------------------------------------------------------------------

installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }

declare -A source_version=([highway]=$(installed_version libhwy-dev)
                           [freetype]=$(installed_version libfreetype-dev)
                           [googletest]=$(installed_version libgtest-dev)
                           [benchmark]=$(installed_version libbenchmark-dev))
declare -A source_suite=() upstream_version=()
deps_packages=()
deps_cmake=(cmake)
deps_target=""
deps_patches=""

# The libraries' own options, whatever the toolchain: the libraries alone, without their tests,
# examples and contributions. TrueType fonts need none of FreeType's compression and image
# libraries. GoogleTest at -O2: its speed does not matter, and -O3 takes twice as long to build.
# Debian's benchmark source reads no version from git: 0.0.0 makes it take the one the project
# declares.
# shellcheck disable=SC2034  # read by deps_build_needed through the package's name
highway_options=(-DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF
                 -DHWY_ENABLE_INSTALL=ON)
# shellcheck disable=SC2034
freetype_options=(-DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
                  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
# shellcheck disable=SC2034
googletest_options=(-DBUILD_GMOCK=ON -DINSTALL_GTEST=ON "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG")
# shellcheck disable=SC2034
benchmark_options=(-DBENCHMARK_ENABLE_TESTING=OFF -DBENCHMARK_ENABLE_GTEST_TESTS=OFF
                   -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0)

deps_stamp() { echo "$1/share/quillmere-deps/$2"; }

# What PACKAGE is built from: its version and the patches applied to it.
deps_recipe() {
    local package=$1
    echo "${upstream_version[$package]:-${source_version[$package]:-}}" \
        "$(cat "${deps_patches:-/nonexistent}/$package"-*.patch 2>/dev/null | sha256sum | cut -c1-16)"
}

deps_build_needed() {
    local prefix=$1 work=$2 package tree want patch options
    local src=$work/src apt=$work/apt
    needed=()
    for package in "${deps_packages[@]}"; do
        if [ "$(cat "$(deps_stamp "$prefix" "$package")" 2>/dev/null || true)" != \
            "$(deps_recipe "$package")" ]; then
            needed+=("$package")
        fi
    done
    [ ${#needed[@]} -eq 0 ] && return 0

    rm -rf "$src" "$apt"
    echo "Fetching the sources of ${needed[*]} through apt"
    # shellcheck disable=SC2046  # one word a suite
    apt_private_list "$apt" deb-src $(printf '%s\n' "${source_suite[@]}" | sort -u)
    apt_private "$apt"
    apt_private_run update
    for package in "${needed[@]}"; do
        apt_source_get "$src" "$package" "${source_version[$package]:-}" \
            "${source_suite[$package]:-}"
    done

    mkdir -p "$prefix/share/quillmere-deps"
    for package in "${needed[@]}"; do
        tree=$(apt_source_unpacked "$src" "$package")
        want=${upstream_version[$package]:-}
        if [ -n "$want" ] && [ "$(basename "$tree")" != "$package-$want" ]; then
            echo "The archive's $package is $(basename "$tree"), not $want" >&2
            return 1
        fi
        for patch in "${deps_patches:-/nonexistent}/$package"-*.patch; do
            [ -f "$patch" ] || continue
            patch -d "$tree" -p1 --quiet <"$patch"
        done
        echo "Building $(basename "$tree") for $deps_target into $prefix (at $SECONDS s)"
        options="${package}_options[@]"
        deps_cmake_build "$prefix" "$work/$package" "$tree" "${deps_cmake[@]}" "${!options}"
        if declare -F deps_after_build >/dev/null; then
            deps_after_build "$package" "$tree"
        fi
        # Where the newest source stood in for a version gone from the archive, the stamp still
        # names the wanted one, so that it is not fetched again.
        deps_recipe "$package" >"$(deps_stamp "$prefix" "$package")"
    done
    rm -rf "$src" "$apt"
}
