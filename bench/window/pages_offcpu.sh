#!/bin/sh
# pages_offcpu.sh BUILD DIR/project.fm [BUSY]: the real program on air in a
# window under Xvfb against four emulated boards (bench_window air, 10 s
# settling, 50 s measured) beside BUSY busy loops (default 0). Once settled
# it opens the window's pages in turn (Audio, RDS, TMC, Kanäle), one every
# half second, while bench/engine/offcpu.sh records the board threads for
# 40 s: what they wait for while the window builds and paints its pages.
# Prints the waits, then bench_window's report. Needs Xvfb, xdotool, perf
# and root; it clicks the tool bar where it lies in the program's window
# with Debian 12's fonts.
set -e
build=$1
project=$2
busy=${3:-0}
if [ -z "$build" ] || [ -z "$project" ]; then
    echo "usage: pages_offcpu.sh BUILD DIR/project.fm [BUSY]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
display=77
while [ -e "/tmp/.X$display-lock" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
loops=""
for _ in $(seq "$busy"); do
    nice -n 19 sh -c 'while :; do :; done' &
    loops="$loops $!"
done
trap 'kill $xvfb $loops 2>/dev/null || true; rm -rf "$out"' EXIT
sleep 1
export DISPLAY=":$display" QT_QPA_PLATFORM=xcb
"$build/bench/window/bench_window" air -w 10 "$project" 50 >"$out/air.txt" 2>&1 &
air=$!
trap 'kill $air $xvfb $loops 2>/dev/null || true; rm -rf "$out"' EXIT
# The boards lock within a second or two; then bench_window settles 10 s.
sleep 13
# A search fails when a window it looks at goes away meanwhile: try again.
window=""
for _ in $(seq 20); do
    window=$(xdotool search --onlyvisible --name "^Quorvin Generator" 2>/dev/null | head -1) || true
    [ -n "$window" ] && break
    sleep 0.5
done
if [ -z "$window" ]; then
    echo "the program's window did not appear" >&2
    exit 1
fi
pid=$(pgrep -n -x Quorvin)
"$here/../engine/offcpu.sh" "$pid" 40 &
offcpu=$!
# Tool bar buttons, Audio, RDS, TMC and Kanäle, on the screen: with no
# window manager the window fills it from its top left corner.
for _ in $(seq 19); do
    for x in 161 242 334 63; do
        xdotool mousemove "$x" 43 click 1 || true
        sleep 0.5
    done
done
wait "$offcpu"
wait "$air" || true
cat "$out/air.txt"
