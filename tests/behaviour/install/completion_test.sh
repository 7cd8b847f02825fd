#!/usr/bin/env bash
# The bash completion as bash runs it: the script sourced, the words of a command line in
# COMP_WORDS, the function that `complete -p brovanta` names called, COMPREPLY read, in a
# folder with a few files and folders.
# Every check runs and is reported; the script fails when any of them fails.
#   usage: completion_test.sh COMPLETION_SCRIPT
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"
sandbox
script="$(realpath "$1")"

mkdir -p "$work/here/photos" "$work/here/profiles" "$work/here/with space"
touch "$work/here/"{a.ini,b.ini,c.of,d.jpg,notes.txt,pro.ini}
# completes WORDS... -- EXPECTED...: completing the last of WORDS offers EXPECTED, sorted.
completes() {
    local words=() expected=()
    while [[ "$1" != -- ]]; do words+=("$1"); shift; done
    shift
    expected=("$@")
    local got
    got="$(cd "$work/here" && bash --norc --noprofile -c '
        source "$1"; shift
        registered=$(complete -p brovanta) || exit 1
        function=${registered#*-F }; function=${function%% *}
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        "$function" brovanta "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
        printf "%s\n" "${COMPREPLY[@]}"' completion "$script" "${words[@]}" | sort)"
    local want
    want="$(printf '%s\n' "${expected[@]}" | sort)"
    [[ "$got" == "$want" ]] || { echo "offered: $(echo $got); wanted: $(echo $want)"; false; }
}

check "a dash offers every option" completes brovanta - -- \
    --generate --profile --scale --mask --captions --yes --open --force --albums --all-formats --help --help-all \
    --version
check "... and a start picks among them" completes brovanta --help -- --help --help-all
check "... --a among them the two it starts" completes brovanta --a -- --albums --all-formats
check "--generate offers folders only" completes brovanta --generate "" -- photos profiles "with space"
check "... and completes a started name" completes brovanta --generate ph -- photos
check "--profile offers .ini files and folders" \
    completes brovanta --generate photos --profile "" -- a.ini b.ini pro.ini photos profiles "with space"
check "... a started name among them" completes brovanta --profile p -- pro.ini photos profiles
check "--captions offers .of files and folders" \
    completes brovanta --captions "" -- c.of photos profiles "with space"
check "--scale offers the four scales" completes brovanta --scale "" -- 0 1 2 3
check "--mask offers the two masks" completes brovanta --mask "" -- '*.jpg' '*.jpeg'
check "a word alone offers folders, for the window program" completes brovanta "" -- photos profiles "with space"

checks_done
