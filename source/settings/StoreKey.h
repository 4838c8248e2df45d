#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The forms of a store key: as a user or a file writes it, as the store keeps
// it, as it is shown, and the parts a subscription or a command over several
// instances is matched by.
class StoreKey
{
public:
    static constexpr int kMaxInstance = 96;

    // "Channel/1/FREQ" -> "channel.1/freq"; "board.band" stays; "3.x" -> "3/x".
    static QString normalize(QString key);
    // "channel.1/freq" -> "channel.1.freq": a stored key as a user writes it.
    static QString shown(QString storedKey);
    // Splits a stored key "channel.1,3-5/freq" into its prefix "channel.", its
    // rest "/freq" and its instances 1, 3, 4, 5 (ranges limited to 1..96).
    static QList<int> parse(const QString& storedKey, QString& prefix, QString& rest);

    // "channel.1/freq" -> "channel.1".
    static QString groupOf(const QString& storedKey);
    // "channel.1/freq" -> "channel".
    static QString firstWordOf(const QString& storedKey);
    // "rds.3/ps" -> "rds.*/ps"; empty for a key without an instance part.
    static QString wildFormOf(const QString& storedKey);

private:
    static bool isStoredForm(QStringView key);
};
