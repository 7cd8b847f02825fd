#!/usr/bin/env bash
# The command line's language: the run's messages come in the language the windows
# would use (Russian unless the system's language is set and isn't Russian), its own
# wording is English, and what it writes is the same in every language.
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
brovanta="$1"
# in_language "LANGUAGE LC_ALL LC_MESSAGES LANG" COMMAND...: the command with exactly
# these locale variables ("-" leaves one unset).
in_language() {
    local -a vars=($1) names=(LANGUAGE LC_ALL LC_MESSAGES LANG) unset=() set=()
    shift
    for i in 0 1 2 3; do
        if [[ ${vars[$i]} == - ]]; then unset+=(-u "${names[$i]}"); else set+=("${names[$i]}=${vars[$i]}"); fi
    done
    env "${unset[@]}" "${set[@]}" "$@"
}
photo() {  # photo PATH WIDTH HEIGHT
    { printf 'P6\n%d %d\n255\n' "$2" "$3"; head -c $(($2 * $3 * 3)) /dev/urandom; } |
        cjpeg -quality 90 >"$1"
}

mkdir -p "$work/photos"
photo "$work/photos/a.jpg" 64 48
photo "$work/photos/b.jpg" 48 64
printf '[Parameters]\r\nBox11=1\r\n' >"$work/nohtml.ini"

russian_done='Файлы успешно обработаны! Конвертирование изображений завершено.'
english_done='Files processed successfully! The pictures have been converted.'
# settings (LANGUAGE LC_ALL LC_MESSAGES LANG) and the language of the run's messages
while read -r var1 var2 var3 var4 language; do
    settings="$var1 $var2 $var3 $var4"
    expected=$russian_done
    [[ $language == en ]] && expected=$english_done
    rm -rf "$work/photos/lowsrc"
    in_language "$settings" "$brovanta" --generate "$work/photos" --profile "$work/nohtml.ini" \
        >"$work/out" 2>"$work/err"
    check "$settings: the run's message is in ${language}" grep -qxF "$expected" "$work/err"
done <<'CASES'
- - - -                       ru
- - - C                       ru
- - - POSIX                   ru
- - - C.UTF-8                 ru
- C.UTF-8 - en_US.UTF-8       ru
- - - ru_RU.UTF-8             ru
- - - en_US.UTF-8             en
- - - de_DE.UTF-8             en
- - en_GB.UTF-8 C             en
en_US - - ru_RU.UTF-8         en
ru:en - - en_US.UTF-8         ru
de:ru - - C                   en
C:ru - - en_US.UTF-8          ru
CASES

# A notice of the run, too: the page cannot be made where a folder has its name.
mkdir -p "$work/blocked/index.html"
photo "$work/blocked/a.jpg" 32 32
in_language "- - - C" "$brovanta" --generate "$work/blocked" --yes >"$work/out" 2>"$work/err"
check "C: the notice in Russian" grep -qxF 'brovanta: Ошибка создания файла index.html' "$work/err"
in_language "- - - en_US.UTF-8" "$brovanta" --generate "$work/blocked" --yes >"$work/out" 2>"$work/err"
check "English: the notice in English" grep -qxF 'brovanta: Error creating the file index.html' "$work/err"

# The command line's own wording is English in every language.
for lang in C en_US.UTF-8 ru_RU.UTF-8; do
    in_language "- - - $lang" "$brovanta" --help >"$work/help-$lang" 2>&1
    in_language "- - - $lang" "$brovanta" --generate "$work/none" >"$work/out" 2>"$work/usage-$lang"
done
check "--help is the same in every language" \
    bash -c "cmp -s '$work/help-C' '$work/help-en_US.UTF-8' && cmp -s '$work/help-C' '$work/help-ru_RU.UTF-8'"
check "... and English" grep -q 'Make the gallery of the photos in FOLDER' "$work/help-C"
check "its own messages are English in every language" \
    bash -c "grep -qF 'no such folder' '$work/usage-ru_RU.UTF-8' && cmp -s '$work/usage-C' '$work/usage-en_US.UTF-8'"

# What a run writes is the same in every language: thumbnails, page, popup.js.
printf '[Parameters]\r\nBox5=1\r\nBox6=1\r\nBox7=1\r\nusepodpis=1\r\n' >"$work/busy.ini"
printf 'a.jpg\r\nМоре\r\n' >"$work/captions.of"
for lang in C en_US.UTF-8; do
    cp -r "$work/photos" "$work/run-$lang"
    rm -rf "$work/run-$lang/lowsrc"
    in_language "- - - $lang" "$brovanta" --generate "$work/run-$lang" --profile "$work/busy.ini" \
        --captions "$work/captions.of" >/dev/null 2>&1
done
check "the page and popup.js are written" \
    test -s "$work/run-C/index.html" -a -s "$work/run-C/lowsrc/popup.js"
check "a run in English writes the same bytes" diff -r "$work/run-C" "$work/run-en_US.UTF-8"

checks_done
