# The end-to-end scripts' checks: `check NAME COMMAND...` runs the command and prints PASS or
# FAIL with the name, counting both; sourced by the scripts in this folder.
failures=0
passes=0

check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        echo "PASS: $name"
        passes=$((passes + 1))
    else
        echo "FAIL: $name"
        failures=$((failures + 1))
    fi
}
