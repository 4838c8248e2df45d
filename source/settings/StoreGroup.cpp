#include "settings/StoreGroup.h"

#include <algorithm>

QStringList StoreGroup::keys() const
{
    QStringList result;
    result.reserve(entries.size());
    for (const Entry& entry : entries)
        result.append(entry.key);
    return result;
}

qsizetype StoreGroup::lowerIndex(const QString& key) const
{
    const auto found =
        std::lower_bound(entries.cbegin(), entries.cend(), key,
                         [](const Entry& entry, const QString& name) { return entry.key < name; });
    return found - entries.cbegin();
}

StoreGroup::const_iterator StoreGroup::lowerBound(const QString& key) const
{
    return const_iterator(entries.constData() + lowerIndex(key));
}

StoreGroup::const_iterator StoreGroup::constFind(const QString& key) const
{
    const qsizetype index = lowerIndex(key);
    if (index < entries.size() && entries.at(index).key == key)
        return const_iterator(entries.constData() + index);
    return end();
}

QVariant StoreGroup::value(const QString& key, const QVariant& defaultValue) const
{
    const const_iterator found = constFind(key);
    return found == end() ? defaultValue : found.value();
}

bool StoreGroup::contains(const QString& key) const
{
    return constFind(key) != end();
}

void StoreGroup::insert(const QString& key, const QVariant& value)
{
    // A file read key by key comes in its sorted order: most keys go last.
    if (entries.isEmpty() || entries.constLast().key < key) {
        entries.append(Entry{key, value});
        return;
    }
    const qsizetype index = lowerIndex(key);
    if (index < entries.size() && entries.at(index).key == key)
        entries[index].value = value;
    else
        entries.insert(index, Entry{key, value});
}

void StoreGroup::remove(const QString& key)
{
    const qsizetype index = lowerIndex(key);
    if (index < entries.size() && entries.at(index).key == key)
        entries.remove(index);
}

StoreGroup::const_iterator StoreGroup::erase(const_iterator it)
{
    const qsizetype index = it.entry - entries.constData();
    entries.remove(index);
    return const_iterator(entries.constData() + index);
}

bool StoreGroup::operator==(const StoreGroup& other) const
{
    return std::equal(entries.cbegin(), entries.cend(), other.entries.cbegin(),
                      other.entries.cend(), [](const Entry& a, const Entry& b) {
                          return a.key == b.key && a.value == b.value;
                      });
}
