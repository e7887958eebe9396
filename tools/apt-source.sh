# Fetches Debian source packages through apt with a private source list made from this machine's
# Debian (or Ubuntu) sources, with private lists and cache: the machine's apt configuration and
# state are left as they are. Sourced by the scripts that build libraries from those sources
# (tools/windows/deps.sh, tools/web/deps.sh).
#
#   apt_source_setup DIR [SUITE...]   the private apt in DIR, its lists updated; each SUITE (a
#                                     later Debian release, "trixie") is offered beside the
#                                     machine's own, from the same Debian archive
#   apt_source_get DEST PACKAGE [VERSION] [SUITE]
#                                     unpacks PACKAGE's source in DEST, Debian's patches applied:
#                                     VERSION if the archive still has it, else the newest (of
#                                     SUITE where given, else of the machine's release)
#   apt_source_teardown               removes DIR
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
