#include "main/ProjectFiles.h"

#include "main/MainLogging.h"
#include "remote/FileWait.h"
#include "settings/ProjectFileCheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <climits>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kIniSuffix = QStringLiteral(".ini");
const QString kProjectSuffix = QStringLiteral(".fm");
const QString kBackupSuffix = QStringLiteral(".fbk");

// The working copy is the program's own, like the ini beside it; the
// projects saved from it are the user's files like any other.
constexpr QFileDevice::Permissions kPrivate = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr qint64 kCopyChunk = 64 * 1024;
// As many links as the system itself follows before it gives up (ELOOP).
constexpr int kMaxLinks = 40;

QString withSuffix(const QString& path, const QString& suffix, const QString& replacement)
{
    if (QFileInfo(path).fileName().endsWith(suffix))
        return path.chopped(suffix.size()) + replacement;
    return path + replacement;
}

QString cleanAbsolute(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The name a path finally leads to once every link at its end is followed,
// also when the last one points at nothing yet.
QString finalName(const QString& path)
{
    QString name = cleanAbsolute(path);
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat entry = {};
        if (::lstat(QFile::encodeName(name).constData(), &entry) != 0 || !S_ISLNK(entry.st_mode))
            break;
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(QFile::encodeName(name).constData(), target.data(), size_t(target.size()));
        if (length <= 0 || length >= target.size())
            break;
        target.truncate(length);
        name = QDir::cleanPath(
            QDir(QFileInfo(name).absolutePath()).absoluteFilePath(QFile::decodeName(target)));
    }
    return name;
}

// What a path names on disk: an existing file by device and inode, whatever
// link, bind mount or ".." reaches it; a name not taken yet by its folder's
// device and inode and the name. Without even the folder, the cleaned path.
struct FileIdentity
{
    bool onDisk = false;
    dev_t device = 0;
    ino_t inode = 0;
    QString name;

    static FileIdentity of(const QString& path)
    {
        const QString final = finalName(path);
        FileIdentity identity;
        struct stat found = {};
        if (::stat(QFile::encodeName(final).constData(), &found) == 0) {
            identity.onDisk = true;
        } else if (::stat(QFile::encodeName(QFileInfo(final).absolutePath()).constData(), &found) ==
                   0) {
            identity.onDisk = true;
            identity.name = QFileInfo(final).fileName();
        } else {
            identity.name = final;
            return identity;
        }
        identity.device = found.st_dev;
        identity.inode = found.st_ino;
        return identity;
    }

    bool operator==(const FileIdentity&) const = default;
};

QString translated(const char* text)
{
    return QCoreApplication::translate("FMManager", text);
}

QString reasonFor(ProjectFileCheck::Verdict verdict)
{
    using Verdict = ProjectFileCheck::Verdict;
    switch (verdict) {
    case Verdict::Project:
        return QString();
    case Verdict::Missing:
        return translated(QT_TRANSLATE_NOOP("FMManager", "Datei nicht gefunden"));
    case Verdict::Folder:
        return translated(QT_TRANSLATE_NOOP("FMManager", "Das ist ein Ordner, keine Datei"));
    case Verdict::NotRegularFile:
        return translated(
            QT_TRANSLATE_NOOP("FMManager", "Keine gewöhnliche Datei (FIFO oder Gerät)"));
    case Verdict::Unreadable:
        return translated(QT_TRANSLATE_NOOP("FMManager", "Datei kann nicht geladen werden"));
    case Verdict::NotText:
    case Verdict::NotProject:
    case Verdict::StoredObject:
        break;
    }
    return translated(QT_TRANSLATE_NOOP("FMManager", "Keine FM-Einstellung (Projektdatei)"));
}

// The mode a saved file gets: an existing file keeps the bits its owner
// chose; a new one is left with the mode it was created with, that of the
// user's other new files.
std::optional<QFileDevice::Permissions> permissionsFor(const QString& target)
{
    const QFileInfo existing(target);
    if (existing.isFile())
        return existing.permissions();
    return std::nullopt;
}

// Writes source's content into a new file that replaces target only on
// commit(); target stays untouched until then.
bool stageCopy(const QString& source, QSaveFile& staged,
               std::optional<QFileDevice::Permissions> permissions)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly) || !staged.open(QIODevice::WriteOnly))
        return false;
    if (permissions && !staged.setPermissions(*permissions))
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kCopyChunk);
        if (chunk.isEmpty() || staged.write(chunk) != chunk.size())
            return false;
    }
    return in.error() == QFileDevice::NoError;
}

// The file becomes its backup, replacing an older one.
void rotate(const QString& path, const QString& backup)
{
    if (!QFile::exists(path))
        return;
    QFile::remove(backup);
    QFile::rename(path, backup);
}

