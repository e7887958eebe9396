#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's private prefix (made on first use), with
# its standard streams and exit status passed through. CMake runs the cross-built tests with it.
# Usage: tools/windows/wine-run.sh [--prefix PREFIX-DIR] PROGRAM.exe [ARGUMENT...]
set -euo pipefail

prefix=""
if [ "${1:-}" = --prefix ]; then
    prefix=$2
    shift 2
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--prefix PREFIX-DIR] PROGRAM.exe [ARGUMENT...]" >&2
    exit 2
fi
source "$(dirname "${BASH_SOURCE[0]}")/wine-prefix.sh"
quillmere_wine_prefix ${prefix:+"$prefix"}
exec wine "$@"
