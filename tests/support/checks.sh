# Sourced by the shell tests first of all:
#   source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
#   sandbox
# Every check runs and is reported, and checks_done, the script's last word, fails when
# any of them failed.
set -uo pipefail
failures=0
checks=0

# A work folder of the script's own, $work, removed when the script exits (a script that
# must undo more sets its own trap, which removes $work too), with the program's profile
# and cache folders in it, so that no run touches the user's own.
sandbox() {
    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    export XDG_CONFIG_HOME="$work/config"
    export XDG_CACHE_HOME="$work/cache"
}

# opened_libraries COMMAND...: the shared libraries the dynamic linker opened for it, by
# the names it looked them up by, one a line; its output is dropped.
opened_libraries() {
    rm -f "$work"/ld-files.*
    LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld-files" "$@" >/dev/null 2>&1
    sed -n 's/.*file=\([^ ]*\) .*/\1/p' "$work"/ld-files.* | sort -u
}

check() {  # check DESCRIPTION COMMAND...
    local what="$1"; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok   $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

checks_done() {
    echo "$((checks - failures)) passed, $failures failed"
    ((failures == 0)) || exit 1
}
