#!/usr/bin/env bash
# Photos in other formats on the command line, as a user runs it. Without --all-formats a
# folder of a JPEG, a PNG and a HEIC gets, byte for byte, the gallery of its JPEG alone,
# and one line says how many files were left out (with --albums, in every folder the walk
# goes through); with it the run takes every format: a PNG is linked as it is, a HEIC
# through its JPEG copy in lowsrc/web, each thumbnail named after its photo with .jpg.
#   usage: formats_test.sh PROGRAM real|stub
# With "stub" the decoders are still to come: a run over such photos fails naming one,
# and only that it took them is checked.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1" decoders="$2"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }
photo() {  # photo PATH WIDTH HEIGHT: a JPEG of noise, made by libjpeg's own cjpeg
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } |
        cjpeg -quality 90 >"$1"
    # Well before the run: a photo changed in the run's own clock tick is converted again.
    touch -d '2020-01-02 03:04:05' "$1"
}
other() {  # other PATH: a small picture in the format its extension names
    case "$1" in
        *.heic) gm convert -size 48x32 gradient:red-blue "$work/for-heic.png" &&
            heif-enc -q 80 -o "$1" "$work/for-heic.png" >/dev/null ;;
        *) gm convert -size 48x32 gradient:green-yellow "$1" ;;
    esac
    touch -d '2020-01-02 03:04:05' "$1"
}
# Every name below FOLDER with its kind, size, time and inode, then every file's bytes'
# digest: equal when nothing there was written, created, removed or replaced.
snapshot() {
    (cd "$1" && find . -printf '%p %y %s %T@ %i\n' | LC_ALL=C sort &&
        find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
besides_gallery() {  # what is in FOLDER but its page and thumbnail folder
    (cd "$1" && find . -mindepth 1 \( -path ./lowsrc -o -path ./index.html \) -prune -o \
        -printf '%p %y %s %T@ %i\n' | LC_ALL=C sort)
}

mixed="$work/mixed"
alone="$work/alone"
mkdir -p "$mixed" "$alone"
photo "$mixed/a.jpg" 64 48
other "$mixed/b.png"
other "$mixed/c.heic"
cp -p "$mixed/a.jpg" "$alone/"

# Without --all-formats: the JPEG's gallery, and the line for the other two.
besides_gallery "$mixed" >"$work/mixed-before"
check "a folder of a JPEG, a PNG and a HEIC (0)" test "$(status_of "$brovanta" --generate "$mixed")" = 0
check "... says it left two out, before the page written" test "$(cat "$work/err")" = \
    "brovanta: 2 files left out for their format (PNG, HEIC); --all-formats takes them
brovanta: wrote $mixed/index.html"
check "... writes nothing but its page and thumbnail folder" \
    cmp -s <(besides_gallery "$mixed") "$work/mixed-before"
check "the JPEG alone (0)" test "$(status_of "$brovanta" --generate "$alone")" = 0
check "... says nothing of formats" test "$(cat "$work/err")" = "brovanta: wrote $alone/index.html"
check "... the same page as the folder with the others" cmp -s "$mixed/index.html" "$alone/index.html"
check "... the same thumbnail folder" diff -r "$mixed/lowsrc" "$alone/lowsrc"
check "... and the same names in it" test "$(ls -A "$mixed/lowsrc")" = "$(ls -A "$alone/lowsrc")"
# A thumbnail record names its photo in hex, after its thumbnail folder's.
recorded() { cat "$XDG_CACHE_HOME"/Brovanta/thumbnail-records/*.txt | awk '$1 == "+" { print $3 }' | sort -u; }
check "the records name no PNG or HEIC" test "$(recorded)" = "$(printf a.jpg | xxd -p)"

# With --albums the line counts what every folder the walk goes through left out; a
# hidden folder, or the thumbnail folder, is not walked.
tree="$work/tree"
mkdir -p "$tree/sub/only-gif" "$tree/.hidden"
photo "$tree/1.jpg" 32 32
other "$tree/2.png"
photo "$tree/sub/3.jpg" 32 32
other "$tree/sub/4.heic"
other "$tree/sub/only-gif/5.gif"
other "$tree/.hidden/6.png"
check "a tree with --albums (0)" test "$(status_of "$brovanta" --generate "$tree" --albums)" = 0
check "... names the three files its albums' folders left out" test "$(cat "$work/err")" = \
    "brovanta: 3 files left out for their format (PNG, GIF, HEIC); --all-formats takes them
brovanta: wrote $tree/index.html"
check "... and makes no album of the folder of a GIF alone" test ! -e "$tree/sub/only-gif/index.html"
check "the tree without --albums (0)" test "$(status_of "$brovanta" --generate "$tree" --yes)" = 0
check "... names the top folder's only" test "$(cat "$work/err")" = \
    "brovanta: 1 file left out for its format (PNG); --all-formats takes it
brovanta: wrote $tree/index.html"

# --all-formats takes every format and no mask: together they are bad usage.
snapshot "$mixed" >"$work/mixed-now"
check "--all-formats with --mask (2)" \
    test "$(status_of "$brovanta" --generate "$mixed" --all-formats --mask '*.jpg')" = 2
check "... says why" test "$(cat "$work/err")" = "brovanta: --all-formats takes every format and no --mask
Try 'brovanta --help'."
check "... and writes nothing" cmp -s <(snapshot "$mixed") "$work/mixed-now"

# JPEG photos of both extensions, through today's path: the same thumbnail bytes.
jpegs="$work/jpegs"
mkdir -p "$jpegs"
cp -p "$mixed/a.jpg" "$jpegs/"
photo "$jpegs/d.JPEG" 40 40
check "--all-formats over JPEG photos (0)" \
    test "$(status_of "$brovanta" --generate "$jpegs" --all-formats)" = 0
check "... says only the page written" test "$(cat "$work/err")" = "brovanta: wrote $jpegs/index.html"
check "... the thumbnail of a .jpg the same as without it" cmp -s "$jpegs/lowsrc/a.jpg" "$alone/lowsrc/a.jpg"
check "... and of the .JPEG too, under its own name" test -s "$jpegs/lowsrc/d.JPEG"
for name in a.jpg d.JPEG; do
    check "... the page links $name" grep -qF "OpenPopUp('$name','');" "$jpegs/index.html"
done

# The profile's extra does what --all-formats does, and a --mask given is then not used.
mkdir -p "$work/profiles"
printf '[Brovanta extras]\nOtherFormats=1\n' >"$work/profiles/all.ini"
check "the profile's OtherFormats with --mask (0)" test "$(status_of "$brovanta" --generate "$jpegs" \
    --profile "$work/profiles/all.ini" --mask '*.jpg' --yes --force)" = 0
check "... says the mask is not used" test "$(cat "$work/err")" = \
    "brovanta: --mask is not used: the profile's OtherFormats extra takes every format
brovanta: wrote $jpegs/index.html"
check "... and still links the .JPEG" grep -qF "OpenPopUp('d.JPEG','');" "$jpegs/index.html"

# The folder of a JPEG, a PNG and a HEIC with --all-formats.
rm -rf "$mixed/lowsrc" "$mixed/index.html"
if [[ "$decoders" == stub ]]; then
    check "--all-formats over a PNG and a HEIC (1, until the decoders land)" \
        test "$(status_of env BROVANTA_THREADS=1 "$brovanta" --generate "$mixed" --all-formats)" = 1
    check "... the run took them: it names one it couldn't convert" \
        grep -qE '^brovanta: (b\.png|c\.heic): ' "$work/err"
    check "... and says nothing left out" bash -c "! grep -q 'left out' '$work/err'"
    checks_done
    exit
fi
check "--all-formats over a PNG and a HEIC (0)" \
    test "$(status_of "$brovanta" --generate "$mixed" --all-formats)" = 0
check "... says only the page written" test "$(cat "$work/err")" = "brovanta: wrote $mixed/index.html"
check "... links the JPEG as it is" grep -qF "OpenPopUp('a.jpg','');" "$mixed/index.html"
check "... the PNG as it is" grep -qF "OpenPopUp('b.png','');" "$mixed/index.html"
check "... the HEIC through its JPEG copy" grep -qF "OpenPopUp('lowsrc/web/c.heic.jpg','');" "$mixed/index.html"
for thumbnail in a.jpg b.png.jpg c.heic.jpg web/c.heic.jpg; do
    check "... lowsrc/$thumbnail is a JPEG" \
        test "$(head -c 3 "$mixed/lowsrc/$thumbnail" | xxd -p)" = ffd8ff
done
for thumbnail in a.jpg b.png.jpg c.heic.jpg; do
    check "... on the page as lowsrc/$thumbnail" grep -qF "<img src=\"lowsrc/$thumbnail\"" "$mixed/index.html"
done
check "... the thumbnail folder holds those and popup.js only" \
    test "$(cd "$mixed/lowsrc" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')" = \
    "./a.jpg ./b.png.jpg ./c.heic.jpg ./popup.js ./web ./web/c.heic.jpg "
check "... and the JPEG's thumbnail is the one it has alone" cmp -s "$mixed/lowsrc/a.jpg" "$alone/lowsrc/a.jpg"

# What a run loads: libheif (with its codecs) only once a HEIF photo comes.
opened_libraries "$brovanta" --generate "$alone" --yes --force >"$work/opened"
check "a run of JPEG photos opens no libheif" bash -c "! grep -q '^libheif' '$work/opened'"
check "... and no codec of its" bash -c "! grep -qE '^lib(de265|x265|aom|dav1d)' '$work/opened'"
# The records name the libraries of each photo's format, libheif's only for a HEIF photo.
opened_libraries "$brovanta" --generate "$alone" --yes >"$work/opened"
check "a re-run keeping JPEG photos' thumbnails opens no libheif" \
    bash -c "! grep -q '^libheif' '$work/opened'"
opened_libraries "$brovanta" --generate "$mixed" --all-formats --yes --force >"$work/opened"
check "a run with a HEIC photo opens libheif" grep -q '^libheif' "$work/opened"

checks_done
