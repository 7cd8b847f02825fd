#!/usr/bin/env bash
# The command-line run as a black box: exit statuses, what it writes and what it
# leaves alone. Every check runs and is reported; the script fails when any of them fails.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }
without_core() { ulimit -c 0; "$@"; }

photo() {  # photo PATH WIDTH HEIGHT: a JPEG of noise, made by libjpeg's own cjpeg
    local w=$2 h=$3
    { printf 'P6\n%d %d\n255\n' "$w" "$h"
      head -c $((w * h * 3)) /dev/urandom; } | cjpeg -quality 90 >"$1"
}
# size_is FILE "W H": the picture's size as libjpeg's djpeg decodes it.
size_is() { test "$(djpeg "$1" 2>/dev/null | sed -n 2p)" = "$2"; }
# Runs COMMAND... without the two capabilities that let root pass permission bits.
where_permissions_bind() {
    if [ "$(id -u)" = 0 ]; then
        setpriv --bounding-set -dac_override,-dac_read_search \
                --inh-caps -dac_override,-dac_read_search "$@"
    else
        "$@"
    fi
}
thumbnail_sizes() {  # thumbnail_sizes FOLDER "W H" "W H" "W H": of a.jpg, B.jpg, c.JPG
    size_is "$1/lowsrc/a.jpg" "$2" && size_is "$1/lowsrc/B.jpg" "$3" && size_is "$1/lowsrc/c.JPG" "$4"
}

photos="$work/photos"
mkdir -p "$photos"
photo "$photos/a.jpg" 160 120
photo "$photos/B.jpg" 161 121
photo "$photos/c.JPG" 80 80
echo "not a photo" >"$photos/notes.txt"

check "--help explains every option and exits 0" \
    bash -c "'$brovanta' --help | grep -q -- --generate && '$brovanta' --help | grep -q -- --captions"
# --help names the working profile where it is: under $XDG_CONFIG_HOME when that is set,
# with "~" only for a home folder it lies in.
home="$work/home"
profile_line() {  # profile_line XDG_CONFIG_HOME (empty: unset): the last line of --help
    if [ -n "$1" ]; then
        env HOME="$home" XDG_CONFIG_HOME="$1" "$brovanta" --help
    else
        env -u XDG_CONFIG_HOME HOME="$home" "$brovanta" --help
    fi | tail -n 1
}
check "--help names the working profile under \$XDG_CONFIG_HOME" \
    test "$(profile_line "$work/config")" = "The working profile is default.ini in $work/config/Brovanta/."
check "... with ~ for the home folder it lies in" \
    test "$(profile_line "$home/conf")" = "The working profile is default.ini in ~/conf/Brovanta/."
check "... in ~/.config without it" \
    test "$(profile_line "")" = "The working profile is default.ini in ~/.config/Brovanta/."
check "... making no folder for it" test ! -e "$home" -a ! -e "$work/config"
check "... and none without a home folder or XDG_CONFIG_HOME" test "$(env -u HOME -u XDG_CONFIG_HOME \
    "$brovanta" --help | tail -n 1)" = "There is no working profile: no home folder, nor XDG_CONFIG_HOME."

# Without a home folder (and with XDG folders that are no absolute paths, which are not
# used) a run says so and goes without the working profile and the thumbnails' records.
nohome="$work/nohome"
profile_for_no_home="$work/no-home.ini"
printf '[Parameters]\r\nBox10=0\r\n' >"$profile_for_no_home"
mkdir -p "$nohome/config/Brovanta" "$nohome/photos"
photo "$nohome/photos/a.jpg" 32 32
printf '[Parameters]\r\nResultDir=relative\r\n' >"$nohome/config/Brovanta/default.ini"
no_home() { (cd "$nohome" && env -u HOME XDG_CONFIG_HOME=config XDG_CACHE_HOME=cache "$@"); }
thumbnail_identity() { stat -c '%i %y' "$nohome/photos/lowsrc/a.jpg"; }
check "without a home folder a run succeeds (0)" \
    test "$(status_of no_home "$brovanta" --generate photos)" = 0
check "... saying what it goes without, in one line" grep -qxF "brovanta: no home folder (HOME is not set, \
and XDG_CONFIG_HOME and XDG_CACHE_HOME are no absolute path): the run takes the default settings \
(no working profile) and makes every thumbnail, recording none" "$work/err"
check "... with the default settings" test -s "$nohome/photos/lowsrc/a.jpg" -a ! -e "$nohome/photos/relative"
check "... recording nothing" test ! -e "$nohome/cache"
first="$(thumbnail_identity)"
check "... so that the next run makes the thumbnail again (0)" \
    test "$(status_of no_home "$brovanta" --generate photos --yes)" = 0
