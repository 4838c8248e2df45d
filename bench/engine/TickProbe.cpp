#include "TickProbe.h"

#include "board/ThreadScheduling.h"
#include "board/TickTimer.h"

#include <QElapsedTimer>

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
    quit();
    wait();
}

void TickProbe::run()
{
    ThreadScheduling::raiseCurrentThread("probe: ");
    TickTimer timer(kTickMs);
    QElapsedTimer clock;
    clock.start();
    qint64 lastNs = -1;
    QObject::connect(&timer, &TickTimer::timeout, [&] {
        const qint64 nowNs = clock.nsecsElapsed();
        stats.addTick(lastNs < 0 ? -1 : (nowNs - lastNs) / 1000, 0, 0);
        lastNs = nowNs;
    });
    timer.start();
    exec();
}
