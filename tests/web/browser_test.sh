#!/usr/bin/env bash
# The page in a headless browser (browser_test.js), with its npm packages installed from the
# lockfile into the work folder: nothing is written into the source tree.
# Usage: browser_test.sh WEB-FOLDER SCREENSHOT-TOOL WORK-FOLDER BROWSER
#   WEB-FOLDER       the page as `make web` puts it together (index.html, quillmere.js, .wasm, font)
#   SCREENSHOT-TOOL  the Linux build's quillmere-screenshot, which draws the reference pictures
#   WORK-FOLDER      where the packages are kept, the pictures drawn (WORK-FOLDER/pictures, kept
#                    for every later test until that folder is removed), and in
#                    WORK-FOLDER/BROWSER the reference pictures and any mismatch
#   BROWSER          an engine of engines.js: chromium, firefox or webkit (Debian's chromium,
#                    firefox-esr, webkit2gtk-driver); play_test.js takes several, with commas
#   SCRIPT           (optional) another test on the same harness, e.g. touch_test.js, run in place
#                    of browser_test.js; its pictures go in WORK-FOLDER/SCRIPT (without .js)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
web=$1
screenshot=$2
work=$3
browser=$4
script=${5:-browser_test.js}
out=$work/$browser
if [ "$script" != browser_test.js ]; then out=$work/${script%.js}; fi

for file in "$web/index.html" "$web/quillmere.js" "$web/quillmere.wasm"; do
    if [ ! -f "$file" ]; then
        echo "FAIL: the page is not built: $file is missing (make web)"
        exit 1
    fi
done
if [ ! -x "$screenshot" ]; then
    echo "FAIL: no screenshot tool at $screenshot (the Linux release build makes it)"
    exit 1
fi
if ! command -v npm >/dev/null; then
    echo "FAIL: npm is not installed (it comes with Node.js; on Debian apt-get install npm)"
    exit 1
fi

# The packages of the lockfile, installed again only when the lockfile changed; one test at a time
# (tests run beside each other), the others waiting for it.
mkdir -p "$work"
(
    flock 9
    if ! cmp -s "$here/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
        cp "$here/package.json" "$here/package-lock.json" "$work/"
        # npm's cache and logs stay in the build folder too, not in the home folder.
        (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error \
            --cache "$work/npm-cache" --logs-dir "$work/npm-logs")
    fi
) 9>"$work/npm.lock"

# The reference pictures, drawn once for every script and engine (pictures.js).
export QUILLMERE_PICTURE_CACHE="$work/pictures"
NODE_PATH="$work/node_modules" node "$here/$script" "$web" "$screenshot" "$out" "$browser"
