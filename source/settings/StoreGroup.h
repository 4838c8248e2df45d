#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The keys of one top-level group of a store and their values, sorted by
// key as QSettings sorts them, in arrays: the names and, at the same places,
// the values. The groups of a family hold the same thirty-odd names in the
// same order (every RDS source has "ps", "rta", "eon/0/af"...), so a group
// read whole takes the one list of names an equal group already has
// (shareNames()): a source then costs its values, not its names again. A
// file hands every value back as a text, most of them short and plain ASCII
// ("1", "SRC2", "0 2002 3 1 0 0"): such a text is kept as its bytes, one
// after another in one array of the group's, and a value is an entry of
// four bytes that tells where its bytes lie (a QString would take 24 bytes
// and an allocation of its own). Any other value (a longer text, one with
// other characters, a null text, a number) is kept as the QVariant it was
// given, in a list beside the bytes. A copy costs a reference a list until
// either side changes (implicitly shared); a group given a new name takes a
// list of names of its own. The interface is the part of QMap's the store
// and its readers use; lookups search the sorted names.
class StoreGroup
{
public:
    class const_iterator
    {
    public:
        const_iterator() = default;
        const_iterator(const StoreGroup* group, qsizetype index) : group(group), index(index) {}

        // The value is made on the spot from the text a group keeps: it is
        // handed out by value, and -> reaches it through a holder.
        struct ValueHolder
        {
            QVariant value;
            const QVariant* operator->() const { return &value; }
        };

        const QString& key() const { return group->names.at(index); }
        QVariant value() const { return group->valueAt(index); }
        QVariant operator*() const { return value(); }
        ValueHolder operator->() const { return ValueHolder{value()}; }
        const_iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class StoreGroup;
        const StoreGroup* group = nullptr;
        qsizetype index = 0;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, names.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    qsizetype size() const { return names.size(); }
    bool isEmpty() const { return names.isEmpty(); }
    QStringList keys() const { return names; }

    QVariant value(const QString& key, const QVariant& defaultValue = QVariant()) const;
    QVariant operator[](const QString& key) const { return value(key); }
    bool contains(const QString& key) const;
    const_iterator constFind(const QString& key) const;
    // The first key not below key in the sort order.
    const_iterator lowerBound(const QString& key) const;

    void insert(const QString& key, const QVariant& value);
    void remove(const QString& key);
    // Drops the entry at it; the entry after it, or end().
    const_iterator erase(const_iterator it);
    // Whether a text is kept as its bytes (any group with room for them).
    static bool packs(const QString& text);
    // Gives back the room kept for keys still to come (a group read whole)
    // and takes the list of names known holds when it holds an equal one;
    // else known keeps this group's.
    void shareNames(QSet<QStringList>& known);

    bool operator==(const StoreGroup& other) const;

private:
    // An entry of entries: kOther and an index into others, or the length of
    // a text (kLengthShift up) and its place in packed.
    static constexpr quint32 kOther = 0x80000000u;
    static constexpr int kLengthShift = 26;
    static constexpr quint32 kPlaceMask = (1u << kLengthShift) - 1;
    static constexpr qsizetype kMaxPackedLength = 31;

    qsizetype lowerIndex(const QString& key) const;
    QVariant valueAt(qsizetype index) const;
    // Takes value into packed or others: the entry that finds it there.
    quint32 take(const QVariant& value);
    // Lets go of what entry points to; the entries after it in packed
    // or others move down.
    void drop(quint32 entry);
    void putAt(qsizetype index, const QVariant& value, bool replace);

    QStringList names;
    QList<quint32> entries;
    QByteArray packed;
    QList<QVariant> others;
};
