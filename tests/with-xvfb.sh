#!/usr/bin/env bash
# Runs one command on a private Xvfb display and stops that server by its process id.
#   tests/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 5 -noreset -nolisten tcp -screen 0 1024x768x24 5>"$fifo" 2>/dev/null &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; rm -f "$fifo"' EXIT
read -r -t 20 display <"$fifo"
export DISPLAY=":$display"
# The windows are drawn at the program's own size, whatever the desktop running the tests uses.
unset ALMIKO_SCALE GDK_SCALE
"$@"
