#!/bin/sh
# start_offcpu.sh BUILD DIR/project.fm [BUSY]: one start of the real program
# against four emulated boards (bench_window air, 12 s settling, 3 s
# measured) beside BUSY busy loops (default 6), with bench/engine/offcpu.sh
# recording the board threads from the moment they exist for 9 s: what they
# wait for while the boards lock and the project opens. Prints the waits
# and, per board, the slots that ran dry while settling beyond every slot
# once at the start. Needs perf and root.
set -e
build=$1
project=$2
busy=${3:-6}
if [ -z "$build" ] || [ -z "$project" ]; then
    echo "usage: start_offcpu.sh BUILD DIR/project.fm [BUSY]" >&2
    exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp -d)
loops=""
for _ in $(seq "$busy"); do
    sh -c 'while :; do :; done' &
    loops="$loops $!"
done
trap 'kill $loops 2>/dev/null; rm -rf "$out"' EXIT
"$build/bench/window/bench_window" air -w 12 "$project" 3 >"$out/air.txt" 2>&1 &
air=$!
pid=""
for _ in $(seq 100); do
    pid=$(pgrep -x Quorvin | head -1)
    [ -n "$pid" ] && break
    sleep 0.1
done
for _ in $(seq 50); do
    ps -L -p "$pid" -o comm= | grep -q '^board [1-4]' && break
    sleep 0.1
done
"$here/../engine/offcpu.sh" "$pid" 9
wait "$air"
echo "extra slots running dry per board while settling:"
awk '/^  127/ {printf " %d", $2 - 24} END {print ""}' "$out/air.txt"
