#include "main/IniPath.h"

#include "settings/ProjectFileCheck.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <array>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kIniOption = QStringLiteral("-i");

QString iniNameOf(const QStringList& arguments)
{
    QString name = kDefaultIniName;
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == kIniOption)
            name = arguments[i + 1];
    }
    return name;
}

bool hasSeparator(const QString& name)
{
    return name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'));
}

// The keys the program writes into its ini; "Board/host" and "Board/port"
// are an older version's, removed at every start.
constexpr std::array kIniKeys{"Board/lang",
                              "Board/soft",
                              "Board/mods",
                              "Board/osci",
                              "Board/0",
                              "Board/1",
                              "Board/2",
                              "Board/3",
                              "Board/host",
                              "Board/port",
                              "Remote/portControl",
                              "Remote/portRDSData",
                              "Remote/path",
                              "Last/dirty",
                              "Main/geometry",
                              "Main/winstate"};
// The recent entries, followed by their slot number.
constexpr char kRecentKeys[] = "Last/file";
// Far more than the program's ini ever holds.
constexpr qint64 kMaxIniBytes = 16 * 1024 * 1024;

// The file's bytes when it is a regular file of at most kMaxIniBytes, read
// without blocking; else false.
bool readRegular(const QString& path, QByteArray& content)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    QFile file;
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxIniBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    content = file.read(kMaxIniBytes + 1);
    return file.error() == QFileDevice::NoError && content.size() <= kMaxIniBytes;
}

bool isText(const QByteArray& content)
{
    for (const char byte : content) {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    [[maybe_unused]] const QString decoded = utf8(content);
    return !utf8.hasError();
}

bool isOwnKey(QStringView group, QStringView key)
{
    const QString path = group.toString() + QLatin1Char('/') + key.toString();
    for (const char* known : kIniKeys) {
        if (path == QLatin1String(known))
            return true;
    }
    const QLatin1String recent(kRecentKeys);
    return path.startsWith(recent) && path.size() > recent.size() &&
           std::all_of(path.cbegin() + recent.size(), path.cend(),
                       [](QChar c) { return c.isDigit(); });
}

// Ini lines only, holding at least one key the program writes where it
// writes it: a text of comments alone, or another program's ini, even one
// with a "General" or "Main" group, would lose its content to the first
// write. Keys and groups of other names are let through beside the
// program's own: an older version may have left some.
bool isApplicationIni(const QByteArray& content)
{
    if (!isText(content))
        return false;
    const QString text = QString::fromUtf8(content);
    QStringView group;
    bool ownKey = false;
    bool firstLine = true;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'))) {
        line = line.trimmed();
        if (firstLine && line.startsWith(QChar(0xfeff)))
            line = line.mid(1).trimmed();
        firstLine = false;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return false;
            group = line.mid(1, line.size() - 2).trimmed();
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return false;
        ownKey = ownKey || isOwnKey(group, line.left(equals).trimmed());
    }
    return ownKey;
}

} // namespace

QString iniPath(const QStringList& arguments, const QString& home, const QString& appData)
{
    const QString name = iniNameOf(arguments);
    if (hasSeparator(name))
        return name;
    return preparedSettingsDirectory(home, appData) + name;
}

QString iniPathRefusal(const QString& path)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || file.isDir())
        return QStringLiteral("it is a folder");
    if (file.exists() && !file.isFile())
        return QStringLiteral("it is no regular file");
    if (!file.exists())
        return QString();
    QByteArray content;
    if (!readRegular(path, content))
        return QStringLiteral("it cannot be read");
    if (content.trimmed().isEmpty())
        return QString();
    if (ProjectFileCheck::check(content).verdict == ProjectFileCheck::Verdict::Project)
        return QStringLiteral("it is a project file, no application ini");
    if (!isApplicationIni(content))
        return QStringLiteral("it is no application ini of this program");
    return QString();
}
