#include "settings/StoreGroup.h"

#include <algorithm>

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

void StoreGroup::insert(const QString& key, const QVariant& value)
{
    // A file read key by key comes in its sorted order: most keys go last.
    if (names.isEmpty() || names.constLast() < key) {
        names.append(key);
        putAt(names.size() - 1, value, false);
        return;
    }
    const qsizetype index = lowerIndex(key);
    if (index < names.size() && names.at(index) == key) {
        putAt(index, value, true);
        return;
    }
    names.insert(index, key);
    putAt(index, value, false);
}

void StoreGroup::putAt(qsizetype index, const QVariant& value, bool replace)
{
    const bool text = value.metaType().id() == QMetaType::QString;
    if (!isTyped() && !text)
        makeTyped();
    // An empty group given a value of another type holds no QVariant yet.
    if (isTyped() || !text) {
        if (replace)
            typed[index] = value;
        else
            typed.insert(index, value);
        return;
    }
    if (replace)
        texts[index] = value.toString();
    else
        texts.insert(index, value.toString());
}

void StoreGroup::makeTyped()
{
    typed.reserve(texts.size() + 1);
    for (const QString& text : std::as_const(texts))
        typed.append(QVariant(text));
    texts.clear();
}

void StoreGroup::remove(const QString& key)
{
    const qsizetype index = lowerIndex(key);
    if (index < names.size() && names.at(index) == key) {
        names.remove(index);
        removeValueAt(index);
    }
}

void StoreGroup::removeValueAt(qsizetype index)
{
    if (isTyped())
        typed.remove(index);
    else
        texts.remove(index);
}

StoreGroup::const_iterator StoreGroup::erase(const_iterator it)
{
    names.remove(it.index);
    removeValueAt(it.index);
    return const_iterator(this, it.index);
}

void StoreGroup::shareNames(QSet<QStringList>& known)
{
    texts.squeeze();
    typed.squeeze();
    names.squeeze();
    names = *known.insert(names);
}

bool StoreGroup::operator==(const StoreGroup& other) const
{
    if (names != other.names)
        return false;
    if (isTyped() == other.isTyped())
        return isTyped() ? typed == other.typed : texts == other.texts;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (valueAt(i) != other.valueAt(i))
            return false;
    return true;
}
