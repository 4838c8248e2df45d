#include "settings/CheckedIni.h"

#include "settings/IniWrite.h"
#include "settings/SettingsLogging.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEvent>
#include <QTimer>

CheckedIni::CheckedIni(const QString& fileName, QObject* parent)
    : QSettings(fileName, QSettings::IniFormat, parent)
{
}

CheckedIni::~CheckedIni()
{
    // Nothing is left pending for QSettings' own unchecked write at its end:
    // a change whose write request has not been delivered yet is written
    // here, checked, and a failure logged.
    onFailure = nullptr;
    QCoreApplication::sendPostedEvents(this, QEvent::UpdateRequest);
    if (pendingChange && !write(false))
        IniWrite::dropPending(*this);
}

bool CheckedIni::event(QEvent* event)
{
    if (event->type() != QEvent::UpdateRequest)
        return QSettings::event(event);
    untoldChange = true;
    pendingChange = true;
    if (lastWriteError.isEmpty())
        write(true);
    else
        scheduleRetry();
    return true;
}

bool CheckedIni::writeNow()
{
    return write(true);
}

void CheckedIni::setFailureHandler(std::function<void(const QString&)> handler)
{
    onFailure = std::move(handler);
}

void CheckedIni::scheduleRetry()
{
    if (retryScheduled)
        return;
    retryScheduled = true;
    QTimer::singleShot(kRetryDelayMs, this, [this] {
        retryScheduled = false;
        write(true);
    });
}

bool CheckedIni::write(bool retry)
{
    lastWriteError = IniWrite::write(fileName(), IniWrite::keysOf(*this), afterWrite);
    if (lastWriteError.isEmpty()) {
        untoldChange = false;
        pendingChange = false;
        // The file holds what this object holds: QSettings takes it in and
        // has nothing left to write of its own at its end.
        QSettings::sync();
        return true;
    }
    // A failure is told for every change it keeps off the disk, not only
    // for the first; a retry of the same changes is not told again.
    if (untoldChange || !retry) {
        qCWarning(lcSettings, "ini %s not written: %s; the previous file is kept",
                  qPrintable(fileName()), qPrintable(lastWriteError));
        if (retry && onFailure)
            onFailure(lastWriteError);
        untoldChange = false;
    }
    // Until the file holds every change.
    if (retry)
        scheduleRetry();
    return false;
}
