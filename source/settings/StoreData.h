#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

// The values of a store, kept by top-level group so that a copy costs one
// reference per group and a change copies only its own group: the store's
// writer takes a copy under the lock and writes it to disk outside the lock,
// while the boards go on reading and changing the live one. Keys are in the
// form QSettings files them ("rds.1/eon/2/af", "top"); a key without a '/'
// is a top-level key. Not thread-safe: the store's lock guards the live
// copy, and a copy taken under it may be read in another thread.
class StoreData
{
public:
    // key within its group -> value
    using Group = QMap<QString, QVariant>;
    // top-level group ("" for the top-level keys) -> its keys
    using Groups = QMap<QString, Group>;

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    // Drops the key and every key below it, as QSettings::remove does; the
    // empty key drops them all.
    void removeTree(const QString& key);

    const Groups& groups() const { return data; }
    // Every key, in the form of the key arguments above.
    QStringList allKeys() const;
    qsizetype keyCount() const;
    static QString keyOf(const QString& group, const QString& inGroup);

private:
    // "rds.1/eon/2" -> {"rds.1", "eon/2"}; "top" -> {"", "top"}
    static std::pair<QString, QString> split(const QString& key);

    Groups data;
};
