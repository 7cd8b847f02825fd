#!/usr/bin/env bash
# What a user gets from the command line without naming everything: the working
# profile read by default, --open handing the page to the desktop, and a script from an
# earlier run left alone once the script is off.
set -uo pipefail
brovanta="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
export XDG_CACHE_HOME="$work/cache"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }
photo() {  # photo PATH WIDTH HEIGHT
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } |
        cjpeg -quality 90 >"$1"
}
fresh_folder() {  # fresh_folder NAME: a folder with two photos; prints its path
    mkdir -p "$work/$1" && photo "$work/$1/a.jpg" 64 48 && photo "$work/$1/b.jpg" 32 32
    echo "$work/$1"
}

# The working profile, with nothing said about a profile.
mkdir -p "$XDG_CONFIG_HOME/Brovanta"
printf '[Parameters]\r\nResultDir=mine\r\nResultName=album.html\r\nCountRows=1\r\n' \
    >"$XDG_CONFIG_HOME/Brovanta/default.ini"
cp "$XDG_CONFIG_HOME/Brovanta/default.ini" "$work/profile-before"
working="$(fresh_folder working)"
check "a run without --profile (0)" test "$(status_of "$brovanta" --generate "$working")" = 0
check "... puts the thumbnails where the working profile says" \
    test -s "$working/mine/a.jpg" -a -s "$working/mine/b.jpg" -a -s "$working/mine/popup.js"
check "... and nowhere else" test ! -e "$working/lowsrc"
check "... the page under its name" test -s "$working/album.html" -a ! -e "$working/index.html"
check "... linking that folder" grep -qF '<img src="mine/a.jpg"' "$working/album.html"
check "... one photo a row" test "$(grep -c '^<TR>' "$working/album.html")" = 2
check "... and the working profile is left as it was" cmp -s "$XDG_CONFIG_HOME/Brovanta/default.ini" "$work/profile-before"
rm -rf "$XDG_CONFIG_HOME"

# --open hands the page's address to xdg-open; a stand-in first on PATH notes it.
mkdir -p "$work/bin"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$*" >>"$work/opened"
STANDIN
chmod +x "$work/bin/xdg-open"
shown="$(fresh_folder shown)"
check "a run without --open (0)" test "$(PATH="$work/bin:$PATH" status_of "$brovanta" --generate "$shown")" = 0
check "a run with --open (0)" \
    test "$(PATH="$work/bin:$PATH" status_of "$brovanta" --generate "$shown" --yes --open)" = 0
# xdg-open is started detached: wait for its note, at most 30 s.
for _ in $(seq 300); do [ -s "$work/opened" ] && break; sleep 0.1; done
check "... opens the page, once, by its address" test "$(cat "$work/opened" 2>/dev/null)" = "file://$shown/index.html"

# With the script off, a popup.js of an earlier run stays, byte for byte.
kept="$(fresh_folder kept)"
check "a run with the script (0)" test "$(status_of "$brovanta" --generate "$kept")" = 0
printf '// my own changes\r\n' >>"$kept/lowsrc/popup.js"
cp -p "$kept/lowsrc/popup.js" "$work/script-before"
stamp_before="$(stat -c '%i %s %Y %Z' "$kept/lowsrc/popup.js")"
printf '[Parameters]\r\nBox10=0\r\n' >"$work/noscript.ini"
check "a run without it (0)" \
    test "$(status_of "$brovanta" --generate "$kept" --yes --profile "$work/noscript.ini")" = 0
check "... keeps the old popup.js byte for byte" cmp -s "$kept/lowsrc/popup.js" "$work/script-before"
check "... not even rewritten" test "$(stat -c '%i %s %Y %Z' "$kept/lowsrc/popup.js")" = "$stamp_before"
check "... and the page no longer loads it" bash -c "! grep -q popup.js '$kept/index.html'"

if ((failures)); then echo "$failures check(s) failed"; exit 1; fi
echo "all checks passed"