check "... it does" test "$(thumbnail_identity)" != "$first"
check "... with --profile it names only the records" \
    test "$(status_of no_home "$brovanta" --generate photos --yes --profile "$profile_for_no_home")" = 0
check "... as it should" grep -qxF "brovanta: no home folder (HOME is not set, and XDG_CACHE_HOME is \
no absolute path): the run makes every thumbnail, recording none" "$work/err"
check "with XDG folders and no home a run says nothing of it (0)" \
    test "$(status_of no_home env XDG_CONFIG_HOME="$nohome/config" XDG_CACHE_HOME="$nohome/cache" \
        "$brovanta" --generate photos --yes)" = 0
check "... and takes the working profile there" test -s "$nohome/photos/relative/a.jpg"
check "... not naming a home" bash -c "! grep -q 'home folder' '$work/err'"
check "--version names the program and its version" test "$("$brovanta" --version)" = "Brovanta ${BROVANTA_VERSION:?set by CTest from project()}"
check "unknown option is bad usage (2)" test "$(status_of "$brovanta" --frobnicate)" = 2
check "bad scale is bad usage (2)" test "$(status_of "$brovanta" --generate "$photos" --scale 7)" = 2
check "bad mask is bad usage (2)" test "$(status_of "$brovanta" --generate "$photos" --mask '*')" = 2
check "missing folder is bad usage (2)" test "$(status_of "$brovanta" --generate "$work/none")" = 2
# An empty name is no folder, not the current directory: its page stays as it was.
here="$work/here"
mkdir -p "$here" && photo "$here/a.jpg" 16 16 && echo "my own page" >"$here/index.html"
in_here() { (cd "$here" && status_of "$@"); }
check "an empty folder is bad usage (2)" test "$(in_here "$brovanta" --generate "")" = 2
check "... saying so" grep -qF -- "--generate takes a folder, and its name is empty" "$work/err"
# No window program is started for it (here it would stop at once on a platform that is not there).
check "... also for the window program (2)" \
    test "$(in_here without_core env QT_QPA_PLATFORM=nosuchplatform "$brovanta" "")" = 2
check "... saying so" grep -qF "the folder's name is empty" "$work/err"
check "... and the current directory's page is left" test "$(cat "$here/index.html")" = "my own page"
check "... with no thumbnail folder" test ! -e "$here/lowsrc"
# A second value of an option would silently win over the first.
check "--generate twice is bad usage (2)" \
    test "$(status_of "$brovanta" --generate "$work/none" --generate "$here")" = 2
check "... saying so" grep -qF -- "--generate is given more than once" "$work/err"
check "... and neither is made" test ! -e "$here/lowsrc"
check "--scale twice is bad usage (2)" \
    test "$(status_of "$brovanta" --generate "$here" --scale 1 --scale 1)" = 2

# Qt's own options start the window program. Qt stops at once on a platform that does
# not exist, naming it: the options reached it.
check "Qt's options start the window program" \
    test "$(status_of without_core "$brovanta" -reverse -style=fusion --platform nosuchplatform)" != 2
check "... which reads them" grep -qF 'platform plugin "nosuchplatform"' "$work/err"
# Without a display the window program could only abort: it says so, and how to go without.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR "$@"; }
check "without a display the window program is bad usage (2)" \
    test "$(status_of without_core no_display "$brovanta" "$photos")" = 2
check "... saying there is none" grep -qxF \
    "brovanta: no display to show the windows on: neither DISPLAY nor WAYLAND_DISPLAY is set." "$work/err"
check "... and how to make the gallery without it" grep -qF -- "brovanta --generate FOLDER" "$work/err"
check "... also for X chosen by -platform (2)" \
    test "$(status_of without_core no_display env DISPLAY= "$brovanta" -platform xcb)" = 2
check "... or by QT_QPA_PLATFORM (2)" \
    test "$(status_of without_core no_display env QT_QPA_PLATFORM=xcb WAYLAND_DISPLAY=wayland-9 "$brovanta")" = 2
check "... naming what is missing" grep -qF "no display to show the windows on: DISPLAY is not set." "$work/err"
check "the window program started on its own says so too (2)" \
    test "$(status_of without_core no_display "$(dirname "$brovanta")/brovanta-windows")" = 2
check "... saying there is none" grep -qF "no display to show the windows on" "$work/err"
check "... a folder with them that does not exist is bad usage (2)" \
    test "$(status_of "$brovanta" -reverse "$work/none")" = 2
