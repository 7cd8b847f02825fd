# Sourced by the shell tests: every check runs and is reported, and the script fails at
# its end when any of them failed.
failures=0

check() {  # check DESCRIPTION COMMAND...
    local what="$1"; shift
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}
