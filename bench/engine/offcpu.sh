#!/bin/sh
# offcpu.sh PID SECONDS [THREADNAME]: where the threads of a running process
# sleep. Records every switch of the threads named THREADNAME (default
# "board *", the board threads "board 1" to "board 4") away from and back onto a CPU for SECONDS,
# with their call stacks (perf, DWARF unwinding), and prints the sleeps by
# what they waited in: the event loop's poll (waiting for the next tick or
# datagram, as it should) or a futex (a lock or a wait condition), the
# latter with the functions of ours that took it, each with its count and
# the p50, p99 and longest time off the CPU. It records the wake-ups of
# those threads too, with the stack of the thread that woke them, and
# prints for the longest futex sleeps who ended them: the thread that held
# the lock, and where it let it go. Needs perf (Debian linux-perf) and
# root.
set -e
pid=$1
seconds=$2
name=${3:-board *}
if [ -z "$pid" ] || [ -z "$seconds" ]; then
    echo "usage: offcpu.sh PID SECONDS [THREADNAME]" >&2
    exit 2
fi
. "$(dirname "$0")/threads_named.sh"
tids=$(threads_named "$pid" "$name")
if [ -z "$tids" ]; then
    echo "no thread named $name in process $pid" >&2
    exit 1
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# System-wide, filtered to the switches of these threads: a switch back onto
# a CPU is an event of the thread that leaves it.
# A wake-up is an event of the thread that wakes.
filter=""
woken=""
for tid in $(echo "$tids" | tr , ' '); do
    filter="$filter${filter:+ || }prev_pid == $tid || next_pid == $tid"
    woken="$woken${woken:+ || }pid == $tid"
done
perf record -q -a -o "$out/perf.data" -e sched:sched_switch --filter "$filter" \
    -e sched:sched_wakeup --filter "$woken" \
    --call-graph dwarf,16384 -- sleep "$seconds" >/dev/null 2>&1
perf script --no-inline --show-lost-events -i "$out/perf.data" -F comm,tid,time,event,trace,ip,sym 2>/dev/null |
    python3 "$(dirname "$0")/offcpu_summary.py" "$tids"
