#include "settings/LogRing.h"
#include "settings/MutexLocker.h"

#include <QDebug>

#include <cstdarg>
#include <cstdio>

namespace {

thread_local LogRing* attached = nullptr;

void writeOut(QtMsgType type, const char* text)
{
    if (type == QtWarningMsg)
        qWarning("%s", text);
    else
        qDebug("%s", text);
}

} // namespace

LogRing::LogRing(const QByteArray& name) : name(name) {}

void LogRing::attachCurrentThread(LogRing* ring)
{
    attached = ring;
}

void LogRing::debug(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    put(Kind::Debug, format, args);
    va_end(args);
}

void LogRing::warning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    put(Kind::Warning, format, args);
    va_end(args);
}

void LogRing::raw(const char* text)
{
    if (attached) {
        attached->push(Kind::Raw, text, nullptr);
        return;
    }
    std::fputs(text, stderr);
}

void LogRing::put(Kind kind, const char* format, va_list args)
{
    if (attached) {
        va_list copy;
        va_copy(copy, args);
        attached->push(kind, format, &copy);
        va_end(copy);
        return;
    }
    const QString text = QString::vasprintf(format, args);
    if (kind == Kind::Warning)
        qWarning().noquote() << text;
    else
        qDebug().noquote() << text;
}

// The writing thread only: the slot at written is its own until written
// moves past it.
bool LogRing::push(Kind kind, const char* format, va_list* args)
{
    const quint32 at = written.load(std::memory_order_relaxed);
    if (at - taken.load(std::memory_order_acquire) >= quint32(kLines)) {
        droppedLines.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    Line& line = lines[at % kLines];
    line.kind = kind;
    if (args)
        std::vsnprintf(line.text.data(), line.text.size(), format, *args);
    else
        std::snprintf(line.text.data(), line.text.size(), "%s", format);
    written.store(at + 1, std::memory_order_release);
    return true;
}

bool LogRing::take(Line* line)
{
    MutexLocker locker(&takerLock);
    const quint32 at = taken.load(std::memory_order_relaxed);
    if (at == written.load(std::memory_order_acquire))
        return false;
    *line = lines[at % kLines];
    taken.store(at + 1, std::memory_order_release);
    return true;
}

int LogRing::drain()
{
    int count = 0;
    Line line;
    // Written out without the taker's lock: a write that blocks holds up
    // only this taker.
    while (take(&line)) {
        ++count;
        if (line.kind == Kind::Raw)
            std::fputs(line.text.data(), stderr);
        else
            writeOut(line.kind == Kind::Warning ? QtWarningMsg : QtDebugMsg, line.text.data());
    }
    quint64 lost = 0;
    {
        MutexLocker locker(&takerLock);
        const quint64 now = droppedLines.load(std::memory_order_relaxed);
        lost = now - droppedReported;
        droppedReported = now;
    }
    if (lost > 0)
        qDebug("%s: %llu log lines dropped", name.constData(),
               static_cast<unsigned long long>(lost));
    return count;
}