check "... naming it" grep -qF "no such folder: $work/none" "$work/err"
mkdir -p "$work/shut" && chmod 000 "$work/shut"
check "... one that cannot be entered is a failure (1)" \
    test "$(status_of where_permissions_bind "$brovanta" -reverse "$work/shut")" = 1
# The reason is the system's text, in the language of the locale: only its presence is checked.
check "... naming it and why" \
    bash -c "grep -F -- 'cannot enter the folder $work/shut: ' '$work/err' | grep -q ': [^ ]'"
chmod 755 "$work/shut"
# The window program is a binary of its own: a run loads no window library, and the
# command line without it says so.
cp -r "$photos" "$work/libraries-photos"
opened_libraries "$brovanta" --generate "$work/libraries-photos" >"$work/opened"
check "a run opens no window library" bash -c "! grep -qE '^libQt6(Gui|Widgets)' '$work/opened'"
mkdir -p "$work/bin" && cp "$brovanta" "$work/bin/"
check "the command line alone, asked for the windows, fails (1)" \
    test "$(status_of "$work/bin/$(basename "$brovanta")" -platform offscreen)" = 1
check "... saying the window program is not installed" \
    grep -qF "brovanta: the window program is not installed (no $work/bin/" "$work/err"

check "a run succeeds (0)" test "$(status_of "$brovanta" --generate "$photos")" = 0
check "thumbnails at a quarter, rounded up" thumbnail_sizes "$photos" "40 30" "41 31" "20 20"
check "page and script written" test -s "$photos/index.html" -a -s "$photos/lowsrc/popup.js"
check "the working profile is not created by a run" test ! -e "$XDG_CONFIG_HOME/Brovanta/default.ini"
check "... nor its folder" test ! -e "$XDG_CONFIG_HOME/Brovanta"

cp "$photos/index.html" "$work/page-before"
check "an existing thumbnail folder without --yes fails (1)" \
    test "$(status_of "$brovanta" --generate "$photos")" = 1
check "... says why on standard error" grep -q -- --yes "$work/err"
check "... and writes nothing" cmp -s "$photos/index.html" "$work/page-before"
check "with --yes it writes into it (0)" test "$(status_of "$brovanta" --generate "$photos" --yes)" = 0

# A profile given with --profile is read, never written.
profile="$work/mine.ini"
printf '[Parameters]\r\nResultDir=thumbs\r\nResultName=gallery.html\r\nBox10=0\r\n' >"$profile"
cp "$profile" "$work/profile-before"
identity="$(stat -c '%i %y %z' "$profile")"
check "--profile settings are used (0)" test "$(status_of "$brovanta" --generate "$photos" --profile "$profile")" = 0
check "... thumbnails in its folder, page under its name" test -s "$photos/thumbs/a.jpg" -a -s "$photos/gallery.html"
check "... no script when the profile says so" test ! -e "$photos/thumbs/popup.js"
check "... and the profile is untouched" cmp -s "$profile" "$work/profile-before"
check "... not even rewritten with the same bytes" test "$(stat -c '%i %y %z' "$profile")" = "$identity"
check "a missing --profile is a failure (1)" test "$(status_of "$brovanta" --generate "$photos" --profile "$work/none.ini" --yes)" = 1

# Profiles are read where they lie, with nothing written anywhere for it: here neither
# they, nor their folders, nor the temporary folder can take a write.
sealed="$work/sealed"
mkdir -p "$sealed/config/Brovanta" "$work/sealed-photos"
cp "$photos/a.jpg" "$work/sealed-photos/"
printf '[Parameters]\r\nResultDir=given\r\n' >"$sealed/given.ini"
printf '[Parameters]\r\nResultDir=working\r\n' >"$sealed/config/Brovanta/default.ini"
chmod 444 "$sealed/given.ini" "$sealed/config/Brovanta/default.ini"
chmod 555 "$sealed/config/Brovanta" "$sealed/config" "$sealed"
sealed_run() {
    where_permissions_bind env TMPDIR="$sealed" XDG_CONFIG_HOME="$sealed/config" \
        "$brovanta" --generate "$work/sealed-photos" --yes "$@"
}
check "a profile that cannot be written to is read (0)" \
    test "$(status_of sealed_run --profile "$sealed/given.ini")" = 0
check "... its settings used" test -s "$work/sealed-photos/given/a.jpg"
check "a working profile that cannot be written to is read (0)" test "$(status_of sealed_run)" = 0
check "... its settings used" test -s "$work/sealed-photos/working/a.jpg"
chmod -R u+w "$sealed"

