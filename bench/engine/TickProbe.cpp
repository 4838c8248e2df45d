#include "TickProbe.h"

#include "board/ThreadScheduling.h"
#include "board/TickTimer.h"

#include <QElapsedTimer>

#include <poll.h>

namespace {

// As the board threads' fill tick.
constexpr int kTickMs = 1;

} // namespace

TickProbe::TickProbe()
{
    setObjectName(QStringLiteral("tickprobe"));
}

TickProbe::~TickProbe()
{
    stopping = true;
    wait();
}

void TickProbe::run()
{
    ThreadScheduling::raiseCurrentThread("probe: ");
    TickTimer timer(kTickMs);
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = -1;
    timer.start();
    // Looked at on every tick: the probe ends within one.
    while (!stopping.load()) {
        pollfd tick{timer.descriptor(), POLLIN, 0};
        if (::poll(&tick, 1, -1) != 1 || timer.expired() == 0)
            continue;
        const qint64 nowNs = clock.nsecsElapsed();
        stats.addTick(lastNs < 0 ? -1 : (nowNs - lastNs) / 1000, 0, 0);
        lastNs = nowNs;
    }
}