// The content of a regular file, read without blocking on a FIFO or a
// device a link may lead to; nullopt for anything else.
std::optional<QByteArray> regularContent(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat status = {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    const QByteArray content = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return content;
}

// A new file beside path that replaces whatever entry path is (a link
// included, which a QSaveFile would follow) in one rename.
bool replaceEntry(const QString& path, const QByteArray& content)
{
    const QFileInfo info(path);
    const QString staged =
        info.dir().filePath(QLatin1Char('.') + info.fileName() + QStringLiteral(".own"));
    const QByteArray stagedName = QFile::encodeName(staged);
    ::unlink(stagedName.constData());
    QFile out(staged);
    const bool written = out.open(QIODevice::WriteOnly) && out.setPermissions(kPrivate) &&
                         out.write(content) == content.size() && out.flush();
    out.close();
    if (!written || out.error() != QFileDevice::NoError ||
        ::rename(stagedName.constData(), QFile::encodeName(path).constData()) != 0) {
        ::unlink(stagedName.constData());
        return false;
    }
    return true;
}

bool replaceLink(const QString& path)
{
    const QString leadsTo = finalName(path);
    const std::optional<QByteArray> content = regularContent(path);
    if (!content) {
        const bool removed = ::unlink(QFile::encodeName(path).constData()) == 0;
        qCWarning(lcMain, "[%s] was a link to [%s], which is no regular file: %s", qPrintable(path),
                  qPrintable(leadsTo), removed ? "link removed" : "cannot be removed");
        return removed;
    }
    const bool replaced = replaceEntry(path, *content);
    qCWarning(lcMain, "[%s] was a link to [%s]: %s", qPrintable(path), qPrintable(leadsTo),
              replaced ? "replaced by a copy, the file it led to is left as it is"
                       : "cannot be replaced");
    return replaced;
}

// A file of several names: making it private, or writing it in place,
// would change what the other names show.
bool replaceHardLink(const QString& path)
{
    const std::optional<QByteArray> content = regularContent(path);
    const bool replaced = content && replaceEntry(path, *content);
    qCWarning(lcMain, "[%s] shared its file with another name: %s", qPrintable(path),
              replaced ? "replaced by a copy, the other names are left as they are"
                       : "cannot be replaced");
    return replaced;
}

// A FIFO would hold whoever opens it until a writer comes, and a device
// is nobody's project: it is taken as no file at all, as a link to one is.
bool removeNode(const QString& path)
{
    const bool removed = ::unlink(QFile::encodeName(path).constData()) == 0;
    qCWarning(lcMain, "[%s] was no regular file (a FIFO or a device): %s", qPrintable(path),
              removed ? "removed" : "cannot be removed");
    return removed;
}

} // namespace

bool ProjectFiles::ownFileInPlace(const QString& path)
{
    struct stat entry = {};
    if (::lstat(QFile::encodeName(path).constData(), &entry) != 0)
        return true;
    if (S_ISLNK(entry.st_mode))
        return replaceLink(path);
    if (S_ISREG(entry.st_mode) && entry.st_nlink > 1)
        return replaceHardLink(path);
    if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode))
        return removeNode(path);
    return true;
}

void ProjectFiles::ownFilesInPlace(const QString& iniPath)
{
    const QString workingCopy = workingCopyPath(iniPath);
    for (const QString& path : {iniPath, workingCopy, backupPath(workingCopy)})
        ownFileInPlace(path);
}

QString ProjectFiles::workingCopyPath(const QString& iniPath)
{
    return withSuffix(iniPath, kIniSuffix, kProjectSuffix);
}

QString ProjectFiles::backupPath(const QString& projectPath)
{
    return withSuffix(projectPath, kProjectSuffix, kBackupSuffix);
}

bool ProjectFiles::samePath(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty();
    return FileIdentity::of(a) == FileIdentity::of(b);
}

QString ProjectFiles::loadOntoWorkingCopy(const QString& chosen, const QString& workingCopy)
{
    if (samePath(chosen, workingCopy))
        return QString();
    // Copied before the rotation, so the backup itself can be chosen.
    QByteArray content;
    const QString refusal = readChosen(chosen, content);
    if (!refusal.isEmpty())
        return refusal;
    return putOntoWorkingCopy(content, workingCopy);
}

// Read and checked once, and the bytes checked are the bytes copied: the
// file may change while it is being looked at.
QString ProjectFiles::readChosen(const QString& chosen, QByteArray& content)
{
    const ProjectFileCheck::Result check = ProjectFileCheck::read(chosen, content);
    if (check.verdict == ProjectFileCheck::Verdict::Project)
        return QString();
    qCInfo(lcMain, "refused [%s]: %s, line %d", qPrintable(chosen),
           ProjectFileCheck::describe(check.verdict), check.line);
    // The line that decided it: a project with one group the program does
    // not know is found at once.
    if (check.line > 0)
        return translated(QT_TRANSLATE_NOOP("FMManager", "%1, Zeile %2"))
            .arg(reasonFor(check.verdict))
            .arg(check.line);
    return reasonFor(check.verdict);
}

