"""Reads `perf script` output of sched_switch (and sched_wakeup) events with
call stacks and prints, for the threads named in argv[1] (comma-separated
tids), how long each sleep lasted, grouped by what the thread slept in, and
for the longest futex sleeps the thread that woke them and where."""
import re
import sys
from collections import defaultdict

tids = set(sys.argv[1].split(","))
header = re.compile(
    r"^\s*(\S.*?)\s+(\d+)\s+(\d+\.\d+):\s+sched:(sched_switch|sched_wakeup):\s+(.*)$")
woken_pid = re.compile(r"pid=(\d+)")
prev_pid = re.compile(r"prev_pid=(\d+)")
prev_state = re.compile(r"prev_state=(\S+)")
next_pid = re.compile(r"next_pid=(\d+)")

# Frames that only say how a thread waits, not who made it wait.
plumbing = re.compile(
    r"^(\[unknown\]|__?schedule|schedule|futex|__futex|do_futex|__x64|do_syscall|entry_SYSCALL|"
    r"syscall|__GI|__lll|lll_|pthread_|___pthread|__pthread|rt_mutex|__rt_mutex|"
    r"QBasicMutex|QMutex|QRecursiveMutex|QReadWriteLock|QWaitCondition|QtLinuxFutex|"
    r"QMutexPrivate|QFutex|futexWait|qt_futex|QReadLocker|QWriteLocker|QMutexLocker|"
    r"InheritingMutex|std::|__GI___|do_sys_poll|__x64_sys|poll|__poll|ppoll|"
    r"QEventDispatcher|QEventLoop|QThread|QCoreApplication|QObject::event|"
    r"QtPrivate|QAbstractEventDispatcher)")


def kind_of(frames):
    text = " ".join(frames)
    if "futex" in text:
        return "futex"
    if "poll" in text:
        return "poll"
    if "nanosleep" in text:
        return "sleep"
    return "other"


def culprit(frames, depth=3):
    ours = [f for f in frames if not plumbing.match(f) and not f.startswith("0x")]
    return " < ".join(ours[:depth]) if ours else "?"


def quantile(values, share):
    values = sorted(values)
    return values[min(len(values) - 1, int(share * len(values)))]


off = {}       # tid -> (time, kind, culprit)
sleeps = defaultdict(list)   # (kind, culprit) -> durations in ms
woke = {}      # tid -> (time, waker's comm and tid, waker's culprit)
futex_sleeps = []   # (ms, culprit, waker, waker's culprit)
run_delays = []     # (ms from the wake-up to running again, kind, waker)


def flush(event):
    if event is None:
        return
    time, name, trace, frames, waker = event
    if name == "sched_wakeup":
        w = woken_pid.search(trace)
        if w and w.group(1) in tids:
            # The waker's own frames start below the kernel's.
            user = [f for f, kernel in frames if not kernel]
            woke[w.group(1)] = (time, waker, culprit(user, 5))
        return
    frames = [f for f, _ in frames]
    m = prev_pid.search(trace)
    if m and m.group(1) in tids:
        state = prev_state.search(trace).group(1)
        if state.startswith("R"):
            off[m.group(1)] = (time, "preempted", "", "")
        else:
            kind = kind_of(frames)
            named = kind in ("futex", "other", "sleep")
            off[m.group(1)] = (time, kind, culprit(frames) if named else "",
                               culprit(frames, 6) if named else "")
    n = next_pid.search(trace)
    if n and n.group(1) in off:
        start, kind, who, longer = off.pop(n.group(1))
        ms = (time - start) * 1000.0
        sleeps[(kind, who)].append(ms)
        wake = woke.get(n.group(1))
        woken = wake is not None and wake[0] >= start
        if woken:
            run_delays.append(((time - wake[0]) * 1000.0, kind, wake[1]))
        if kind == "futex":
            by, where = (wake[1], wake[2]) if woken else ("?", "?")
            futex_sleeps.append((ms, longer, by, where))


event = None
for line in sys.stdin:
    h = header.match(line)
    if h:
        flush(event)
        event = (float(h.group(3)), h.group(4), h.group(5), [], f"{h.group(1)} {h.group(2)}")
        continue
    parts = line.strip().split(None, 1)
    if event is not None and len(parts) == 2:
        event[3].append((parts[1].split("+0x")[0], parts[0].startswith("ffffffff")))
flush(event)

print(f"{'sleeps':>7} {'p50 ms':>8} {'p99 ms':>8} {'max ms':>8}  slept in")
for (kind, who), times in sorted(sleeps.items(), key=lambda kv: -len(kv[1])):
    label = kind + (": " + who if who else "")
    print(f"{len(times):7d} {quantile(times, 0.5):8.3f} {quantile(times, 0.99):8.3f} "
          f"{max(times):8.3f}  {label}")

if futex_sleeps:
    print("\nlongest futex sleeps, and the thread that woke them (where it let go):")
    for ms, who, by, where in sorted(futex_sleeps, reverse=True)[:10]:
        print(f"{ms:8.3f} ms  {who}\n            woken by {by}: {where}")

if run_delays:
    # A sleep lasts until the thread runs again: the part after its wake-up
    # is a wait for a CPU, not for whatever it slept in.
    delays = [d for d, _, _ in run_delays]
    print(f"\nfrom a wake-up to running again: {len(delays)} times, p50 {quantile(delays, 0.5):.3f} ms, "
          f"p99 {quantile(delays, 0.99):.3f} ms, max {max(delays):.3f} ms, "
          f"{sum(1 for d in delays if d > 5.0)} over 5 ms")
    for d, kind, by in sorted(run_delays, reverse=True)[:5]:
        print(f"{d:8.3f} ms  after {kind}, woken by {by}")
