/*
 * Each new path gets a detached thread that checks whether the file exists and posts the answer
 * back to the application's thread. There, take records the answer and emits answered. The waiting
 * set keeps a path from being asked again while its answer is still out.
 */
#include "main/RecentCheck.h"

#include "settings/ThreadName.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <thread>

RecentCheck::RecentCheck(QObject* parent) : QObject(parent) {}

void RecentCheck::ask(const QStringList& paths)
{
    // The guarded pointer lets an answer that arrives late see that the checker is gone, and drop
    // it.
    const QPointer<RecentCheck> check(this);
    for (const QString& path : paths) {
        if (path.isEmpty() || waiting.contains(path))
            continue;
        waiting.insert(path);
        // Detached: a thread left in a file that never answers ends with
        // the process, and its answer then finds nobody.
        std::thread([check, path] {
            nameThisThread("file wait");
            const bool exists = QFileInfo::exists(path);
            QMetaObject::invokeMethod(
                qApp,
                [check, path, exists] {
                    if (check)
                        check->take(path, exists);
                },
                Qt::QueuedConnection);
        }).detach();
    }
}

void RecentCheck::take(const QString& path, bool exists)
{
    waiting.remove(path);
    answers.insert(path, exists);
    emit answered(path);
}
