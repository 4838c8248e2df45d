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
    files = next;
    ++generation;
    named.store(!files.isEmpty(), std::memory_order_release);
    restartOwed = true;
    passOnRestart();
    if (wake)
        wake();
}

void RdsFileFeed::passOnRestart()
{
    if (restartOwed && restarts.put(Restart{files, generation}))
        restartOwed = false;
}

bool RdsFileFeed::take(RdsGroupLine* line)
{
    passOnRestart();
    bool taken = false;
    // What was read for an earlier list is passed over.
    while (ReadLine* oldest = lines.front()) {
        taken = oldest->generation == generation;
        if (taken)
            *line = oldest->line;
        lines.drop();
        if (taken)
            break;
    }
    if (!files.isEmpty() && lines.count() < kReadAhead / 2 && wake)
        wake();
    return taken && line->found();
}

qint64 RdsFileFeed::readAhead(qint64 nowMs)
{
    takeRestarts();
    if (readFiles.isEmpty())
        return kNoCall;
    if (retryAt != kNoCall) {
        if (nowMs < retryAt)
            return retryAt;
        retryAt = kNoCall;
        failuresInRow = 0;
    }
    for (int room = kReadAhead - lines.count(); room > 0; --room) {
        const RdsGroupLine line = nextLine();
        if (failuresInRow >= readFiles.size()) {
            // Nothing to give until a file opens: the encoder's rates fill
            // in, as they would for each failed open.
            retryAt = nowMs + kRetryMs;
            return retryAt;
        }
        if (restarts.count() != 0)
            return nowMs; // the files changed while reading: at once again
        lines.put(ReadLine{line, readGeneration});
    }
    return kNoCall;
}

// The newest restart; the ones before it never get read.
void RdsFileFeed::takeRestarts()
{
    while (Restart* next = restarts.front()) {
        // Moved out: the slot holds nothing when the board thread writes
        // it again.
        Restart restart = std::move(*next);
        restarts.drop();
        startOver(std::move(restart.files), restart.generation);
    }
}

QString RdsFileFeed::fileInHand() const
{
    MutexLocker locker(&handLock);
    return handFile;
}

void RdsFileFeed::startOver(QStringList list, quint32 next)
{
    readGeneration = next;
    readFiles = std::move(list);
    textFileName.clear();
    if (textFile.isOpen())
        textFile.close();
    failuresInRow = 0;
    failing.clear();
    retryAt = kNoCall;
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
        MutexLocker locker(&handLock);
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
