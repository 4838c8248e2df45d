/*
 * Loads the TMC reference lists once per process from the "lists" folder under the working
 * directory. It records the folder as a clean absolute path and warns about any missing files. It
 * then loads the event lists and, when a location file is found, keeps the header row that loading
 * it returns. The folder path and the header live in function-local statics that the accessors
 * read.
 */
#include "tmc/page/TMCListLoader.h"

#include "tmc/TMCEvents.h"
#include "tmc/TMCPlaces.h"
#include "tmc/TmcLogging.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

void TMCListLoader::loadOnce()
{
    static bool loaded = false;
    if (loaded)
        return;
    // The flag is set before anything is loaded, so a later call never retries, even after missing
    // files.
    loaded = true;
    const QString dir = QDir::current().filePath(QStringLiteral("lists"));
    // Loading uses the relative path, while the path kept for display and later checks is absolute
    // and cleaned.
    loadedFolder() = QDir::cleanPath(QDir::current().absoluteFilePath(QStringLiteral("lists")));
    const QStringList missing = missingIn(dir);
    if (!missing.isEmpty())
        qCWarning(lcTmc, "no %s in [%s]", qPrintable(missing.join(QStringLiteral(", "))),
                  qPrintable(loadedFolder()));
    TMCEvents::loadLists(dir);
    const QString file = TMCPlaces::locationFile(dir);
    if (!file.isEmpty())
        header() = TMCPlaces::loadLocations(file);
}

const QByteArrayList& TMCListLoader::locationHeader()
{
    return header();
}

QString TMCListLoader::folder()
{
    return loadedFolder();
}

QStringList TMCListLoader::missingFiles()
{
    // Before loadOnce this gives an empty list. After it, the disk is checked again at each call.
    return loadedFolder().isEmpty() ? QStringList() : missingIn(loadedFolder());
}

QStringList TMCListLoader::missingIn(const QString& listsDir)
{
    QStringList missing;
    // The three fixed files are looked up by name. The location file is found through TMCPlaces
    // and reported as LCL*.csv when absent.
    for (const char* name : {"ECL401.csv", "forecast.csv", "suppinfo.csv"}) {
        if (!QFileInfo::exists(QDir(listsDir).filePath(QLatin1String(name))))
            missing.append(QLatin1String(name));
    }
    if (TMCPlaces::locationFile(listsDir).isEmpty())
        missing.append(QStringLiteral("LCL*.csv"));
    return missing;
}

QString& TMCListLoader::loadedFolder()
{
    static QString path;
    return path;
}

QByteArrayList& TMCListLoader::header()
{
    static QByteArrayList row;
    return row;
}
