#include "settings/LogRing.h"
#include "settings/MutexLocker.h"

#include <QDebug>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

thread_local LogRing* attached = nullptr;

// Standard error, shared by raw text and log lines. Its lock is held while
// either is written, so that no line slips in between raw text and the line
// end written before the next line. A board thread never takes it: its raw
// text goes into its ring. Never destroyed, as threads may log until the
// process ends.
struct StandardError
{
    Mutex lock;
    // Raw text was written last and did not end its line.
    bool rawTextOpen GUARDED_BY(lock) = false;
    QtMessageHandler lineHandler GUARDED_BY(lock) = nullptr;
};

StandardError& standardError()
{
    static auto* shared = new StandardError;
    return *shared;
}

void writeRaw(const char* text)
{
    StandardError& out = standardError();
    MutexLocker locker(&out.lock);
    std::fputs(text, stderr);
    const size_t length = std::strlen(text);
    if (length > 0)
        out.rawTextOpen = text[length - 1] != '\n';
}

void lineAfterRawText(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    StandardError& out = standardError();
    MutexLocker locker(&out.lock);
    if (out.rawTextOpen) {
        std::fputc('\n', stderr);
        out.rawTextOpen = false;
    }
    if (out.lineHandler) {
        out.lineHandler(type, context, message);
        return;
    }
    std::fprintf(stderr, "%s\n", qUtf8Printable(qFormatLogMessage(type, context, message)));
}

QDebug lineOf(const QLoggingCategory& category, QtMsgType type)
{
    const QMessageLogger logger(nullptr, 0, nullptr, category.categoryName());
    switch (type) {
    case QtWarningMsg:
        return logger.warning().noquote();
    case QtInfoMsg:
        return logger.info().noquote();
    default:
        return logger.debug().noquote();
    }
}

} // namespace

LogRing::LogRing(const QByteArray& name, const QLoggingCategory& category, int capacity)
    : name(name), category(category), capacity(quint32(capacity)),
      lines(std::make_unique<Line[]>(size_t(capacity)))
{
    Q_ASSERT(capacity > 0 && (capacity & (capacity - 1)) == 0);
}

void LogRing::attachCurrentThread(LogRing* ring)
{
    attached = ring;
}

void LogRing::debug(const QLoggingCategory& category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    put(category, QtDebugMsg, format, args);
    va_end(args);
}

void LogRing::info(const QLoggingCategory& category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    put(category, QtInfoMsg, format, args);
    va_end(args);
}

void LogRing::warning(const QLoggingCategory& category, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    put(category, QtWarningMsg, format, args);
    va_end(args);
}

void LogRing::raw(const char* text)
{
    if (attached) {
        attached->push(nullptr, QtDebugMsg, text, nullptr);
        return;
    }
    writeRaw(text);
}

void LogRing::startLinesAfterRawText()
{
    StandardError& out = standardError();
    MutexLocker locker(&out.lock);
    if (out.lineHandler)
        return;
    out.lineHandler = qInstallMessageHandler(&lineAfterRawText);
}

void LogRing::put(const QLoggingCategory& category, QtMsgType type, const char* format,
                  va_list args)
{
    // Asked without a lock: a line switched off costs a board thread nothing.
    if (!category.isEnabled(type))
        return;
    if (attached) {
        va_list copy;
        va_copy(copy, args);
        attached->push(&category, type, format, &copy);
        va_end(copy);
        return;
    }
    lineOf(category, type) << QString::vasprintf(format, args);
}

// The writing thread only: the slot at written is its own until written
// moves past it.
bool LogRing::push(const QLoggingCategory* category, QtMsgType type, const char* format,
                   va_list* args)
{
    const quint32 at = written.load(std::memory_order_relaxed);
    if (at - taken.load() >= capacity) {
        droppedLines.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
    Line& line = lines[at % capacity];
    line.category = category;
    line.type = type;
    if (args)
        std::vsnprintf(line.text.data(), line.text.size(), format, *args);
    else
        std::snprintf(line.text.data(), line.text.size(), "%s", format);
    written.store(at + 1);
    // Read after the line is in: a drain that took every line before this
    // one may have found the ring empty already and gone to sleep.
    if (taken.load() == at)
        wakeWriter();
    return true;
}

void LogRing::wakeWriter() const
{
    const int fd = wakeFd.load();
    if (fd < 0)
        return;
    const quint64 one = 1;
    // Fails only when the counter is full, and then the writer wakes anyway.
    [[maybe_unused]] const ssize_t done = ::write(fd, &one, sizeof one);
}

void LogRing::close()
{
    closed.store(true, std::memory_order_release);
    // The writer lets go of the ring at its next pass.
    wakeWriter();
}

bool LogRing::take(Line* line)
{
    const quint32 at = taken.load(std::memory_order_relaxed);
    if (at == written.load())
        return false;
    *line = lines[at % capacity];
    taken.store(at + 1);
    return true;
}

int LogRing::drain()
{
    int count = 0;
    Line line;
    // Held while the lines are written out: two drains that took turns line
    // by line wrote them out of order. The writing thread never takes it.
    MutexLocker locker(&drainLock);
    while (take(&line)) {
        ++count;
        if (line.category)
            lineOf(*line.category, line.type) << line.text.data();
        else
            writeRaw(line.text.data());
    }
    const quint64 now = droppedLines.load(std::memory_order_relaxed);
    const quint64 lost = now - droppedReported;
    droppedReported = now;
    if (lost > 0)
        qCWarning(category, "%s: %llu log lines dropped", name.constData(),
                  static_cast<unsigned long long>(lost));
    return count;
}
