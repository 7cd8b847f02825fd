#!/usr/bin/env bash
# `brovanta FOLDER`, as a file manager's "Open with" starts it, where FOLDER is no folder
# to open: bad usage (2), said on standard error, before any window.
set -uo pipefail
brovanta="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }

check "a folder that does not exist is bad usage (2)" test "$(status_of "$brovanta" "$work/none")" = 2
check "... named" grep -qxF "brovanta: no such folder: $work/none" "$work/err"
echo "a photo" >"$work/a.jpg"
check "a file is bad usage (2)" test "$(status_of "$brovanta" "$work/a.jpg")" = 2
check "... named as no folder" grep -qxF "brovanta: not a folder: $work/a.jpg" "$work/err"
check "a missing folder named in Windows-1251 is bad usage (2)" \
    test "$(status_of "$brovanta" "$work/"$'\xcf\xf0')" = 2
check "... named as it reads" grep -qxF "brovanta: no such folder: $work/Пр" "$work/err"
check "... and no window program left anything behind" test ! -e "$work/config"

echo "$failures failed"
((failures == 0))
