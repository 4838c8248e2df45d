#pragma once

#include "settings/StoreData.h"

#include <QByteArray>

// The text of an ini file as QSettings writes it, made group by group from
// the store's values: QSettings itself, given a large project, builds three
// more copies of every key and value before it writes a line. Values of the
// kinds the store keeps (texts, lists of texts, byte arrays, numbers, flags)
// are written here; a file holding any other kind is left to QSettings.
class IniText
{
public:
    static bool canWrite(const StoreData::Groups& groups);
    // The lines of one group, its [section] line first; all but the first
    // group of a file are set apart by an empty line.
    static QByteArray groupText(const QString& group, const StoreData::Group& keys, bool first);

private:
    static bool canWrite(const QVariant& value);
    static void appendKey(const QString& key, QByteArray& out);
    static void appendValue(const QVariant& value, QByteArray& out);
    static void appendText(const QString& text, QByteArray& out);
    static QString textOf(const QVariant& value);
};
