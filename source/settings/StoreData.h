#pragma once

#include "settings/StoreGroup.h"

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The values of a store, kept by top-level group so that a copy costs one
// reference per group and a change copies only its own group: the store's
// writer takes a copy under the lock and writes it to disk outside the lock,
// while the boards go on reading and changing the live one. Keys are in the
// form QSettings files them ("rds.1/eon/2/af", "top"); a key without a '/'
// is a top-level key. The maps are sorted as QSettings sorts its keys, so
// they answer its listings themselves: a listing costs what it returns, not
// the size of the project. Not thread-safe: the store's lock guards the live
// copy, and a copy taken under it may be read in another thread.
class StoreData
{
public:
    // key within its group -> value
    using Group = StoreGroup;
    // top-level group ("" for the top-level keys) -> its keys
    using Groups = QMap<QString, Group>;

    // The key as QSettings files it: no leading, trailing or doubled '/'.
    static QString normalized(QStringView key);
    // The top-level group a key lies in or, for a top-level key, its own
    // name: "rds.1/eon/2" -> "rds.1", "top" -> "top".
    static QString topGroupOf(const QString& key);
    static QString keyOf(const QString& group, const QString& inGroup);

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    bool contains(const QString& key) const;
    void set(const QString& key, const QVariant& value);
    // As set(), for a file read key by key: the names within groups ("ps",
    // "eon/0/af") recur in every group of a family, and so do short texts
    // ("1", "EON0"). One equal to a text in texts is held as that one,
    // shared; a new one is added to texts. A text the group keeps as its
    // bytes (StoreGroup::packs()) is not shared.
    void set(const QString& key, const QVariant& value, QSet<QString>& texts);
    // As set() with texts, for a reader that has the group at hand.
    static void insertShared(Group& group, const QString& name, const QVariant& value,
                             QSet<QString>& texts);
    // The keys of a top-level group, made empty if it holds none yet, for a
    // reader filling it key by key: a group left empty must not stay.
    Group& groupToFill(const QString& name) { return data[name]; }
    // Drops the key and every key below it, as QSettings::remove does; the
    // empty key drops them all.
    void removeTree(const QString& key);

    const Groups& groups() const { return data; }
    // The keys of one top-level group ("" for the top-level keys), shared
    // with the store until either changes; empty when it holds none.
    Group group(const QString& name) const { return data.value(name); }
    bool hasGroup(const QString& name) const;
    qsizetype keyCount() const;

    // The listings of QSettings::allKeys, childKeys and childGroups with the
    // group open (the empty group is the top level); names relative to it.
    QStringList allKeys(QStringView group) const;
    QStringList childKeys(QStringView group) const;
    QStringList childGroups(QStringView group) const;

private:
    enum class Listing
    {
        AllKeys,
        ChildKeys,
        ChildGroups,
    };
    // "rds.1/eon/2" -> {"rds.1", "eon/2"}; "top" -> {"", "top"}
    static std::pair<QString, QString> split(const QString& key);
    // Longer texts are seldom equal: the table of texts is kept to those
    // that repeat.
    static constexpr qsizetype kMaxSharedTextLength = 16;
    QStringList list(QStringView group, Listing listing) const;
    QStringList listTopLevel(Listing listing) const;

    Groups data;
};
