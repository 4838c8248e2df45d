#include "settings/IniWrite.h"

#include "settings/IniText.h"
#include "settings/Mutex.h"
#include "settings/MutexLocker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a new file without a previous one gets: the working copy and the
// application's ini hold nothing for other users to read.
constexpr mode_t kPrivateMode = 0600;

// The name the write replaces: the ini and the working copy are the
// program's own files, so a link in place of one is replaced by the new
// file and the file it led to, which nobody named to the program, is left
// as it is.
QString targetOf(const QString& fileName)
{
    return QFileInfo(fileName).absoluteFilePath();
}

// Beside the target, so that the rename stays within one file system.
QString stagedNameOf(const QString& target)
{
    const QFileInfo info(target);
    return info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".new"));
}

struct FileId
{
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    bool exists = false;
};

// The entry itself, a link not followed.
FileId idOf(const QString& fileName)
{
    struct stat status = {};
    if (::lstat(QFile::encodeName(fileName).constData(), &status) != 0)
        return {};
    return {status.st_dev, status.st_ino, status.st_mode, true};
}

} // namespace

void IniWrite::dropPending(QSettings& settings)
{
    const QByteArray file = QFile::encodeName(targetOf(settings.fileName()));
    if (::access(file.constData(), F_OK) != 0) {
        // Nothing to keep: the file is not made at all.
        settings.clear();
        settings.sync();
        ::unlink(file.constData());
        return;
    }
    // A second link costs no space, so even a full disk takes it; the old
    // content goes back in place after QSettings has written.
    const QByteArray kept = file + ".keep";
    ::unlink(kept.constData());
    if (::link(file.constData(), kept.constData()) != 0)
        return;
    settings.sync();
    ::rename(kept.constData(), file.constData());
}

StoreData::Groups IniWrite::keysOf(const QSettings& settings)
{
    StoreData data;
    for (const QString& key : settings.allKeys())
        data.set(key, settings.value(key));
    return data.groups();
}

QString IniWrite::write(const QString& fileName, const StoreData::Groups& groups,
                        const AfterWrite& afterWrite)
{
    const QString target = targetOf(fileName);
    const QString staged = stagedNameOf(target);
    qsizetype keyCount = 0;
    for (const StoreData::Group& group : groups)
        keyCount += group.size();

    QString error = writeStaged(staged, groups, keyCount, afterWrite);
    const FileId previous = idOf(target);
    const FileId written = idOf(staged);
    if (error.isEmpty()) {
        // A link's own mode bits mean nothing.
        const mode_t mode =
            previous.exists && !S_ISLNK(previous.mode) ? (previous.mode & 07777) : kPrivateMode;
        ::chmod(QFile::encodeName(staged).constData(), mode);
        if (::rename(QFile::encodeName(staged).constData(),
                     QFile::encodeName(target).constData()) != 0)
            error = QStringLiteral("cannot be replaced");
    }
    if (!error.isEmpty()) {
        ::unlink(QFile::encodeName(staged).constData());
        return error;
    }
    // Judged by what is in place now: the file just written, nothing else.
    const FileId now = idOf(target);
    if (!now.exists || now.inode != written.inode || now.device != written.device)
        return QStringLiteral("cannot be replaced");
    return {};
}

QString IniWrite::writeStaged(const QString& staged, const StoreData::Groups& groups,
                              qsizetype keyCount, const AfterWrite& afterWrite)
{
    ::unlink(QFile::encodeName(staged).constData());
    bool written = true;
    if (keyCount == 0) {
        // QSettings writes no file for no keys.
        QFile empty(staged);
        written = empty.open(QIODevice::WriteOnly) && empty.flush();
    } else if (IniText::canWrite(groups)) {
        written = writeText(staged, groups);
    } else {
        written = writeThroughQSettings(staged, groups);
    }
    if (!written)
        return QStringLiteral("cannot be written");
    if (afterWrite)
        afterWrite(staged);
    if (!isComplete(staged, keyCount))
        return QStringLiteral("incomplete on disk");
    return {};
}

bool IniWrite::writeText(const QString& staged, const StoreData::Groups& groups)
{
    QFile out(staged);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    bool first = true;
    for (auto group = groups.cbegin(); group != groups.cend(); ++group) {
        const QByteArray text = IniText::groupText(group.key(), *group, first);
        if (out.write(text) != text.size())
            return false;
        first = false;
    }
    if (!out.flush())
        return false;
    out.close();
    return out.error() == QFileDevice::NoError;
}

bool IniWrite::writeThroughQSettings(const QString& staged, const StoreData::Groups& groups)
{
    QSettings out(staged, QSettings::IniFormat);
    // A QSettings of a name used before may still hold what it read then.
    out.clear();
    for (auto group = groups.cbegin(); group != groups.cend(); ++group)
        for (auto it = group->cbegin(); it != group->cend(); ++it)
            out.setValue(StoreData::keyOf(group.key(), it.key()), it.value());
    out.sync();
    return out.status() == QSettings::NoError;
}

bool IniWrite::isComplete(const QString& fileName, qsizetype keyCount)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read in blocks, not whole: a large project's text held twice more
    // (written, then read back) would stay in the writer thread's memory.
    QByteArray pending;
    QByteArray block(kCheckBlockBytes, Qt::Uninitialized);
    qsizetype keyLines = 0;
    bool empty = true;
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0 || file.error() != QFileDevice::NoError)
            return false;
        if (got == 0)
            break;
        empty = false;
        pending.append(block.constData(), got);
        const qsizetype lastEnd = pending.lastIndexOf('\n');
        if (lastEnd < 0)
            continue;
        keyLines += keyLinesIn(QByteArrayView(pending).first(lastEnd + 1));
        pending.remove(0, lastEnd + 1);
    }
    if (empty)
        return keyCount == 0;
    // Every line ends with a line feed; a file cut short lacks lines or its
    // last line end.
    return pending.isEmpty() && keyLines == keyCount;
}

// Every key is one line "name=value" below its group's line.
qsizetype IniWrite::keyLinesIn(QByteArrayView lines)
{
    qsizetype keyLines = 0;
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        const QByteArrayView line = lines.sliced(start, end - start).trimmed();
        if (!line.isEmpty() && !line.startsWith('[') && !line.startsWith(';') && line.contains('='))
            ++keyLines;
        start = end + 1;
    }
    return keyLines;
}
