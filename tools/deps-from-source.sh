# shellcheck shell=bash
# Builds the libraries a cross build links from Debian's source packages, and installs them into
# a prefix as static libraries with their CMake and pkg-config files. The sources come through apt
# with a private source list made from this machine's Debian (or Ubuntu) sources, with private
# lists and cache: the machine's apt configuration and state are left as they are. Sourced by the
# scripts that build a system's libraries (tools/windows/deps.sh, tools/web/deps.sh), after
# tools/install-deps.sh has installed what they need (make does that first).
#
# A script sets what it builds, then calls deps_build_needed:
#
#   deps_prefix DIR                 makes DIR, where the libraries go, and sets $prefix to it,
#                                   $work (the building's own folder, beside it) and $jobs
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
#   deps_build_needed               builds every package whose stamp differs from its recipe,
#                                   and sets $needed to those it built. A package is already
#                                   built when its stamp ($prefix/share/quillmere-deps/PACKAGE)
#                                   holds its recipe: the version it was built from and a hash
#                                   of the patches applied to it. So a new version of the
#                                   development package, a new pin or a changed patch builds it
#                                   again, and nothing else does
#   installed_version DEV-PACKAGE   the version of an installed Debian package, "" where it is not
#   deps_stamp PACKAGE              the file of PACKAGE's stamp
#
# The fetching underneath, also usable alone:
#   apt_source_setup DIR [SUITE...] the private apt in DIR, its lists updated; each SUITE (a
#                                   later Debian release, "trixie") is offered beside the
#                                   machine's own, from the same Debian archive
#   apt_source_get DEST PACKAGE [VERSION] [SUITE]
#                                   unpacks PACKAGE's source in DEST, Debian's patches applied:
#                                   VERSION if the archive still has it, else the newest (of
#                                   SUITE where given, else of the machine's release)
#   apt_source_teardown             removes DIR
#   apt_source_unpacked DEST PACKAGE  the folder PACKAGE's source was unpacked into
#   apt_source_build NAME SOURCE-DIR CMAKE [ARG...]
#                                   configures (the command CMAKE with ARGs), builds and installs
#                                   SOURCE-DIR as static libraries into $prefix, in $work/NAME,
#                                   its output in $work/NAME.log, shown when it fails
# What apt says goes to DIR.log, shown when it fails.

apt_source_setup() {
    apt_source_dir=$1
    shift
    apt_source_log=$apt_source_dir.log
    rm -rf "$apt_source_dir"
    mkdir -p "$apt_source_dir/lists/partial" "$apt_source_dir/cache/archives/partial" \
        "$apt_source_dir/sources.list.d"
    # Debian's and Ubuntu's own archives only: other vendors' repositories seldom offer sources.
    local archive='(debian|ubuntu)' codename list suite own
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    {
        for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
            [ -f "$list" ] || continue
            sed -nE "s/^[[:space:]]*deb[[:space:]]+(.*$archive.*)/deb-src \1/p" "$list"
        done
    } >"$apt_source_dir/sources.list"
    # A later suite comes from the Debian archive that serves the machine's own release.
    own=$(cat "$apt_source_dir/sources.list")
    apt_source_release=""
    [ $# -gt 0 ] && apt_source_release=$codename
    for suite in "$@"; do
        [ -n "$codename" ] || break
        sed -nE "s/^(deb-src([[:space:]]+\[[^]]*\])?[[:space:]]+[^[:space:]]*debian[^[:space:]]*[[:space:]]+)$codename([[:space:]])/\1$suite\3/p" \
            <<<"$own" >>"$apt_source_dir/sources.list"
    done
    for list in /etc/apt/sources.list.d/*.sources; do
        [ -f "$list" ] || continue
        # One stanza per record; Types names the kinds the record offers.
        awk -v archive="$archive" -v codename="$codename" -v suites="$*" '
            BEGIN { RS = ""; ORS = "\n\n" }
            /(^|\n)Enabled:[[:space:]]*no/ { next }
            /(^|\n)Types:[^\n]*[[:space:]]deb([[:space:]]|$)/ && $0 ~ "(^|\n)URIs:[^\n]*" archive {
                sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src")
                print
                if (codename != "" && suites != "" && $0 ~ "(^|\n)URIs:[^\n]*debian" &&
                    $0 ~ "(^|\n)Suites:([^\n]*[[:space:]])?" codename "([[:space:]]|\n|$)") {
                    sub(/(^|\n)Suites:[^\n]*/, "\nSuites: " suites)
                    print
                }
            }' "$list" >"$apt_source_dir/sources.list.d/$(basename "$list")"
    done
    apt_source_apt=(apt-get -q -o "Dir::Etc::SourceList=$apt_source_dir/sources.list"
                    -o "Dir::Etc::SourceParts=$apt_source_dir/sources.list.d"
                    -o "Dir::State::Lists=$apt_source_dir/lists"
                    -o "Dir::Cache=$apt_source_dir/cache")
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        # apt downloads as its unprivileged user when it can write where the files go.
        chown _apt "$apt_source_dir/lists/partial" "$apt_source_dir/cache/archives/partial"
    fi
    "${apt_source_apt[@]}" update >"$apt_source_log" 2>&1 || {
        cat "$apt_source_log" >&2
        return 1
    }
}

