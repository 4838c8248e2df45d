"""Counts the allocator calls of `perf script` (allocsites.sh) by call site.

A call site is the allocator function and the first two frames above it in
code of ours (the program's own functions, not the allocator's, glibc's,
the C++ library's or Qt's), so that a key built in FMSettings stands apart from one built in
FMProgram. Prints calls per second, the busiest sites first, and the total
per allocator function.
"""
import collections
import re
import sys

seconds = float(sys.argv[1])
foreign = re.compile(r"(libc\.so|libmimalloc|libstdc\+\+|libQt6|ld-linux|libm\.so|\[unknown\]|\[kernel)")
sites = collections.Counter()
per_function = collections.Counter()
event = None
frames = []


def flush():
    if event is None:
        return
    ours = [f for f in frames if f[1] and not foreign.search(f[1]) and f[0] != "[unknown]"]
    site = " < ".join(f[0] for f in ours[:2]) or "(outside our code)"
    sites[(event, site)] += 1
    per_function[event] += 1


for line in sys.stdin:
    if not line.strip():
        flush()
        event = None
        frames = []
        continue
    header = re.match(r"\s*\d+\s+[\d.]+:\s+probe_\w+:", line)
    if header:
        flush()
        match = re.search(r"probe_\w+:(\w+)", line)
        event = match.group(1) if match else None
        frames = []
        continue
    parts = line.split(None, 1)
    if len(parts) < 2:
        continue
    rest = parts[1].strip()
    match = re.match(r"(.*) \((.*)\)$", rest)
    if match:
        symbol = re.sub(r"\+0x[0-9a-f]+$", "", match.group(1))
        symbol = re.sub(r"\(.*", "", symbol)
        frames.append((symbol, match.group(2)))
flush()

total = sum(per_function.values())
print(f"{total / seconds:.0f} allocator calls/s over {seconds:g} s: " +
      ", ".join(f"{name} {count / seconds:.0f}" for name, count in per_function.most_common()))
for (name, site), count in sites.most_common(25):
    print(f"{count / seconds:9.1f}/s  {name:8s} {site}")
