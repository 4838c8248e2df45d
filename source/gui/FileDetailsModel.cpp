#include "gui/FileDetailsModel.h"

#include <QFile>
#include <QFileSystemModel>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

// A type's comment in the locale's language, from the shared MIME database's
// file of that type ("mime/<type>.xml"): QMimeType::comment() gives only the
// default locale's. Empty when the database or the translation is missing.
QString localComment(const QString& type, const QLocale& locale)
{
    QFile file(QStandardPaths::locate(QStandardPaths::GenericDataLocation,
                                      QStringLiteral("mime/%1.xml").arg(type)));
    if (type.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString territorial = locale.name();
    const QString language = QLocale::languageToCode(locale.language());
    QString found;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"comment")
            continue;
        const QString lang = xml.attributes().value(QLatin1String("xml:lang")).toString();
        const QString text = xml.readElementText();
        if (lang == territorial)
            return text;
        if (lang == language)
            found = text;
    }
    return found;
}

} // namespace

FileDetailsModel::FileDetailsModel(const QLocale& shownIn, QObject* parent)
    : QIdentityProxyModel(parent), locale(shownIn)
{
}

QVariant FileDetailsModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !files())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    switch (index.column()) {
    case kSizeColumn:
        return sizeText(source);
    case kTypeColumn:
        return typeText(source);
    case kDateColumn:
        return dateText(source);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

const QFileSystemModel* FileDetailsModel::files() const
{
    return qobject_cast<const QFileSystemModel*>(sourceModel());
}

// A folder keeps Qt's empty size.
QString FileDetailsModel::sizeText(const QModelIndex& source) const
{
    if (files()->isDir(source))
        return source.data().toString();
    return locale.formattedDataSize(files()->size(source));
}

// Folders and files whose type has no comment in the locale's language keep
// Qt's text.
QString FileDetailsModel::typeText(const QModelIndex& source) const
{
    const QString qtText = source.data().toString();
    if (files()->isDir(source))
        return qtText;
    const QString path = files()->filePath(source);
    auto local = comments.constFind(path);
    if (local == comments.constEnd())
        local = comments.insert(path, localComment(mimes.mimeTypeForFile(path).name(), locale));
    return local->isEmpty() ? qtText : *local;
}

QString FileDetailsModel::dateText(const QModelIndex& source) const
{
    return locale.toString(files()->lastModified(source), QLocale::ShortFormat);
}
