#!/usr/bin/env bash
# The manual page as man shows it: rendered without a warning, in step with --help (every
# option of one in the other), and true of the files it names: where an install puts the
# program's, where a run writes the gallery's.
# Every check runs and is reported; the script fails when any of them fails.
#   usage: manpage_test.sh PROGRAM MANPAGE.gz "NAME VERSION" BUILD_DIR
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
program="$1" page="$2" version="$3" build="$4"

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

# The installed files it names, in /usr (the package's prefix) or PREFIX: installed into a
# prefix of its own, each is there.
# named PATTERN: the paths of the page that match, without the sentence's punctuation after.
named() { grep -oE -- "$1" "$work/page" | sed -E 's/[.,:;)]+$//' | sort -u; }
prefix="$work/prefix"
check "the build installs" bash -c "cmake --install '$build' --prefix '$prefix' >'$work/install.log' 2>&1 ||
    { cat '$work/install.log'; false; }"
named '(/usr|PREFIX)/[A-Za-z0-9._/+-]+' >"$work/installed"
check "the page names installed files" grep -q libexec "$work/installed"
in_prefix() { sed -E 's#^(/usr|PREFIX)/##' <<<"$1"; }
while read -r path; do
    check "... $path is installed there" test -e "$prefix/$(in_prefix "$path")"
done <"$work/installed"
check "... the window program one that runs" \
    test -x "$prefix/$(in_prefix "$(grep -m1 -- '-windows$' "$work/installed")")"

# The gallery's files, FOLDER/...: a run with the default settings writes each, and writes
# nothing the page does not name.
photos="$work/photos"
mkdir -p "$photos"
{ printf 'P6\n8 8\n255\n'; head -c 192 /dev/zero; } | cjpeg >"$photos/a.jpg"
check "a run writes a gallery" env XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    "$program" --generate "$photos"
named 'FOLDER/[A-Za-z0-9._/-]*' >"$work/gallery"
check "the page names the gallery's files" test "$(wc -l <"$work/gallery")" -ge 3
while read -r path; do
    check "... $path is written by a run" test -e "$photos/${path#FOLDER/}"
done <"$work/gallery"
# Every file the run wrote (but the thumbnails in the thumbnail folder, named by it) is named.
(cd "$photos" && find . -mindepth 1 ! -name a.jpg | sed 's|^\./|FOLDER/|') >"$work/written"
while read -r path; do
    check "... $path, written, is named" bash -c "grep -qxF '$path' '$work/gallery' ||
        grep -qxF '$path/' '$work/gallery'"
done <"$work/written"
# The user's files, where the page says, the variables set.
check "the working profile is where the page names it" \
    test "$(XDG_CONFIG_HOME="$work/config" "$program" --help | tail -n 1)" = \
    "The working profile is default.ini in $work/config/Brovanta/."
check "... as the page does" grep -qF '$XDG_CONFIG_HOME/Brovanta/default.ini' "$work/page"
check "the thumbnails' records are where the page names them" \
    test -n "$(ls "$work/cache/Brovanta/thumbnail-records/")"
check "... as the page does" grep -qF '$XDG_CACHE_HOME/Brovanta/thumbnail-records/' "$work/page"

checks_done
