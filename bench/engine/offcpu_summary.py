"""Reads `perf script` output of sched_switch (and sched_wakeup) events with
call stacks and prints, for the threads named in argv[1] (comma-separated
tids), how long each sleep lasted until its first wake-up, grouped by what
the thread slept in, and apart from that how long the woken thread then
waited, runnable, for a CPU; for the longest futex sleeps, the thread whose
wake-up ended them and where. perf drops events when it cannot keep up
(`perf script --show-lost-events` names each loss): a sleep across a loss
would be measured from a switch to a later one than its own, so such
sleeps are left out and counted."""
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
lost_line = re.compile(r"^\s*(\S.*?)\s+(\d+)\s+(\d+\.\d+):\s+PERF_RECORD_LOST lost (\d+)")

# Frames that only say how a thread waits, not who made it wait.
plumbing = re.compile(
    r"^(\[unknown\]|__?schedule|schedule|futex|__futex|do_futex|__x64|do_syscall|entry_SYSCALL|"
    r"syscall|__GI|__lll|lll_|pthread_|___pthread|__pthread|rt_mutex|__rt_mutex|"
    r"QBasicMutex|QMutex|QRecursiveMutex|QReadWriteLock|QWaitCondition|QtLinuxFutex|"
    r"QMutexPrivate|QFutex|futexWait|qt_futex|QReadLocker|QWriteLocker|QMutexLocker|"
    r"std::|__GI___|do_sys_poll|__x64_sys|poll|__poll|ppoll|"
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


off = {}       # tid -> (time, kind, culprit, longer culprit)
asleep = defaultdict(list)     # (kind, culprit) -> ms until the first wake-up
runnable = defaultdict(list)   # (kind, culprit) -> ms from that wake-up to running
first_wake = {}  # tid -> (time, waker's comm and tid, waker's culprit), while off
last_lost = None  # when perf last reported events lost, by the events' clock
lost_events = 0
across_loss = 0   # sleeps left out: events of them may be among those lost
futex_sleeps = []   # (ms asleep, culprit, waker, waker's culprit, ms runnable)
run_delays = []     # (ms from the first wake-up to running again, kind, waker)


def flush(event):
    global across_loss
    if event is None:
        return
    time, name, trace, frames, waker = event
    if name == "sched_wakeup":
        w = woken_pid.search(trace)
        # Only the first wake-up of a sleep ends it: whoever held the lock or
        # sent the datagram. The ones after it find the thread runnable
        # already (another unlock, another datagram) and say nothing of why
        # it waited.
        if w and w.group(1) in off and w.group(1) not in first_wake:
            # The waker's own frames start below the kernel's.
            user = [f for f, kernel in frames if not kernel]
            first_wake[w.group(1)] = (time, waker, culprit(user, 5))
        return
    frames = [f for f, _ in frames]
    m = prev_pid.search(trace)
    if m and m.group(1) in tids:
        state = prev_state.search(trace).group(1)
        first_wake.pop(m.group(1), None)
        if state.startswith("R"):
            off[m.group(1)] = (time, "preempted", "", "")
        else:
            kind = kind_of(frames)
            named = kind in ("futex", "other", "sleep")
            off[m.group(1)] = (time, kind, culprit(frames) if named else "",
                               culprit(frames, 6) if named else "")
    n = next_pid.search(trace)
    if n and n.group(1) in off:
        tid = n.group(1)
        start, kind, who, longer = off.pop(tid)
        wake = first_wake.pop(tid, None)
        if last_lost is not None and last_lost >= start:
            across_loss += 1
            return
        if kind == "preempted":
            # Runnable all the time: nothing to wake it.
            slept, waited = 0.0, (time - start) * 1000.0
        elif wake is None:
            # The wake-up was not recorded (it came before the recording
            # began): the whole time counts as asleep, the waker unknown.
            slept, waited = (time - start) * 1000.0, 0.0
        else:
            slept, waited = (wake[0] - start) * 1000.0, (time - wake[0]) * 1000.0
            run_delays.append((waited, kind, wake[1]))
        asleep[(kind, who)].append(slept)
        runnable[(kind, who)].append(waited)
        if kind == "futex":
            by, where = (wake[1], wake[2]) if wake else ("?", "?")
            futex_sleeps.append((slept, longer, by, where, waited))


event = None
for line in sys.stdin:
    lost = lost_line.match(line)
    if lost:
        flush(event)
        event = None
        last_lost = float(lost.group(3))
        lost_events += int(lost.group(4))
        continue
    h = header.match(line)
    if h:
        flush(event)
        event = (float(h.group(3)), h.group(4), h.group(5), [], f"{h.group(1)} {h.group(2)}")
        continue
    parts = line.strip().split(None, 1)
    if event is not None and len(parts) == 2:
        event[3].append((parts[1].split("+0x")[0], parts[0].startswith("ffffffff")))
flush(event)

if lost_events:
    print(f"perf lost {lost_events} events: {across_loss} sleeps across a loss are left out")

# A sleep is split where its first wake-up came: before it the thread waited
# for whatever it slept in (a lock, a timer, a datagram), after it for a CPU.
print("p50, p99, max: asleep, from leaving the CPU to the first wake-up; "
      "runnable: the longest time from there to running")
print(f"{'sleeps':>7} {'p50 ms':>8} {'p99 ms':>8} {'max ms':>8} {'runnable':>9}  slept in")
for (kind, who), times in sorted(asleep.items(), key=lambda kv: -len(kv[1])):
    label = kind + (": " + who if who else "")
    print(f"{len(times):7d} {quantile(times, 0.5):8.3f} {quantile(times, 0.99):8.3f} "
          f"{max(times):8.3f} {max(runnable[(kind, who)]):9.3f}  {label}")

if futex_sleeps:
    print("\nlongest futex sleeps until their first wake-up, and the thread that woke them"
          " (where it let go):")
    for ms, who, by, where, waited in sorted(futex_sleeps, reverse=True)[:10]:
        print(f"{ms:8.3f} ms  {who}\n            woken by {by}: {where}"
              f"\n            then runnable {waited:.3f} ms before running")

if run_delays:
    # After its first wake-up a thread waits for a CPU, not for whatever it
    # slept in; who woke it does not make it wait longer.
    delays = [d for d, _, _ in run_delays]
    print(f"\nfrom the first wake-up to running again: {len(delays)} times, "
          f"p50 {quantile(delays, 0.5):.3f} ms, p99 {quantile(delays, 0.99):.3f} ms, "
          f"max {max(delays):.3f} ms, {sum(1 for d in delays if d > 5.0)} over 5 ms")
    for d, kind, _ in sorted(run_delays, reverse=True)[:5]:
        print(f"{d:8.3f} ms  runnable after {kind}")