apt_source_get() {
    local dest=$1 package=$2 version=${3:-} suite=${4:-}
    mkdir -p "$dest"
    if [ "$(id -u)" -eq 0 ] && id _apt >/dev/null 2>&1; then
        chown _apt "$dest"
    fi
    # A mirror keeps only the newest version of a suite: where the wanted version has gone from
    # it, the newest source stands in.
    if [ -n "$version" ] &&
        (cd "$dest" && "${apt_source_apt[@]}" source "$package=$version") >>"$apt_source_log" 2>&1
    then
        return 0
    fi
    [ -n "$version" ] && echo "The source of $package $version is gone from the archive: taking the newest"
    # Where later suites are offered, "the newest" means the newest of the machine's release.
    local release=()
    if [ -z "$suite" ] && [ -n "$apt_source_release" ]; then
        release=(-t "$apt_source_release")
    fi
    (cd "$dest" && "${apt_source_apt[@]}" source "${release[@]}" "$package${suite:+/$suite}") \
        >>"$apt_source_log" 2>&1 || {
        cat "$apt_source_log" >&2
        return 1
    }
}

apt_source_teardown() {
    rm -rf "$apt_source_dir"
}

deps_prefix() {
    mkdir -p "$1"
    prefix=$(cd "$1" && pwd)
    work=$prefix-build
    jobs=${JOBS:-$(nproc)}
}

apt_source_unpacked() {
    find "$1" -mindepth 1 -maxdepth 1 -type d -name "$2-*" | head -n 1
}

apt_source_build() {
    local name=$1 tree=$2
    shift 2
    rm -rf "${work:?}/$name"
    "$@" -G Ninja -S "$tree" -B "$work/$name" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF >"$work/$name.log" 2>&1 &&
        cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
        cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || {
        cat "$work/$name.log" >&2
        return 1
    }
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

deps_stamp() { echo "$prefix/share/quillmere-deps/$1"; }

# What PACKAGE is built from: its version and the patches applied to it.
deps_recipe() {
    local package=$1
    echo "${upstream_version[$package]:-${source_version[$package]:-}}" \
        "$(cat "${deps_patches:-/nonexistent}/$package"-*.patch 2>/dev/null | sha256sum | cut -c1-16)"
}

deps_build_needed() {
    local package tree want patch options src=$work/src
    needed=()
    for package in "${deps_packages[@]}"; do
        if [ "$(cat "$(deps_stamp "$package")" 2>/dev/null || true)" != "$(deps_recipe "$package")" ]
        then
            needed+=("$package")
        fi
    done
    [ ${#needed[@]} -eq 0 ] && return 0

    rm -rf "$src"
    echo "Fetching the sources of ${needed[*]} through apt"
    # shellcheck disable=SC2046  # one word a suite
    apt_source_setup "$work/apt" $(printf '%s\n' "${source_suite[@]}" | sort -u)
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
        apt_source_build "$package" "$tree" "${deps_cmake[@]}" "${!options}"
        if declare -F deps_after_build >/dev/null; then
            deps_after_build "$package" "$tree"
        fi
        # Where the newest source stood in for a version gone from the archive, the stamp still
        # names the wanted one, so that it is not fetched again.
        deps_recipe "$package" >"$(deps_stamp "$package")"
    done
    rm -rf "$src"
    apt_source_teardown
}
