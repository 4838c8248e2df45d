#include "board/RdsFileFeed.h"
#include "settings/LogRing.h"
#include "settings/MutexLocker.h"

#include "board/BoardLogging.h"

#include <fcntl.h>
#include <unistd.h>

RdsFileFeed::RdsFileFeed(std::function<void()> wake, Opener open)
    : wake(std::move(wake)), opener(open ? std::move(open) : Opener(&openWithoutWaiting))
{
}

// Its reader leaves at once instead of at its next look.
RdsFileFeed::~RdsFileFeed()
{
    if (wake)
        wake();
}

void RdsFileFeed::restart(const QStringList& next)
{
    {
        MutexLocker locker(&mutex);
        files = next;
        ++generation;
        head = 0;
        count = 0;
    }
    if (wake)
        wake();
}

bool RdsFileFeed::take(RdsGroupLine* line)
{
    bool low = false;
    bool taken = false;
    {
        MutexLocker locker(&mutex);
        if (count > 0) {
            *line = queue[head];
            head = (head + 1) % kReadAhead;
            --count;
            taken = true;
        }
        low = !files.isEmpty() && count < kReadAhead / 2;
    }
    if (low && wake)
        wake();
    return taken && line->found();
}

qint64 RdsFileFeed::readAhead(qint64 nowMs)
{
    int room = 0;
    quint64 current = 0;
    QStringList list;
    {
        MutexLocker locker(&mutex);
        current = generation;
        room = kReadAhead - count;
        list = files;
    }
    if (current != readGeneration)
        startOver(list, current);
    if (readFiles.isEmpty())
        return kNoCall;
    if (retryAt != kNoCall) {
        if (nowMs < retryAt)
            return retryAt;
        retryAt = kNoCall;
        failuresInRow = 0;
    }
    for (; room > 0; --room) {
        const RdsGroupLine line = nextLine();
        if (failuresInRow >= readFiles.size()) {
            // Nothing to give until a file opens: the encoder's rates fill
            // in, as they would for each failed open.
            retryAt = nowMs + kRetryMs;
            return retryAt;
        }
        if (!push(line, current))
            return nowMs; // the files changed while reading: at once again
    }
    return kNoCall;
}

QString RdsFileFeed::fileInHand() const
{
    MutexLocker locker(&mutex);
    return handFile;
}

bool RdsFileFeed::hasFiles() const
{
    MutexLocker locker(&mutex);
    return !files.isEmpty();
}

void RdsFileFeed::startOver(const QStringList& list, quint64 next)
{
    readGeneration = next;
    readFiles = list;
    textFileName.clear();
    if (textFile.isOpen())
        textFile.close();
    failuresInRow = 0;
    failing.clear();
    retryAt = kNoCall;
}

bool RdsFileFeed::push(const RdsGroupLine& line, quint64 readFrom)
{
    MutexLocker locker(&mutex);
    if (generation != readFrom)
        return false;
    if (count < kReadAhead) {
        queue[(head + count) % kReadAhead] = line;
        ++count;
    }
    return true;
}

// What one call of the encoder gets from the files: the next group within
// kMaxLinesPerGroup lines, or nothing at the end of a file.
RdsGroupLine RdsFileFeed::nextLine()
{
    if (!textFile.isOpen() || textFile.atEnd())
        openTextFile();
    if (!textFile.isOpen() || textFile.atEnd())
        return {};
    for (int i = 0; i < kMaxLinesPerGroup && !textFile.atEnd(); ++i) {
        const RdsGroupLine line = RdsGroupLine::parse(textFile.readLine());
        if (line.found())
            return line;
    }
    return {};
}

void RdsFileFeed::openTextFile()
{
    if (readFiles.size() > 1) {
        textFile.close();
        const int current = int(readFiles.indexOf(textFileName));
        const int next = current < 0 || current + 1 >= readFiles.size() ? 0 : current + 1;
        textFileName = readFiles[next];
    } else {
        // One file plays in a loop, as a list of several files cycles.
        if (textFile.isOpen() && textFile.atEnd())
            textFile.close();
        textFileName = readFiles[0];
    }
    if (textFile.isOpen())
        return;
    {
        MutexLocker locker(&mutex);
        handFile = textFileName;
    }
    if (openTextFileWithoutWaiting()) {
        failuresInRow = 0;
        failing.remove(textFileName);
        return;
    }
    ++failuresInRow;
    if (!failing.contains(textFileName)) {
        failing.insert(textFileName);
        LogRing::warning(lcBoard(), "enc: open failed [%s]", qPrintable(textFileName));
    }
}

// A plain open of a named pipe waits for a writer: opened without waiting,
// such a pipe reads as at its end at once. (A regular file reads the same
// either way.)
int RdsFileFeed::openWithoutWaiting(const QByteArray& path)
{
    return ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
}

bool RdsFileFeed::openTextFileWithoutWaiting()
{
    const int fd = opener(QFile::encodeName(textFileName));
    if (fd < 0)
        return false;
    if (textFile.open(fd, QIODevice::ReadOnly | QIODevice::Text, QFileDevice::AutoCloseHandle))
        return true;
    ::close(fd);
    return false;
}
