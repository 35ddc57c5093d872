#!/usr/bin/env bash
# on-xvfb.sh COMMAND [ARGS...]: runs a command on the real X path, QT_QPA_PLATFORM=xcb on an Xvfb
# server of its own, and stops the server after. Focus and activation come from the display
# there, later than the command's own calls, as on a desktop; offscreen they come at once.
# The server takes the first free display itself (-displayfd), so runs side by side never meet.
# Exits 77 (a skip for ctest) when Xvfb is missing, else with the command's code.
set -uo pipefail

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "on-xvfb: Xvfb is missing (package xvfb): not run" >&2
    exit 77
fi

up_seconds=30
log="$(mktemp "${TMPDIR:-/tmp}/on-xvfb.XXXXXX")"
# The server writes its display number to its standard output once it takes clients.
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>"$log"; }
xvfb_pid=$XVFB_PID

stop_xvfb() {
    kill -TERM "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -f "$log"
}
trap stop_xvfb EXIT
trap 'exit 143' TERM INT

number=""
if ! read -r -t "$up_seconds" number <&"${XVFB[0]}" || [[ ! "$number" =~ ^[0-9]+$ ]]; then
    echo "on-xvfb: Xvfb did not come up within ${up_seconds} s: $(tail -c 2000 "$log")" >&2
    exit 1
fi
if [[ ! -S "/tmp/.X11-unix/X$number" ]]; then
    echo "on-xvfb: Xvfb reported display :$number but offers no socket for it" >&2
    exit 1
fi

DISPLAY=":$number" QT_QPA_PLATFORM=xcb "$@"