QString ProjectFiles::putOntoWorkingCopy(const QByteArray& content, const QString& workingCopy)
{
    // A QSaveFile writes the file a link leads to, and the rotation would
    // move the link itself to the backup.
    if (!ownFileInPlace(workingCopy) || !ownFileInPlace(backupPath(workingCopy)))
        return translated(QT_TRANSLATE_NOOP("FMManager", "Datei kann nicht geladen werden"));
    QSaveFile staged(workingCopy);
    if (!staged.open(QIODevice::WriteOnly) || !staged.setPermissions(kPrivate) ||
        staged.write(content) != content.size())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Datei kann nicht geladen werden"));
    const QString backup = backupPath(workingCopy);
    rotate(workingCopy, backup);
    if (staged.commit())
        return QString();
    if (!QFile::exists(workingCopy))
        QFile::rename(backup, workingCopy);
    return translated(QT_TRANSLATE_NOOP("FMManager", "Datei kann nicht geladen werden"));
}

bool ProjectFiles::startEmptyWorkingCopy(const QString& workingCopy)
{
    ownFileInPlace(workingCopy);
    ownFileInPlace(backupPath(workingCopy));
    rotate(workingCopy, backupPath(workingCopy));
    // A working copy that could not be moved aside still must not leak
    // into the new project.
    if (QFile::exists(workingCopy))
        QFile::remove(workingCopy);
    return !QFile::exists(workingCopy);
}

bool ProjectFiles::saveCopy(const QString& workingCopy, const QString& target,
                            const QString& iniPath, QString* reason)
{
    const QString refusal = saveRefusal(target, workingCopy, iniPath);
    if (!refusal.isEmpty()) {
        if (reason)
            *reason = refusal;
        return false;
    }
    if (reason)
        *reason = saveFailure(target);
    QSaveFile staged(target);
    // A save whose target answered too late was reported as failed: the
    // target stays as it is, and a later save onto it is not overwritten by
    // this older one.
    if (!stageCopy(workingCopy, staged, permissionsFor(target)) || FileWait::notWaitedFor())
        return false;
    // The old target is copied, not moved, so it stays in place until the
    // new one replaces it in one step.
    const QString backup = backupPath(target);
    const bool makeBackup = QFileInfo(target).isFile() && !QFileInfo::exists(backup);
    if (makeBackup && !QFile::copy(target, backup))
        return false;
    if (staged.commit()) {
        if (reason)
            reason->clear();
        return true;
    }
    if (makeBackup)
        QFile::remove(backup);
    return false;
}

QString ProjectFiles::saveRefusal(const QString& target, const QString& workingCopy,
                                  const QString& iniPath)
{
    if (target.isEmpty())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Kein Dateiname."));
    if (isReserved(target, workingCopy, iniPath))
        return translated(QT_TRANSLATE_NOOP("FMManager", "Die Datei gehört dem Programm selbst."));
    // Through every link: what counts is the file that would be replaced.
    struct stat found = {};
    if (::stat(QFile::encodeName(target).constData(), &found) == 0) {
        if (S_ISDIR(found.st_mode))
            return translated(QT_TRANSLATE_NOOP("FMManager", "Das Ziel ist ein Ordner."));
        if (!S_ISREG(found.st_mode))
            return translated(
                QT_TRANSLATE_NOOP("FMManager", "Keine gewöhnliche Datei (FIFO oder Gerät)"));
        return QString();
    }
    if (!QFileInfo(QFileInfo(finalName(target)).absolutePath()).isDir())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Der Ordner existiert nicht."));
    return QString();
}

QString ProjectFiles::newProjectRefusal(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Der Ordner existiert nicht."));
    // access() also knows a read-only mount, which the mode bits do not tell.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return translated(QT_TRANSLATE_NOOP("FMManager", "Keine Schreibberechtigung."));
    return QString();
}

QString ProjectFiles::saveFailure(const QString& target)
{
    const QFileInfo file(target);
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Der Ordner existiert nicht."));
    if (file.isDir())
        return translated(QT_TRANSLATE_NOOP("FMManager", "Das Ziel ist ein Ordner."));
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return translated(QT_TRANSLATE_NOOP("FMManager", "Keine Schreibberechtigung."));
    return translated(QT_TRANSLATE_NOOP("FMManager", "Die Datei konnte nicht geschrieben werden."));
}

bool ProjectFiles::isReserved(const QString& target, const QString& workingCopy,
                              const QString& iniPath)
{
    return target.isEmpty() || samePath(target, workingCopy) ||
           samePath(target, backupPath(workingCopy)) || samePath(target, iniPath);
}

QString ProjectFiles::recentNormalForm(const QString& path)
{
    QString normal = path.trimmed();
    normal.replace(QLatin1Char('\\'), QLatin1Char('/'));
    normal.replace(QStringLiteral("//"), QStringLiteral("/"));
    return normal;
}

QStringList ProjectFiles::updatedRecent(const QStringList& stored, const QString& path)
{
    QStringList recent{recentNormalForm(path)};
    for (const QString& entry : stored) {
        const QString normal = recentNormalForm(entry);
        if (!normal.isEmpty() && !recent.contains(normal))
            recent.append(normal);
    }
    return recent.mid(0, kRecentSlots);
}

bool ProjectFiles::makePrivate(const QString& path)
{
    if (!ownFileInPlace(path))
        return false;
    QFile file(path);
    if (!file.exists() && !file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    file.close();
    return file.setPermissions(kPrivate);
}
