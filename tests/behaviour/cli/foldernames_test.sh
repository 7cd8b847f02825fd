#!/usr/bin/env bash
# Folders from an old archive, named in Windows-1251 bytes: the command line finds them
# by those bytes, whether given by their path or as ".", the current directory; the run
# makes their gallery; messages name them as they read.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1"
status_of() { "$@" >"$work/out" 2>"$work/err"; echo $?; }
photo() {  # photo PATH WIDTH HEIGHT: a JPEG of noise, made by libjpeg's own cjpeg
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } |
        cjpeg -quality 90 >"$1"
}

folder="$work/"$'\xcf\xf0\xe8\xe2\xe5\xf2'  # "Привет"
privet=$'\xcf\xf0\xe8\xe2\xe5\xf2.jpg'
mkdir -p "$folder"
photo "$folder/a.jpg" 32 32
photo "$folder/$privet" 48 32

check "a folder named in Windows-1251 makes its gallery (0)" \
    test "$(status_of "$brovanta" --generate "$folder")" = 0
check "... both thumbnails in it" test -s "$folder/lowsrc/a.jpg" -a -s "$folder/lowsrc/$privet"
check "... and the page linking them" \
    env LC_ALL=C grep -qaF 'src="lowsrc/%CF%F0%E8%E2%E5%F2.jpg"' "$folder/index.html"
check "... naming the page it wrote as it reads" grep -qF "wrote $work/Привет/index.html" "$work/err"

# Given as "." from inside it, with a profile named relative to it.
printf '[Parameters]\r\nResultDir=thumbs\r\n' >"$folder/here.ini"
check "inside it, '.' with a profile beside it (0)" \
    test "$(cd "$folder" && status_of "$brovanta" --generate . --profile here.ini)" = 0
check "... the profile's settings used" test -s "$folder/thumbs/a.jpg" -a -s "$folder/thumbs/$privet"

check "a missing folder is bad usage (2)" test "$(status_of "$brovanta" --generate "$work/"$'\xcf\xf0')" = 2
check "... named as it reads" grep -qF "no such folder: $work/Пр" "$work/err"

checks_done
