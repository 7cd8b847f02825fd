#!/usr/bin/env bash
# The Debian package as cpack makes it from the build folder: its control fields and
# contents, what lintian says of it, whether apt would install it here, and the program
# unpacked from it, started for a command-line answer and as the window program.
# Every check runs and is reported; the script fails when any of them fails.
#   usage: package_test.sh BUILD_DIR ID "NAME VERSION"
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
build="$1" id="$2" version="$3"
field() { dpkg-deb --field "$deb" "$1"; }
# has_dependency FIELD PACKAGE: PACKAGE is one of the field's alternatives
has_dependency() { field "$1" | tr ',|' '\n\n' | sed 's/ *(.*//; s/^ *//' | grep -qx -- "$2"; }

# The package is staged and written in a folder of this test's own, so that a cpack of
# someone's in the build folder, or a second run of this test, can't mix files with it.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/package" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL cpack -G DEB"
    echo "1 failed"
    exit 1
fi
debs=("$work/package"/*.deb)
deb="${debs[0]}"
check "cpack makes one package, named as Debian names them" \
    test "${#debs[@]}" = 1 -a "$(basename "$deb")" = "${id}_${version#* }_$(dpkg --print-architecture).deb"

check "Package and Version" test "$(field Package) $(field Version)" = "$id ${version#* }"
check "no Homepage, as there is none" test -z "$(field Homepage)"
check "Maintainer, Section and Description are set" \
    test -n "$(field Maintainer)" -a "$(field Section)" = graphics -a -n "$(field Description)"
for p in libjpeg62-turbo libqt6core6 libqt6gui6 libqt6widgets6 libc6 \
    libwebp7 libwebpdemux2 libpng16-16 libtiff6 libgif7 liblcms2-2; do
    check "Depends on $p, found by dpkg-shlibdeps" has_dependency Depends "$p"
done
check "Depends on libheif1, which the program opens for a HEIF photo" \
    has_dependency Depends libheif1
check "Depends on fonts-dejavu-core, the windows' regular face" has_dependency Depends fonts-dejavu-core
check "Depends on fonts-dejavu-extra, their condensed faces" has_dependency Depends fonts-dejavu-extra
check "Depends on qt6-translations-l10n, Qt's own Russian texts" \
    has_dependency Depends qt6-translations-l10n
check "Recommends xdg-utils and qt6-wayland" test "$(field Recommends)" = "xdg-utils, qt6-wayland"

dpkg-deb -c "$deb" | awk '{ print $NF }' | grep -v '/$' | sort >"$work/contents"
for f in "./usr/bin/$id" "./usr/libexec/$id/$id-windows" "./usr/share/applications/$id.desktop" \
    "./usr/share/icons/hicolor/48x48/apps/$id.png" "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
    "./usr/share/doc/$id/README.md" "./usr/share/doc/$id/copyright" "./usr/share/doc/$id/changelog.gz" "./usr/share/man/man1/$id.1.gz" \
    "./usr/share/bash-completion/completions/$id" "./usr/share/metainfo/org.example.brovanta.metainfo.xml"; do
    check "contains $f" grep -qxF -- "$f" "$work/contents"
done
check "everything under /usr" test -z "$(grep -v '^\./usr/' "$work/contents")"
for program in "./usr/bin/$id" "./usr/libexec/$id/$id-windows"; do
    check "$program is executable and owned by root" \
        bash -c "dpkg-deb -c '$deb' | grep -q '^-rwxr-xr-x root/root .* ${program//./\\.}\$'"
done
# Entries that are not root's, or whose mode is not 0755 (folders, the programs) or 0644.
odd_entries() {
    awk '$2 != "root/root" || ($1 != "drwxr-xr-x" && $1 != "-rw-r--r--" &&
        !($1 == "-rwxr-xr-x" && ($NF == "./usr/bin/'"$id"'" || $NF == "./usr/libexec/'"$id/$id"'-windows")))'
}
check "every file and folder is root's, 0644 or 0755, only the programs executable" \
    test -z "$(dpkg-deb -c "$deb" | odd_entries)"
check "... and so are the control files" \
    test -z "$(dpkg-deb --ctrl-tarfile "$deb" | tar -tvf - | odd_entries)"
doc="./usr/share/doc/$id"
check "the copyright file is in Debian's machine-readable format" \
    bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xOf - '$doc/copyright' |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/'"
check "... names the copyright holder and says there is no licence yet" \
    bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xOf - '$doc/copyright' >'$work/copyright' &&
        grep -q '^Copyright: .*The ${version% *} developers' '$work/copyright' &&
        grep -q 'no licence yet' '$work/copyright'"
check "the changelog is this version's, gzipped" \
    bash -c "dpkg-deb --fsys-tarfile '$deb' | tar -xOf - '$doc/changelog.gz' | gzip -d |
        head -1 | grep -qF '$id (${version#* })'"

# lintian: no error and no warning (its informational tags are in the README).
check "lintian finds no error and no warning" bash -c "
    lintian --fail-on error,warning --pedantic --info '$deb' >'$work/lintian.log' 2>&1
    status=\$?
    grep -E '^[EWIPXO]: ' '$work/lintian.log' >&2
    ((status == 0)) && ! grep -qE '^[EW]: ' '$work/lintian.log'"
check "the programs are stripped" bash -c "dpkg -x '$deb' '$work/stripped' &&
    for program in usr/bin/$id usr/libexec/$id/$id-windows; do
        ! readelf -S \"$work/stripped/\$program\" | grep -qE '\.symtab|\.debug_' || exit 1
    done"

# All it depends on is installed here, so apt resolves it without package lists.
check "apt-get install --simulate accepts it" \
    bash -c "apt-get install --simulate '$deb' >'$work/apt.log' 2>&1 || { cat '$work/apt.log'; false; }"

root="$work/root"
check "dpkg -x unpacks it" dpkg -x "$deb" "$root"
program="$root/usr/bin/$id"
check "the unpacked program answers --version" test "$("$program" --version 2>&1)" = "$version"
# The window program, in a home and a folder of its own, on Qt's offscreen platform. The
# first showing of its main window reads the settings and writes them back: the profile
# appearing in its home shows that the window came up, and the program must still be
# running then. The limit is generous, only so that a program that never gets there fails.
mkdir -p "$work/home" "$work/photos"
windows_ran() {
    local profile="$work/home/.config/${version% *}/default.ini" pid status
    (cd "$work/photos" && HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
        XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen \
        exec "$program" >"$work/window.log" 2>&1) &
    pid=$!
    for _ in $(seq 1200); do
        [[ -s $profile ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.05
    done
    if kill -0 "$pid" 2>/dev/null; then
        kill "$pid"
        wait "$pid" 2>/dev/null
        [[ -s $profile ]] && return 0
        echo "window program wrote no profile at $profile within a minute:"
    else
        wait "$pid"
        status=$?
        echo "window program ended with status $status:"
    fi
    cat "$work/window.log"
    false
}
check "the unpacked window program shows its window and keeps running" windows_ran

checks_done
