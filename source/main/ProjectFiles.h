#pragma once

#include <QString>
#include <QStringList>

// The file side of the open project: the store always works on one working
// copy beside the application ini; opening a project copies it onto the
// working copy, saving copies the working copy out. Every function leaves
// the files as they were when it cannot finish, and no function asks the
// user anything.
class ProjectFiles
{
public:
    static constexpr int kRecentSlots = 9;

    // The ini path with its file name's ".ini" suffix turned into ".fm"; a
    // name without that suffix gets ".fm" appended, so the working copy is
    // never the ini itself. Folders named "x.ini" stay as they are.
    static QString workingCopyPath(const QString& iniPath);
    // The project path with its file name's ".fm" suffix turned into ".fbk";
    // a name without that suffix gets ".fbk" appended.
    static QString backupPath(const QString& projectPath);
    // Whether two paths name the same file: an existing file by its device
    // and inode, so links, bind mounts and other spellings of one file count
    // as that file; a name that does not exist yet by where its links lead
    // to, that folder's device and inode and the final name.
    static bool samePath(const QString& a, const QString& b);
    // The files a project is never saved onto: the working copy, its backup
    // (the next load replaces it) and the application ini; also an empty
    // name.
    static bool isReserved(const QString& target, const QString& workingCopy,
                           const QString& iniPath);
    // Why target cannot take a saved project (translated), or an empty text:
    // only a regular file or a name not yet taken in an existing folder is
    // written, never a reserved file, a folder, a FIFO or a device node.
    static QString saveRefusal(const QString& target, const QString& workingCopy,
                               const QString& iniPath);
    // Why no project can be made at path (translated), or an empty text:
    // its folder is missing or takes no new file (no write permission, a
    // read-only mount), so the project's first save would fail.
    static QString newProjectRefusal(const QString& path);
    // Why a save onto target that was not refused still failed, as far as
    // its folder tells (translated).
    static QString saveFailure(const QString& target);

    // Puts a copy of the chosen project in place of the working copy, whose
    // previous content becomes its backup. The chosen file is read and
    // checked first, so a missing, unreadable or foreign file (no project,
    // a folder, a FIFO) changes nothing, and the backup itself can be
    // chosen. Choosing the working copy copies nothing. The working
    // copy is readable and writable by its owner only. Returns an empty text
    // on success, else the (translated) reason.
    static QString loadOntoWorkingCopy(const QString& chosen, const QString& workingCopy);
    // The two halves of loadOntoWorkingCopy, so the chosen file (which may
    // sit on a mount that hangs) can be read in another thread than the
    // one that then replaces the working copy: readChosen fills content
    // with the checked project, putOntoWorkingCopy puts it in place.
    static QString readChosen(const QString& chosen, QByteArray& content);
    static QString putOntoWorkingCopy(const QByteArray& content, const QString& workingCopy);
    // For a new project: the working copy becomes its backup and none is
    // left, so the next store starts with every key at its default. True
    // when no working copy is left.
    static bool startEmptyWorkingCopy(const QString& workingCopy);
    // Owner read and write only, for a working copy the store created itself
    // (first start, new project). Creates the file when it is missing. A
    // link in its place, symbolic or hard, is replaced first (see
    // ownFileInPlace()), so no other file's mode is changed.
    static bool makePrivate(const QString& path);
    // The ini, the working copy and its backup are the program's own, and
    // the program writes and renames them freely: a symbolic link in place
    // of one would have those writes land in a file nobody named to the
    // program. Such a link is replaced by a regular file (owner read and
    // write only) holding what it leads to, which itself stays as it is; a
    // link that leads to no regular file is removed. So is a hard link (a
    // file with more names than this one), whose other names keep their
    // content and mode. A FIFO or a device node in place of one is removed,
    // as a link to one is: opening a FIFO would hold the start until a
    // writer came. Each is logged. True when path is no link, FIFO or
    // device node (any more).
    static bool ownFileInPlace(const QString& path);
    // ownFileInPlace() for the ini, its working copy and that one's backup.
    static void ownFilesInPlace(const QString& iniPath);
    // Copies the working copy (already written to disk by the caller) to
    // target. Refuses what saveRefusal() refuses, touching nothing. An
    // existing target becomes its backup when it has none yet; it is
    // replaced only once the new copy is complete, so a failed save leaves
    // it as it was, and it keeps its permission bits. A new file gets the
    // mode of the user's other new files (0666 less the umask). True when
    // target now holds the working copy; else reason (when given) says why.
    static bool saveCopy(const QString& workingCopy, const QString& target, const QString& iniPath,
                         QString* reason = nullptr);

    // Trimmed, every '\' turned into '/', then every "//" into "/" (one
    // pass), so spellings of one path count as one recent entry.
    static QString recentNormalForm(const QString& path);
    // The recent list after opening or saving path: path first, then the
    // stored entries in normal form without empty ones and repeats, at most
    // kRecentSlots entries.
    static QStringList updatedRecent(const QStringList& stored, const QString& path);
};
