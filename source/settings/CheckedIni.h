#pragma once

#include "settings/IniWrite.h"

#include <QSettings>

#include <functional>

// An ini file (the application's own) whose every write is checked on disk
// like the project's: a write the disk did not take keeps the previous file
// and its changes, and is told to the failure handler.
class CheckedIni : public QSettings
{
public:
    explicit CheckedIni(const QString& fileName, QObject* parent = nullptr);
    // Writes what is pending and checks it; a failure is logged.
    ~CheckedIni() override;

    // Writes pending changes now; true when the file holds every key.
    bool writeNow();
    // Why the last write failed; empty after a complete one.
    QString writeError() const { return lastWriteError; }
    // Called with the reason after every failed write (not at the end).
    void setFailureHandler(std::function<void(const QString& reason)> handler);

    // The only way tests reach the file's inside.
    class TestSeam;

protected:
    // QSettings writes a moment after a change; that write is checked.
    bool event(QEvent* event) override;

private:
    // A disk that did not take a write is tried again after a pause, not
    // at once in a loop.
    static constexpr int kRetryDelayMs = 2000;

    bool write(bool retry);
    void scheduleRetry();

    QString lastWriteError;
    bool retryScheduled = false;
    // A change was made since the last failure was told.
    bool untoldChange = false;
    // Changes not yet in the file.
    bool pendingChange = false;
    std::function<void(const QString&)> onFailure;
    // See TestSeam::setAfterWrite().
    IniWrite::AfterWrite afterWrite;
};

class CheckedIni::TestSeam
{
public:
    // Runs right after each write of the new file, before it is checked and
    // put in place, with its name: tests stand in for a full disk by cutting
    // it short. Empty: nothing.
    static void setAfterWrite(CheckedIni& ini, IniWrite::AfterWrite hook)
    {
        ini.afterWrite = std::move(hook);
    }
};
