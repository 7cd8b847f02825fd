#!/usr/bin/env bash
# The manual page as man shows it: rendered without a warning, and in step with --help,
# every option of one in the other.
# Every check runs and is reported; the script fails when any of them fails.
#   usage: manpage_test.sh PROGRAM MANPAGE.gz "NAME VERSION"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
program="$1" page="$2" version="$3"

check "the page is gzipped" gzip -t "$page"
MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" >"$work/page" 2>"$work/warnings"
check "man renders it" test -s "$work/page"
check "... without a warning" bash -c "test ! -s '$work/warnings' || { cat '$work/warnings'; false; }"
check "... headed with the version" grep -q "${version}" "$work/page"

# options LINES: every option a line of the list starts with, one a line, sorted.
options() { grep -oE '^ *(-[a-zA-Z], )?--[a-z-]+' | grep -oE -- '--?[a-z-]+' | sort -u; }
"$program" --help | options >"$work/help"
# The options' list of the page: its tagged paragraphs, from OPTIONS to the next heading.
sed -n '/^OPTIONS$/,/^[A-Z]/p' "$work/page" | options >"$work/listed"
check "--help lists options" test "$(wc -l <"$work/help")" -ge 10
check "the page lists every option of --help and no other" \
    bash -c "diff '$work/help' '$work/listed'"
for option in --albums --all-formats; do
    check "... $option among them" grep -qx -- "$option" "$work/listed"
done
for name in default.ini thumbnail-records popup.js index.html XDG_CONFIG_HOME XDG_CACHE_HOME \
    BROVANTA_THREADS LANGUAGE LC_ALL LC_MESSAGES LANG; do
    check "the page names $name" grep -q -- "$name" "$work/page"
done
check "the synopsis has the window program started in a folder" \
    grep -qE '^ +brovanta \[FOLDER\]$' "$work/page"

checks_done
