#!/bin/sh
# allocsites.sh PID SECONDS [THREADNAME]: where the threads of a running
# process call the allocator. Probes malloc, free, realloc and calloc of the
# allocator the process maps, mimalloc (which the program links) or else
# glibc's (uprobes, left in place for the next run; `perf probe -d
# 'probe_libmimalloc:*'` or `'probe_libc:*'` removes them), records every
# call of the threads named THREADNAME (default "board *", the board threads
# "board 1" to "board 4") for SECONDS with their call stacks, and prints the
# calls per second by allocator function and by the first function of ours
# above it (allocsites_summary.py). Needs perf (Debian linux-perf) and root.
# Started as soon as the process is, it waits for the threads to appear, so
# it catches their first seconds.
set -e
pid=$1
seconds=$2
name=${3:-board *}
if [ -z "$pid" ] || [ -z "$seconds" ]; then
    echo "usage: allocsites.sh PID SECONDS [THREADNAME]" >&2
    exit 2
fi
library=$(grep -o '/[^ ]*/libmimalloc\.so[.0-9]*$' "/proc/$pid/maps" | head -1)
group=probe_libmimalloc
if [ -z "$library" ]; then
    library=/lib/x86_64-linux-gnu/libc.so.6
    group=probe_libc
fi
for f in malloc free realloc calloc; do
    perf probe -l 2>/dev/null | grep -q "$group:$f " || perf probe -q -x "$library" "$f"
done
. "$(dirname "$0")/threads_named.sh"
tids=""
while [ -z "$tids" ] && kill -0 "$pid" 2>/dev/null; do
    tids=$(threads_named "$pid" "$name")
    [ -n "$tids" ] || sleep 0.01
done
if [ -z "$tids" ]; then
    echo "no thread named $name in process $pid" >&2
    exit 1
fi
# The boards come online one after another: a moment for the others.
sleep 0.05
tids=$(threads_named "$pid" "$name")
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# A large buffer: every call is an event, thousands a second, each with
# 4 kB of stack, and events lost would be calls not counted (said below).
perf record -o "$out/perf.data" -t "$tids" -m 128M \
    -e "$group:malloc" -e "$group:free" -e "$group:realloc" -e "$group:calloc" \
    --call-graph dwarf,4096 -- sleep "$seconds" >"$out/record.log" 2>&1
grep -i lost "$out/record.log" || true
perf script --no-inline -i "$out/perf.data" -F tid,time,event,ip,sym,dso 2>/dev/null |
    python3 "$(dirname "$0")/allocsites_summary.py" "$seconds"
