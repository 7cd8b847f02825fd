#!/usr/bin/env bash
# Runs COMMAND on an X server of its own: Xvfb on a display number the server picks
# itself, with the openbox window manager when --wm is given. Both end with the command.
#   with_x_server.sh [--wm] COMMAND [ARGS...]
set -euo pipefail
wm=0
if [[ ${1:-} == --wm ]]; then
    wm=1
    shift
fi
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# -displayfd: the server takes the first free display and writes its number when ready.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
display=""
for _ in $(seq 200); do
    if [[ $(wc -l <"$work/display") -ge 1 ]]; then
        display=$(head -n1 "$work/display")
        break
    fi
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.05
done
if [[ -z $display ]]; then
    echo "with_x_server: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
# The desktop's settings stay inside this run.
export XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" XDG_RUNTIME_DIR="$work/runtime"
# And it has no session bus: without one libdbus would try to start a bus daemon for the
# display (which could outlive the run) and, where it cannot, leaks its reading buffer.
export DBUS_SESSION_BUS_ADDRESS=disabled:
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

if ((wm)); then
    # The command waits until the window manager has taken the screen.
    openbox --sm-disable 2>"$work/openbox.log" &
    pids+=($!)
    export BROVANTA_TEST_WM=openbox
else
    export BROVANTA_TEST_WM=none
fi

status=0
"$@" || status=$?
if ((status != 0)) && ((wm)) && [[ -s $work/openbox.log ]]; then
    echo "--- openbox said:" >&2
    cat "$work/openbox.log" >&2
fi
exit "$status"
