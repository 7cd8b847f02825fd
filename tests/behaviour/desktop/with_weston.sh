#!/usr/bin/env bash
# Runs the Wayland test on a compositor of its own: Debian's weston, headless, on a
# socket of its own in a runtime folder of its own (mode 0700, as a session's is). The
# test program starts in a folder named in Windows-1251 with two photos, as a file
# manager would start the program; what it prints on standard error must be only what
# is known below.
#   with_weston.sh WAYLAND_TEST
set -uo pipefail
program="$1"
work="$(mktemp -d)"
weston_pid=""
cleanup() {
    if [[ -n $weston_pid ]]; then kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null; fi
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"

export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No session bus: libdbus would try to start one that could outlive the run.
export DBUS_SESSION_BUS_ADDRESS=disabled:
unset DISPLAY
socket="brovanta-test-$$"
weston --backend=headless-backend.so --socket="$socket" --width=1280 --height=1024 \
    --idle-time=0 --log="$work/weston.log" >/dev/null 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [[ -S $XDG_RUNTIME_DIR/$socket ]] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [[ ! -S $XDG_RUNTIME_DIR/$socket ]]; then
    echo "FAIL weston did not start"
    cat "$work/weston.log"
    exit 1
fi
export WAYLAND_DISPLAY="$socket" QT_QPA_PLATFORM=wayland
# For the sanitizer build (other builds ignore it): Qt's Wayland libraries have no frame
# pointers, and the leaks they keep on purpose are suppressed by functions that only a
# full unwinding shows.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0"

folder="$work/"$'\xcf\xf0\xe8\xe2\xe5\xf2'  # "Привет"
mkdir -p "$folder"
for name in a.jpg $'\xec\xee\xf0\xe5.jpg'; do  # a.jpg, "море.jpg"
    { printf 'P6\n640 480\n255\n'; head -c $((640 * 480 * 3)) /dev/urandom; } | cjpeg >"$folder/$name"
done

status_of() { (cd "$work" && "$@" >"$work/out" 2>"$work/err"); echo $?; }
check "the program, given the folder alone, does what it was asked and exits 0" \
    test "$(status_of "$program" "$folder")" = 0
# Nothing is expected on standard error: Wayland's refusals are not asked for.
check "... saying nothing on standard error" test ! -s "$work/err"
check "... with its gallery in the folder" test -s "$folder/index.html"
if [[ -s $work/err ]]; then
    echo "--- standard error:"
    cat "$work/err"
fi
check "weston is still running (the program did not bring it down)" kill -0 "$weston_pid"

echo "$failures failed"
((failures == 0))
