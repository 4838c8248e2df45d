#pragma once

#include "settings/StoreData.h"

#include <QByteArrayView>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the ini text of a project file straight into a store's values, with
// the meaning QSettings' IniFormat gives the same bytes: its lines (quotes
// that span lines, comments, escaped line ends), sections, %-escaped keys,
// quoted and escaped values, comma lists and @-forms. QSettings copies the
// whole text into sections, parses them into a map of whole keys and hands
// out each key and value again, several times the project in memory at
// once; this reads each line once into the groups the store keeps.
//
// A text in which QSettings' answer would depend on more than the line at
// hand (keys of two sections that meet, keys that are not in their filed
// form), or that holds what the store never writes (a serialised object, a
// list with typed items, bytes that are not UTF-8), is not read here: the
// caller reads it through QSettings as before, so no file changes meaning.
class IniReader
{
public:
    // The keys and values of text, or nothing when it is one QSettings must
    // read.
    static std::optional<StoreData> read(QByteArrayView text);

private:
    explicit IniReader(QByteArrayView text) : text(text) {}

    bool readAll();
    // The next line as QSettings' line reader cuts it; false at the end.
    bool nextLine(QByteArrayView& line, qsizetype& equalsPos);
    bool openSection(QByteArrayView line);
    bool readKey(QByteArrayView line, qsizetype equalsPos);
    // A key or section name with its %-escapes and '\' taken out; false for
    // a %-escape QSettings reads as something else.
    static bool unescapedKey(QByteArrayView key, QString& result);
    static bool isFiledKey(const QString& key);
    // The value as QSettings reads it; false for a form left to QSettings.
    bool valueOf(QByteArrayView raw, QVariant& value);
    enum class Texts
    {
        One,
        List,
        Unread, // left to QSettings
    };
    // One text or, after a ',' outside quotes, a list of texts.
    static Texts unescapedTexts(QByteArrayView raw, QString& current, QStringList& list);
    static bool typedValue(const QString& text, QVariant& value);

    QByteArrayView text;
    qsizetype position = 0;
    StoreData values;
    // The section whose keys are read; inSection false for the top level.
    QString section;
    bool inSection = false;
    // False while keys before the first section are read otherwise by
    // QSettings (after a byte order mark).
    bool keysBeforeSectionsRead = true;
    StoreData::Group* group = nullptr;
    QSet<QString> texts;
    // The lists of names of the groups read so far, each once.
    QSet<QStringList> keyLists;
};
