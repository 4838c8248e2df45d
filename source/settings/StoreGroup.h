#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The keys of one top-level group of a store and their values, sorted by
// key as QSettings sorts them, in one array: a source's thirty-odd keys take
// one block of memory instead of a tree node each, and a copy costs one
// reference until either side changes (implicitly shared). The interface is
// the part of QMap's the store and its readers use; lookups search the
// sorted keys.
class StoreGroup
{
public:
    struct Entry
    {
        QString key;
        QVariant value;
    };

    class const_iterator
    {
    public:
        const_iterator() = default;
        explicit const_iterator(const Entry* entry) : entry(entry) {}

        const QString& key() const { return entry->key; }
        const QVariant& value() const { return entry->value; }
        const QVariant& operator*() const { return entry->value; }
        const QVariant* operator->() const { return &entry->value; }
        const_iterator& operator++()
        {
            ++entry;
            return *this;
        }
        bool operator==(const const_iterator&) const = default;

    private:
        friend class StoreGroup;
        const Entry* entry = nullptr;
    };
    using iterator = const_iterator;

    const_iterator begin() const { return const_iterator(entries.constData()); }
    const_iterator end() const { return const_iterator(entries.constData() + entries.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    qsizetype size() const { return entries.size(); }
    bool isEmpty() const { return entries.isEmpty(); }
    QStringList keys() const;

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
    // Gives back the room kept for keys still to come (a group read whole).
    void squeeze() { entries.squeeze(); }

    bool operator==(const StoreGroup& other) const;

private:
    qsizetype lowerIndex(const QString& key) const;

    QList<Entry> entries;
};
