/*
 * Keeps one group's keys in a sorted name list beside a list of 32-bit entries, each pointing
 * either at Latin-1 bytes in packed or at a QVariant in others. Lookups binary-search the names,
 * and insert keeps them sorted while take() stores the value. Replacing or erasing a value calls
 * drop(), which closes the gap in packed or others and shifts every entry that pointed past it, so
 * both stores shrink with each value let go.
 */
#include "settings/StoreGroup.h"

#include <algorithm>

// A text of at most 31 characters, each below 0x80, packs: its length fits the five bits above
// kLengthShift and each character fits one Latin-1 byte. A null text does not pack, so others
// keeps it null.
bool StoreGroup::packs(const QString& text)
{
    if (text.isNull() || text.size() > kMaxPackedLength)
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Binary search that relies on names staying sorted: for names a, c, e and key d it gives 2.
qsizetype StoreGroup::lowerIndex(const QString& key) const
{
    return std::lower_bound(names.cbegin(), names.cend(), key) - names.cbegin();
}

StoreGroup::const_iterator StoreGroup::lowerBound(const QString& key) const
{
    return const_iterator(this, lowerIndex(key));
}

StoreGroup::const_iterator StoreGroup::constFind(const QString& key) const
{
    // lowerIndex gives where key would go; the key is found only when that slot holds key itself.
    const qsizetype index = lowerIndex(key);
    if (index < names.size() && names.at(index) == key)
        return const_iterator(this, index);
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

QVariant StoreGroup::valueAt(qsizetype index) const
{
    // Example: the entry 10 | (4 << 26) reads the four bytes packed[10] to packed[13].
    const quint32 entry = entries.at(index);
    if (entry & kOther)
        return others.at(entry & ~kOther);
    // packed's data is never a null pointer: an empty text reads as empty,
    // not null, as it was given.
    return QVariant(QString::fromLatin1(packed.constData() + (entry & kPlaceMask),
                                        qsizetype(entry >> kLengthShift)));
}

void StoreGroup::insert(const QString& key, const QVariant& value)
{
    // A file read key by key comes in its sorted order: most keys go last.
    if (names.isEmpty() || names.constLast() < key) {
        names.append(key);
        putAt(names.size() - 1, value, false);
        return;
    }
    // Otherwise a binary search: an existing key has its value replaced, and a new one goes in at
    // its sorted place, moving later names and entries up together.
    const qsizetype index = lowerIndex(key);
    if (index < names.size() && names.at(index) == key) {
        putAt(index, value, true);
        return;
    }
    names.insert(index, key);
    putAt(index, value, false);
}

quint32 StoreGroup::take(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString();
        // The place must fit the 26 bits below kLengthShift, so once packed would pass kPlaceMask
        // bytes, further texts go to others. Example: with packed at 10 bytes, "SRC2" gets place
        // 10 and the entry 10 | (4 << 26).
        if (packs(text) && packed.size() + text.size() <= qsizetype(kPlaceMask)) {
            const auto place = quint32(packed.size());
            // An empty text has no bytes to copy (and Qt would copy from a
            // null pointer).
            if (!text.isEmpty())
                packed.append(text.toLatin1());
            return place | (quint32(text.size()) << kLengthShift);
        }
    }
    others.append(value);
    return kOther | quint32(others.size() - 1);
}

void StoreGroup::drop(quint32 entry)
{
    if (entry & kOther) {
        const quint32 index = entry & ~kOther;
        // Removing from others moves every later value down one, so each entry that indexes past
        // it is decremented.
        others.remove(index);
        for (quint32& other : entries)
            if ((other & kOther) && (other & ~kOther) > index)
                --other;
        return;
    }
    const quint32 place = entry & kPlaceMask;
    const quint32 length = entry >> kLengthShift;
    // An empty text owns no bytes, so nothing moves.
    if (length == 0)
        return;
    // Example: dropping 4 bytes at place 10 turns an entry at place 20 into place 16, while
    // entries below 10 keep theirs.
    packed.remove(place, length);
    for (quint32& other : entries)
        if (!(other & kOther) && (other & kPlaceMask) > place)
            other -= length;
}

void StoreGroup::putAt(qsizetype index, const QVariant& value, bool replace)
{
    // The new value goes after every other: the old one's dropping moves
    // it down with the rest.
    const quint32 entry = take(value);
    if (!replace) {
        entries.insert(index, entry);
        return;
    }
    // The new entry is stored before drop(old) so that drop's shifting loop reaches it too; if old
    // were dropped first, the new entry would keep a place past the bytes removed.
    const quint32 old = entries.at(index);
    entries[index] = entry;
    drop(old);
}

void StoreGroup::remove(const QString& key)
{
    const qsizetype index = lowerIndex(key);
    if (index < names.size() && names.at(index) == key)
        erase(const_iterator(this, index));
}

StoreGroup::const_iterator StoreGroup::erase(const_iterator it)
{
    // The returned iterator keeps the same index, which after the removal names the entry that
    // followed.
    const quint32 old = entries.at(it.index);
    names.remove(it.index);
    entries.remove(it.index);
    drop(old);
    return const_iterator(this, it.index);
}

void StoreGroup::shareNames(QSet<QStringList>& known)
{
    // squeeze releases spare capacity left from growing while reading. QSet::insert leaves an
    // equal list already in the set as it is and returns it, so names then shares that list's
    // storage.
    entries.squeeze();
    packed.squeeze();
    others.squeeze();
    names.squeeze();
    names = *known.insert(names);
}

bool StoreGroup::operator==(const StoreGroup& other) const
{
    if (names != other.names)
        return false;
    // Not QList's ==: it hands memcmp a null pointer for an empty list.
    if (std::equal(entries.cbegin(), entries.cend(), other.entries.cbegin(),
                   other.entries.cend()) &&
        packed == other.packed && others == other.others)
        return true;
    // Equal raw storage means equal values, but the same values can be laid out differently (a
    // replaced value ends up last in packed), so otherwise each value is compared in turn. Equal
    // names guarantee both groups have the same count.
    for (qsizetype i = 0; i < names.size(); ++i)
        if (valueAt(i) != other.valueAt(i))
            return false;
    return true;
}
