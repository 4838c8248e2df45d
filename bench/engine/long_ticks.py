#!/usr/bin/env python3
"""long_ticks.py BENCH_OUTPUT CPU_STALLS_OUTPUT

Sets each long tick that bench_engine printed ("long tick: board 2 17.071 ms,
seen at 34529.994 s") beside the wake-ups that cpu_stalls, run in the same
minutes, found late on any CPU just before it was seen: a stall of the
machine that held a real-time thread doing nothing but wait for its timer.
A long tick with no stall about as long is the board thread's own.
"""
import re
import sys

# bench_engine sees a new longest tick within one turn of its loop (at most
# some 60 ms after the tick ended); a stall that made it was due up to the
# tick's own length before that.
SEEN_WITHIN_S = 0.1
# A stall explains a tick when it was about as long: the tick is the 1 ms
# period plus the stall, and the two clocks' wake-ups differ by a little.
MARGIN_MS = 3.0

tick_line = re.compile(r"long tick: (.+) ([0-9.]+) ms, seen at ([0-9.]+) s")
stall_line = re.compile(r"cpu (\d+) late ([0-9.]+) ms, due at ([0-9.]+) s")


def read(path, pattern):
    with open(path, encoding="utf-8", errors="replace") as lines:
        return [m.groups() for m in map(pattern.search, lines) if m]


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    ticks = read(sys.argv[1], tick_line)
    stalls = [(int(cpu), float(late), float(due)) for cpu, late, due in read(sys.argv[2], stall_line)]
    own = 0
    for name, ms, seen in ticks:
        ms, seen = float(ms), float(seen)
        earliest = seen - ms / 1000.0 - SEEN_WITHIN_S
        near = [s for s in stalls if earliest <= s[2] <= seen and s[1] >= ms - 1.0 - MARGIN_MS]
        if near:
            cpus = ", ".join(f"cpu {cpu} {late:.1f} ms" for cpu, late, _ in near)
            print(f"{name:8} {ms:7.3f} ms at {seen:.3f} s: machine stall ({cpus})")
        else:
            own += 1
            print(f"{name:8} {ms:7.3f} ms at {seen:.3f} s: no stall of the machine")
    print(f"{len(ticks)} long ticks, {own} without a stall of the machine")


if __name__ == "__main__":
    main()
