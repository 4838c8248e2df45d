#pragma once

#include <QHash>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMimeDatabase>

class QFileSystemModel;

// The detail columns of Qt's own file dialog in the window's language. Qt
// writes a file's size and date in the system's locale and its type in the
// default locale (English, for the numbers), so a German window would list
// "1,023 bytes" and "Adobe FrameMaker document". Set on a file dialog over
// its QFileSystemModel (QFileDialog::setProxyModel).
class FileDetailsModel : public QIdentityProxyModel
{
public:
    explicit FileDetailsModel(const QLocale& shownIn, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;

private:
    const QFileSystemModel* files() const;
    QString sizeText(const QModelIndex& source) const;
    QString typeText(const QModelIndex& source) const;
    QString dateText(const QModelIndex& source) const;

    const QLocale locale;
    const QMimeDatabase mimes;
    // The type's comment in the locale's language for each file path, empty
    // where there is none; found once, as the view asks on every paint and
    // finding a type may read the file.
    mutable QHash<QString, QString> comments;
};
