#!/usr/bin/env bash
# `cmake --install` into a folder of its own: the program, its desktop entry, its icon at
# every size of the hicolor theme, the manual page, the bash completion, the AppStream metadata and the README, each where a desktop looks for it.
# Every check runs and is reported; the script fails when any of them fails.
#   usage: install_test.sh BUILD_DIR ID APPSTREAM_ID "NAME VERSION" ICON_SIZE...
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
build="$1" id="$2" appstream_id="$3" version="$4"
shift 4
sizes=("$@")
# png_size FILE: "WIDTH HEIGHT" from the PNG's header.
png_size() {
    [[ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" == 89504e470d0a1a0a ]] || return 1
    local w h
    w=$(od -An -tu1 -j16 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    h=$(od -An -tu1 -j20 -N4 "$1" | awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4 }')
    echo "$w $h"
}
entry_value() { sed -n "s/^$1=//p" "$prefix/share/applications/$id.desktop"; }

prefix="$work/a prefix"
installs() { cmake --install "$build" --prefix "$prefix" >"$work/log" 2>&1 || { cat "$work/log"; false; }; }
check "cmake --install --prefix succeeds" installs

check "the program is the only thing in bin/" test "$(ls "$prefix/bin")" = "$id"
check "... and runs from there" test "$("$prefix/bin/$id" --version)" = "$version"
check "the window program is libexec/$id/$id-windows" test -x "$prefix/libexec/$id/$id-windows"
check "... which the installed program starts, Qt's options and all" bash -c "
    '$prefix/bin/$id' -platform nosuchplatform >'$work/windows.log' 2>&1
    grep -qF 'platform plugin \"nosuchplatform\"' '$work/windows.log' || { cat '$work/windows.log'; false; }"
check "the README is under share/doc/$id/" test -s "$prefix/share/doc/$id/README.md"
check "... with the copyright file and the changelog" \
    test -s "$prefix/share/doc/$id/copyright" -a -s "$prefix/share/doc/$id/changelog.gz"
check "the manual page is share/man/man1/$id.1.gz, gzipped" gzip -t "$prefix/share/man/man1/$id.1.gz"
check "the bash completion is where bash-completion loads it by the command's name" \
    grep -q "^complete .* $id\$" "$prefix/share/bash-completion/completions/$id"
# The English catalogue is built into the program: the installed one speaks English too.
mkdir -p "$work/photos"
{ printf 'P6\n8 8\n255\n'; head -c 192 /dev/zero; } | cjpeg >"$work/photos/a.jpg"
printf '[Parameters]\r\nBox11=1\r\n' >"$work/nohtml.ini"
check "the installed program speaks English where the system's language is English" \
    bash -c "env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=en_US.UTF-8 XDG_CONFIG_HOME='$work/config' \
        '$prefix/bin/$id' --generate '$work/photos' --profile '$work/nohtml.ini' 2>&1 |
        grep -qF 'Files processed successfully!'"

desktop="$prefix/share/applications/$id.desktop"
check "the desktop entry is share/applications/$id.desktop" test -f "$desktop"
check "... and desktop-file-validate finds nothing to say" \
    test -z "$(desktop-file-validate "$desktop" 2>&1)"
check "... starts the installed program, in the folder a file manager opens it with" \
    test "$(entry_value Exec)" = "$id %f"
check "... which is offered for folders" test "$(entry_value MimeType)" = "inode/directory;"
check "... in the Graphics and Photography categories" test "$(entry_value Categories)" = "Graphics;Photography;"
check "... with the program's own icon" test "$(entry_value Icon)" = "$id"

metainfo="$prefix/share/metainfo/$appstream_id.metainfo.xml"
check "the AppStream metadata is share/metainfo/$appstream_id.metainfo.xml" test -f "$metainfo"
check "... and appstreamcli validates it, pedantic and offline" \
    bash -c "appstreamcli validate --no-net --pedantic '$metainfo' >'$work/appstream.log' 2>&1 || { cat '$work/appstream.log'; false; }"
check "... together with the desktop entry and icon it names" \
    bash -c "appstreamcli validate-tree --no-net '$prefix' >'$work/tree.log' 2>&1 || { cat '$work/tree.log'; false; }"
check "... with the desktop entry as its launchable" \
    grep -qF "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo"
check "... the program as its binary" grep -qF "<binary>$id</binary>" "$metainfo"
check "... and this version's release" grep -qE "<release version=\"${version#* }\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"" "$metainfo"
for lang in "" ru; do
    for tag in name summary p; do
        check "... a $tag in ${lang:-English}" \
            grep -qE "<$tag${lang:+ xml:lang=\"$lang\"}>" "$metainfo"
    done
done

# An address that does not exist helps no one and fails appstreamcli's online check: the
# documents installed name none under the domains kept for examples, which never resolve.
reserved='[A-Za-z0-9.@/-]*example\.(org|com|net)\b'
for document in "$metainfo" "$prefix/share/doc/$id/copyright"; do
    check "$(basename "$document") names no address that cannot exist" \
        bash -c "! grep -noE '$reserved' '$document'"
done
check "... nor does the manual page" \
    bash -c "! zcat '$prefix/share/man/man1/$id.1.gz' | grep -noE '$reserved'"

icons="$prefix/share/icons/hicolor"
for size in "${sizes[@]}"; do
    check "the icon at ${size}x$size is a PNG of that size" \
        test "$(png_size "$icons/${size}x$size/apps/$id.png")" = "$size $size"
done
check "the icon as drawn, an SVG, is in scalable/" grep -q "<svg" "$icons/scalable/apps/$id.svg"
check "nothing else is installed (no test programs, no sample maker)" \
    test "$(cd "$prefix" && find . -type f | wc -l)" = $((10 + ${#sizes[@]}))

checks_done
