#pragma once

#include "settings/StoreData.h"

#include <QByteArrayView>
#include <QString>

#include <functional>

class QSettings;

// A checked write of an ini file. The keys are written into a new file
// beside it, in the text QSettings writes: by IniText or, for kinds of values
// it leaves to QSettings, by a QSettings object of its own (so a write never
// goes through an object that others read meanwhile, nor inherits the error
// state of an earlier write). The new file is read back, and only a complete
// one is renamed over the old file. A write the disk did not take leaves the
// old file as it was.
class IniWrite
{
public:
    // Runs right after the new file is written, before it is checked, with
    // its name: tests stand in for a full disk by cutting it short. Each
    // writer holds its own (see Settings::TestSeam, CheckedIni::TestSeam).
    using AfterWrite = std::function<void(const QString& fileName)>;

    // Empty when fileName now holds exactly the keys given, else why not
    // ("cannot be written", "incomplete on disk", "cannot be replaced").
    // Expects no other write of the same file at the same time.
    static QString write(const QString& fileName, const StoreData::Groups& groups,
                         const AfterWrite& afterWrite = {});
    // Lets settings forget its changes without touching its file: QSettings
    // writes what it holds at its end, unchecked, and on a full disk may
    // leave a file cut short in place of the old one.
    static void dropPending(QSettings& settings);
    // The keys and values a QSettings object holds, for write().
    static StoreData::Groups keysOf(const QSettings& settings);

private:
    static QString writeStaged(const QString& staged, const StoreData::Groups& groups,
                               qsizetype keyCount, const AfterWrite& afterWrite);
    // The text of the file made here (see IniText); other kinds of values
    // through a QSettings object.
    static bool writeText(const QString& staged, const StoreData::Groups& groups);
    static bool writeThroughQSettings(const QString& staged, const StoreData::Groups& groups);
    static bool isComplete(const QString& fileName, qsizetype keyCount);
    // The "name=value" lines of whole lines.
    static qsizetype keyLinesIn(QByteArrayView lines);
    static constexpr qsizetype kCheckBlockBytes = 64 * 1024;
};
