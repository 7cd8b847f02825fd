#!/usr/bin/env bash
# The command-line run facing bad input, as a black box: a clear message on standard
# error naming the culprit, exit status 1, and every file that was there left as it was.
#   badinput_cli.sh BROVANTA input       damaged photos, files and links in the way
#   badinput_cli.sh BROVANTA full-disk   a full disk: a small tmpfs, which takes the right
#                                        to mount; without it the script exits 77, which
#                                        CTest counts as a skip
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1"
part="${2:-}"
mounted=""
cleanup() { [[ -n "$mounted" ]] && umount "$mounted" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
status_of() { "$brovanta" "$@" >"$work/out" 2>"$work/err"; echo $?; }
photo() {  # photo PATH WIDTH HEIGHT
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/zero | tr '\0' '\200'; } |
        cjpeg -quality 80 >"$1"
}
# A listing of every file outside the thumbnail folder with its checksum.
fingerprint() { (cd "$1" && find . -path ./lowsrc -prune -o -type f -print0 | sort -z | xargs -0 -r sha1sum); }

fresh() {  # fresh FOLDER: two good photos and the page of an earlier run
    rm -rf "$1"; mkdir -p "$1"
    photo "$1/a.jpg" 64 48
    photo "$1/c.jpg" 32 32
    printf 'the page of an earlier run\r\n' >"$1/index.html"
}

case $part in
    input) ;;
    full-disk)
        disk="$work/disk"
        mkdir -p "$disk"
        if ! mount -t tmpfs -o size=200k tmpfs "$disk" 2>"$work/err"; then
            echo "cannot mount a tmpfs here: $(cat "$work/err")"
            exit 77
        fi
        mounted="$disk"
        fresh "$disk/photos"
        dd if=/dev/zero of="$disk/filler" bs=4k 2>/dev/null
        before="$(fingerprint "$disk/photos")"
        check "a full disk ends the run (1)" test "$(status_of --generate "$disk/photos")" = 1
        # The reason is the system's text, in the language of the locale; the message names
        # the thumbnail it could not write.
        check "... naming the thumbnail it could not write" grep -qF -- "$disk/photos/lowsrc/" "$work/err"
        check "... and changes nothing outside the thumbnail folder" test "$(fingerprint "$disk/photos")" = "$before"
        rm "$disk/filler"
        check "... and with room again the run works (0)" test "$(status_of --generate "$disk/photos" --yes)" = 0
        checks_done
        exit
        ;;
    *) echo "usage: badinput_cli.sh BROVANTA input|full-disk" >&2; exit 2 ;;
esac

photos="$work/photos"
for kind in empty text png truncated bomb; do
    fresh "$photos"
    case $kind in
        empty) : >"$photos/b.jpg" ;;
        text) echo "just some text" >"$photos/b.jpg" ;;
        png) printf '\211PNG\r\n\032\n\0\0\0\rIHDR\0\0\0\1\0\0\0\1\10\2\0\0\0' >"$photos/b.jpg" ;;
        truncated) photo "$work/full.jpg" 64 48; head -c 100 "$work/full.jpg" >"$photos/b.jpg" ;;
        bomb) photo "$work/full.jpg" 64 48
              # The frame header claims 60000 × 60000 pixels.
              perl -0777 -pe 's/\xff\xc0(...)..../\xff\xc0$1\xea\x60\xea\x60/s' \
                  "$work/full.jpg" >"$photos/b.jpg"
              ;;
    esac
    before="$(fingerprint "$photos")"
    check "$kind photo ends the run (1)" test "$(status_of --generate "$photos")" = 1
    check "... naming the photo" grep -q "b.jpg" "$work/err"
    check "... and changes nothing outside the thumbnail folder" test "$(fingerprint "$photos")" = "$before"
    rm "$photos/b.jpg"
    check "... and the next run without it works (0)" test "$(status_of --generate "$photos" --yes)" = 0
done

fresh "$photos"
printf 'a file of mine\n' >"$photos/lowsrc"
before="$(fingerprint "$photos")"
check "a file named like the thumbnail folder ends the run (1)" \
    test "$(status_of --generate "$photos" --yes)" = 1
check "... naming it" grep -q "lowsrc" "$work/err"
check "... and the file is kept" test "$(fingerprint "$photos")" = "$before"

# Links planted in a folder from someone else's archive: nothing outside the photo
# folder is ever written. A link at a file's name gives way to the file; a thumbnail
# folder that leads out ends the run, naming where it leads, before anything is written.
home="$work/home"
mkdir -p "$home/.ssh"
printf 'alias ls="ls --color"\n' >"$home/.bashrc"
printf 'ssh-ed25519 AAAA me@home\n' >"$home/.ssh/authorized_keys"
home_before="$(cd "$home" && find . -type f -print0 | sort -z | xargs -0 sha1sum)"
for at in lowsrc/a.jpg lowsrc/popup.js index.html; do
    fresh "$photos"
    mkdir -p "$photos/lowsrc"
    rm -f "$photos/$at"
    ln -s "$home/.bashrc" "$photos/$at"
    check "a link planted at $at: the run succeeds (0)" test "$(status_of --generate "$photos" --yes)" = 0
    check "... $at is now a file of its own" test -f "$photos/$at" -a ! -L "$photos/$at" -a -s "$photos/$at"
    check "... and nothing outside the photo folder changed" \
        test "$(cd "$home" && find . -type f -print0 | sort -z | xargs -0 sha1sum)" = "$home_before"
done

fresh "$photos"
ln -s "$home/.ssh" "$photos/lowsrc"
before="$(fingerprint "$photos")"
check "a thumbnail folder linked out of the photo folder ends the run (1)" \
    test "$(status_of --generate "$photos" --yes)" = 1
check "... naming where it leads" grep -q "$(cd "$home/.ssh" && pwd -P)" "$work/err"
check "... writing nothing there" \
    test "$(cd "$home" && find . -type f -print0 | sort -z | xargs -0 sha1sum)" = "$home_before"
check "... nor in the photo folder" test "$(fingerprint "$photos")" = "$before" -a ! -e "$home/.ssh/a.jpg"

checks_done
