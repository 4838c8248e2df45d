/*
 * Resolves a relative song path that does not exist against a fallback folder. Any thread may set
 * that folder under a mutex, and without one the application's directory serves.
 */
#include "audio/AudioPath.h"
#include "settings/Mutex.h"
#include "settings/MutexLocker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

Mutex folderLock;

QString& chosenFolder()
{
    static QString folder;
    return folder;
}

} // namespace

QString AudioPath::resolved(const QString& path)
{
    const QFileInfo given(path);
    if (path.isEmpty() || given.isAbsolute() || given.exists())
        return path;
    const QString beside = QDir(fallbackFolder()).filePath(path);
    // If the file is missing beside the folder too, the path comes back as given.
    return QFileInfo::exists(beside) ? beside : path;
}

void AudioPath::setFallbackFolder(const QString& folder)
{
    MutexLocker locker(&folderLock);
    chosenFolder() = folder;
}

QString AudioPath::fallbackFolder()
{
    {
        MutexLocker locker(&folderLock);
        // An empty chosen folder means none was set.
        if (!chosenFolder().isEmpty())
            return chosenFolder();
    }
    return QCoreApplication::applicationDirPath();
}
