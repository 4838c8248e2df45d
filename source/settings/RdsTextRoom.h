#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class Settings;

// How much of each text of an RDS source its groups carry, for the checks
// of the store: the bytes a text takes on air (escapes resolved, in its
// coding, with the byte order mark it is sent with) against the room of
// its groups. The encoder sends no more than the room, so a longer text
// goes out cut after its last whole character.
class RdsTextRoom
{
public:
    // The settings of a source that decide how its texts go out, with the
    // defaults the reader gives keys a project does not hold.
    struct Layout
    {
        QByteArray crt = "0";
        QByteArray enc = "0";
        QByteArray clps = "0";
        int pss = 0x31;
        int rtxg = 0;
        int rtxt = 0x08;
        int boml = 0;
    };

    static constexpr int kShortRoom = 8; // PS, PTYN, the PS of another network, provider name
    static constexpr int kRadioTextSegments = 16;
    static constexpr int kLongPsRoom = 32; // group 15A: eight segments of four
    static constexpr int kErtRoom = 128;   // eRT: 32 segments of four

    // The layout of the source whose group ("rds.3") the file holds.
    static Layout storedLayout(const Settings& store, const QString& group);
    // The coding a text of an RDS source goes out in, as the file holds it;
    // domain is the text's KeyInfo domain (CrtText, ErtText, LongPsText).
    static QByteArray codingOf(const Settings& store, const QString& storedKey, int domain);
    // The same, from the source's layout read before.
    static QByteArray codingOf(const Layout& layout, int domain);
    // Whether a key (its last part) is one of the layout, and the layout
    // with that key at a new value.
    static bool isLayoutKey(const QString& field);
    static Layout changed(Layout layout, const QString& field, const QString& value);

    // The text fields of a source ("ps", "rta", ...); "eonps" stands for the
    // PS of another network and "spn" for a TMC provider name, both sent in
    // the coding of the RadioText.
    static const QStringList& textFields();
    // The field of a stored text key ("rds.1/eon/2/ps" -> "eonps"); empty
    // for a key that is no text of a source.
    static QString fieldOf(const QString& storedKey);

    // Bytes the groups carry of the field; -1 for no limit (a scrolling PS).
    static int room(const Layout& layout, const QString& field);
    // Bytes the text takes on air in the field's coding.
    static int airSize(const Layout& layout, const QString& field, const QString& text);
    static bool fits(const Layout& layout, const QString& field, const QString& text);
    // Whether every character has a code in the field's coding.
    static bool encodes(const Layout& layout, const QString& field, const QString& text);
};