# A hostile profile cannot make the run write outside the photo folder.
printf '[Parameters]\r\nResultDir=../escape\r\n' >"$work/evil.ini"
check "ResultDir with .. is refused (1)" test "$(status_of "$brovanta" --generate "$photos" --profile "$work/evil.ini")" = 1
check "... and nothing is created outside" test ! -e "$work/escape"

# The page name matters only when a page is written: a thumbnails-only run goes through
# whatever it says, a run that writes the page refuses it.
for name in "" "a/b" ".."; do
    mkdir -p "$work/nohtml" && rm -rf "$work/nohtml"/* && cp "$photos/a.jpg" "$work/nohtml/"
    printf '[Parameters]\r\nBox11=1\r\nResultName=%s\r\n' "$name" >"$work/nohtml.ini"
    check "thumbnails only, page name '$name': the run succeeds (0)" \
        test "$(status_of "$brovanta" --generate "$work/nohtml" --yes --profile "$work/nohtml.ini")" = 0
    check "... and writes the thumbnails" test -s "$work/nohtml/lowsrc/a.jpg"
    rm -rf "$work/nohtml/lowsrc"
    printf '[Parameters]\r\nBox11=0\r\nResultName=%s\r\n' "$name" >"$work/nohtml.ini"
    check "with a page, page name '$name' is refused (1)" \
        test "$(status_of "$brovanta" --generate "$work/nohtml" --yes --profile "$work/nohtml.ini")" = 1
    check "... naming it" grep -q "Имя страницы" "$work/err"
    check "... before writing anything" test ! -e "$work/nohtml/lowsrc"
done

# A photo that is not a JPEG ends the run.
bad="$work/bad"
mkdir -p "$bad"
photo "$bad/a.jpg" 32 32
echo "text" >"$bad/b.jpg"
check "a text file named .jpg fails the run (1)" test "$(status_of "$brovanta" --generate "$bad")" = 1
check "... with JPEG error #53" grep -q "JPEG error #53" "$work/err"
check "... after the earlier thumbnail, with no page" test -s "$bad/lowsrc/a.jpg" -a ! -e "$bad/index.html"

# --scale: every photo at 1/2^scale of its size, rounded up.
for row in "0|160 120|161 121|80 80" "1|80 60|81 61|40 40" "3|20 15|21 16|10 10"; do
    IFS='|' read -r scale a b c <<<"$row"
    scaled="$work/scale$scale"
    mkdir -p "$scaled"
    cp "$photos/a.jpg" "$photos/B.jpg" "$photos/c.JPG" "$scaled/"
    check "--scale $scale (0)" test "$(status_of "$brovanta" --generate "$scaled" --scale "$scale")" = 0
    check "... thumbnails of $a, $b and $c" thumbnail_sizes "$scaled" "$a" "$b" "$c"
done

# --mask '*.jpeg' takes the .jpeg photos and only them.
jpeg="$work/jpeg"
mkdir -p "$jpeg"
cp "$photos/a.jpg" "$jpeg/"
photo "$jpeg/d.jpeg" 48 36
check "--scale 0 --mask '*.jpeg' (0)" test "$(status_of "$brovanta" --generate "$jpeg" --scale 0 --mask '*.jpeg')" = 0
check "... the .jpeg photo at full size" size_is "$jpeg/lowsrc/d.jpeg" "48 36"
check "... and no .jpg photo" test ! -e "$jpeg/lowsrc/a.jpg"
check "... the page shows the .jpeg photo" grep -qF '<img src="lowsrc/d.jpeg"' "$jpeg/index.html"
check "... and no other" test "$(grep -c '<img ' "$jpeg/index.html")" = 1

# --captions loads a description file into the page.
printf 'a.jpg\r\nSunset over the bay\r\n' >"$work/captions.of"
printf '[Parameters]\r\nusepodpis=1\r\n' >"$work/captions.ini"
check "--captions (0)" test "$(status_of "$brovanta" --generate "$photos" --yes --profile "$work/captions.ini" --captions "$work/captions.of")" = 0
check "... the caption is on the page" grep -q "Sunset over the bay" "$photos/index.html"
check "a missing captions file fails (1)" test "$(status_of "$brovanta" --generate "$photos" --yes --captions "$work/none.of")" = 1

# A photo that cannot be read is listed and ends the run with its name, also for root.
locked="$work/locked"
mkdir -p "$locked"
photo "$locked/a.jpg" 32 32
photo "$locked/b.jpg" 32 32
photo "$locked/c.jpg" 32 32
chmod 000 "$locked/b.jpg"
check "an unreadable photo fails the run (1)" \
    test "$(status_of where_permissions_bind "$brovanta" --generate "$locked")" = 1
check "... naming it and why" \
    bash -c "grep -F -- 'Не удаётся открыть $locked/b.jpg: ' '$work/err' | grep -q ': [^ ]'"
check "... after the photo before it, with no page" \
    test -s "$locked/lowsrc/a.jpg" -a ! -e "$locked/lowsrc/b.jpg" -a ! -e "$locked/index.html"
chmod 644 "$locked/b.jpg"

# Names from an old archive: Windows-1251 bytes, no UTF-8. The thumbnail has the same
# bytes, the link percent-encodes them, and the title reads them as Windows-1251 (in a
# Windows-1251 page, the very bytes again).
privet=$'\xcf\xf0\xe8\xe2\xe5\xf2.jpg'
archive="$work/archive"
mkdir -p "$archive"
photo "$archive/a.jpg" 32 32
photo "$archive/$privet" 48 32
printf '[Parameters]\r\nBox5=1\r\nBox6=0\r\nBox7=1\r\nBox10=0\r\n' >"$work/names.ini"
check "a Windows-1251 name is converted (0)" \
    test "$(status_of "$brovanta" --generate "$archive" --profile "$work/names.ini")" = 0
check "... its thumbnail under the same bytes" test -s "$archive/lowsrc/$privet"
check "... and nothing else beside the other thumbnail" \
    test "$(ls -A "$archive/lowsrc" | wc -l)" = 2
check "... linked by its bytes" env LC_ALL=C grep -qaF 'href="%CF%F0%E8%E2%E5%F2.jpg"' "$archive/index.html"
check "... its thumbnail too" env LC_ALL=C grep -qaF 'src="lowsrc/%CF%F0%E8%E2%E5%F2.jpg"' "$archive/index.html"
check "... titled as it reads" env LC_ALL=C grep -qaF "Title=\"$privet\"" "$archive/index.html"

# A name whose text would not be its own ends the run at that photo, naming it.
undefined="$work/undefined"
mkdir -p "$undefined"
photo "$undefined/a.jpg" 32 32
photo "$undefined/"$'\xcf\xf0\x98.jpg' 32 32
check "a name with byte 98 that is no character fails the run (1)" \
    test "$(status_of "$brovanta" --generate "$undefined")" = 1
check "... naming it with the byte as \\x98" grep -qF 'Пр\x98.jpg' "$work/err"
check "... with no page" test ! -e "$undefined/index.html"
twins="$work/twins"
mkdir -p "$twins"
photo "$twins/$privet" 32 32
photo "$twins/Привет.jpg" 32 32
check "a name that reads as another photo's fails the run (1)" \
    test "$(status_of "$brovanta" --generate "$twins")" = 1
check "... naming both" grep -qF '\xCF\xF0\xE8\xE2\xE5\xF2.jpg читается в Windows-1251 как Привет.jpg' "$work/err"

# A second run keeps the thumbnails that are up to date; --force makes them all again.
rerun="$work/rerun"
mkdir -p "$rerun"
photo "$rerun/a.jpg" 64 48
photo "$rerun/b.jpg" 64 48
inode() { stat -c %i "$1"; }
check "a first run (0)" test "$(status_of "$brovanta" --generate "$rerun")" = 0
a_before="$(inode "$rerun/lowsrc/a.jpg")" b_before="$(inode "$rerun/lowsrc/b.jpg")"
cp -p "$rerun/lowsrc/a.jpg" "$work/a-thumb-before"
touch -d '2001-02-03 04:05:06' "$rerun/b.jpg"
check "a second run (0)" test "$(status_of "$brovanta" --generate "$rerun" --yes)" = 0
check "... keeps the thumbnail of the photo left alone" test "$(inode "$rerun/lowsrc/a.jpg")" = "$a_before"
check "... makes the touched photo's again" test "$(inode "$rerun/lowsrc/b.jpg")" != "$b_before"
check "... keeps its record outside the gallery" test -n "$(ls "$XDG_CACHE_HOME/Brovanta/thumbnail-records")"
check "--force (0)" test "$(status_of "$brovanta" --generate "$rerun" --yes --force)" = 0
check "... makes every thumbnail again" test "$(inode "$rerun/lowsrc/a.jpg")" != "$a_before"
check "... to the same bytes" cmp -s "$rerun/lowsrc/a.jpg" "$work/a-thumb-before"

checks_done
