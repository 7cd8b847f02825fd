#!/usr/bin/env bash
# --albums over a small tree, as a user runs it: every folder with photos below gets its
# gallery, hidden folders and links to folders none, and nothing is written through a
# link; a second run asks once and writes nothing without --yes, and with it keeps every
# thumbnail and writes the same pages. Without --albums the same tree gets the one
# gallery of its top folder, byte for byte what a folder of those photos alone gets.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }
photo() {  # photo PATH WIDTH HEIGHT: a JPEG of noise, made by libjpeg's own cjpeg
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } |
        cjpeg -quality 90 >"$1"
    # Well before the run: a photo changed in the run's own clock tick is converted again.
    touch -d '2020-01-02 03:04:05' "$1"
}
# Every name below FOLDER with its kind, size, time and inode, then every file's bytes'
# digest: equal when nothing there was written, created, removed or replaced.
snapshot() {
    (cd "$1" && find . -printf '%p %y %s %T@ %i\n' | LC_ALL=C sort &&
        find . -type f -exec sha256sum {} + | LC_ALL=C sort)
}
same_snapshot() { cmp -s <(snapshot "$1") "$2"; }

# The tree: photos at the top, in a/ and three levels down in a/b/c/ (a/b has none of its
# own), an empty folder, a hidden one with a photo, and a link to a folder of photos
# outside the tree.
tree="$work/tree/photos"
elsewhere="$work/elsewhere"
mkdir -p "$tree/a/b/c" "$tree/empty" "$tree/.x" "$elsewhere"
photo "$tree/1.jpg" 64 48
photo "$tree/2.jpg" 48 64
photo "$tree/a/3.jpg" 40 40
photo "$tree/a/4.jpg" 40 32
photo "$tree/a/b/c/5.jpg" 32 32
photo "$tree/.x/6.jpg" 32 32
photo "$elsewhere/7.jpg" 32 32
ln -s "$elsewhere" "$tree/link"
cp -a "$work/tree" "$work/pristine"
snapshot "$elsewhere" >"$work/elsewhere-before"

check "a run with --albums (0)" test "$(status_of "$brovanta" --generate "$tree" --albums)" = 0
for row in ".|1.jpg 2.jpg" "a|3.jpg 4.jpg" "a/b|" "a/b/c|5.jpg"; do
    IFS='|' read -r album photos <<<"$row"
    check "album $album: its page" test -s "$tree/$album/index.html"
    check "... and its script" test -s "$tree/$album/lowsrc/popup.js"
    for name in $photos; do
        check "... the thumbnail of $name" test -s "$tree/$album/lowsrc/$name"
        check "... on the page" grep -qF "<img src=\"lowsrc/$name\"" "$tree/$album/index.html"
    done
done
check "the top page links album a" grep -qF '<A href="a/index.html">' "$tree/index.html"
check "... a's page album b" grep -qF '<A href="b/index.html">' "$tree/a/index.html"
check "... and the page above" grep -qF '<A href="../index.html">' "$tree/a/index.html"
check "... b's page album c" grep -qF '<A href="c/index.html">' "$tree/a/b/index.html"
check "the hidden folder has no gallery" test ! -e "$tree/.x/lowsrc" -a ! -e "$tree/.x/index.html"
check "... the empty one neither" test -z "$(ls -A "$tree/empty")"
check "... and no page links either, or the link" \
    bash -c "! grep -qE 'href=\"(\\.x|empty|link)/' '$tree/index.html'"
check "nothing is written through the link" same_snapshot "$elsewhere" "$work/elsewhere-before"
check "the link is named as not followed" \
    grep -qxF "brovanta: not followed: link → $elsewhere" "$work/err"
# Off a terminal the run prints no progress and no album: the link, then the page.
check "... and besides it only the page written" \
    test "$(sed -n '2,$p' "$work/err")" = "brovanta: wrote $tree/index.html"

snapshot "$tree" >"$work/tree-after-first"
check "a second run without --yes writes nothing (1)" \
    test "$(status_of "$brovanta" --generate "$tree" --albums)" = 1
check "... asking once for the whole tree" \
    test "$(cat "$work/err")" = 'brovanta: 4 albums already have their thumbnail folders "lowsrc"; nothing was written. Use --yes to write into them.'
check "... and leaves every file as it was" same_snapshot "$tree" "$work/tree-after-first"

stamps() {  # every thumbnail of the tree with its inode, time and size
    (cd "$tree" && find . -path '*/lowsrc/*.jpg' -printf '%p %i %T@ %s\n' | LC_ALL=C sort)
}
stamps >"$work/stamps"
mkdir -p "$work/pages"
for album in . a a/b a/b/c; do cp "$tree/$album/index.html" "$work/pages/${album//\//_}.html"; done
check "with --yes (0)" test "$(status_of "$brovanta" --generate "$tree" --albums --yes)" = 0
check "... keeps every thumbnail, not even rewritten" cmp -s <(stamps) "$work/stamps"
check "... five of them" test "$(wc -l <"$work/stamps")" = 5
for album in . a a/b a/b/c; do
    check "... album $album: the same page" cmp -s "$tree/$album/index.html" "$work/pages/${album//\//_}.html"
done
check "... and still nothing through the link" same_snapshot "$elsewhere" "$work/elsewhere-before"

# Without --albums: only the top folder's gallery, the same as for its photos alone.
plain="$work/pristine/photos"
flat="$work/flat/photos"
mkdir -p "$flat"
cp -p "$plain/1.jpg" "$plain/2.jpg" "$flat/"
besides_top_gallery() {  # what is below FOLDER but its own page and thumbnail folder
    (cd "$1" && find . -mindepth 1 \( -path ./lowsrc -o -path ./index.html \) -prune -o \
        -printf '%p %y %s %T@ %i\n' | LC_ALL=C sort)
}
besides_top_gallery "$plain" >"$work/plain-before"
check "a run without --albums (0)" test "$(status_of "$brovanta" --generate "$plain")" = 0
check "... names no link" bash -c "! grep -q 'not followed' '$work/err'"
check "... writes nothing below the top" cmp -s <(besides_top_gallery "$plain") "$work/plain-before"
check "a folder of the top photos alone (0)" test "$(status_of "$brovanta" --generate "$flat")" = 0
check "... the same page" cmp -s "$plain/index.html" "$flat/index.html"
check "... the same thumbnails and script" diff -r "$plain/lowsrc" "$flat/lowsrc"

# --mask chooses the photos of every album.
masked="$work/masked"
mkdir -p "$masked/sub"
photo "$masked/a.jpeg" 32 32
photo "$masked/sub/b.jpeg" 32 32
photo "$masked/sub/c.jpg" 32 32
check "--albums --mask '*.jpeg' (0)" \
    test "$(status_of "$brovanta" --generate "$masked" --albums --mask '*.jpeg')" = 0
check "... the sub-album of its .jpeg photo" test -s "$masked/sub/lowsrc/b.jpeg"
check "... and not of the .jpg one" test ! -e "$masked/sub/lowsrc/c.jpg"

checks_done
