#include "settings/StoreData.h"

#include "settings/KeyIndex.h"

std::pair<QString, QString> StoreData::split(const QString& key)
{
    const QString name = KeyIndex::normalized(key);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), name};
    return {name.left(slash), name.mid(slash + 1)};
}

QString StoreData::keyOf(const QString& group, const QString& inGroup)
{
    return group.isEmpty() ? inGroup : group + QLatin1Char('/') + inGroup;
}

QVariant StoreData::value(const QString& key, const QVariant& defaultValue) const
{
    const auto [group, inGroup] = split(key);
    const auto found = data.constFind(group);
    if (found == data.cend())
        return defaultValue;
    return found->value(inGroup, defaultValue);
}

bool StoreData::contains(const QString& key) const
{
    const auto [group, inGroup] = split(key);
    const auto found = data.constFind(group);
    return found != data.cend() && found->contains(inGroup);
}

void StoreData::set(const QString& key, const QVariant& value)
{
    const auto [group, inGroup] = split(key);
    if (inGroup.isEmpty())
        return;
    data[group].insert(inGroup, value);
}

void StoreData::removeTree(const QString& key)
{
    const auto [group, inGroup] = split(key);
    if (inGroup.isEmpty()) {
        data.clear();
        return;
    }
    if (group.isEmpty()) {
        // A top-level name is a key of its own and a group at once.
        data.remove(inGroup);
        const auto top = data.find(QString());
        if (top != data.end()) {
            top->remove(inGroup);
            if (top->isEmpty())
                data.erase(top);
        }
        return;
    }
    const auto found = data.find(group);
    if (found == data.end())
        return;
    Group& keys = *found;
    keys.remove(inGroup);
    const QString below = inGroup + QLatin1Char('/');
    for (auto it = keys.lowerBound(below); it != keys.end() && it.key().startsWith(below);)
        it = keys.erase(it);
    if (keys.isEmpty())
        data.erase(found);
}

QStringList StoreData::allKeys() const
{
    QStringList keys;
    keys.reserve(keyCount());
    for (auto group = data.cbegin(); group != data.cend(); ++group)
        for (auto it = group->cbegin(); it != group->cend(); ++it)
            keys.append(keyOf(group.key(), it.key()));
    return keys;
}

qsizetype StoreData::keyCount() const
{
    qsizetype count = 0;
    for (const Group& group : data)
        count += group.size();
    return count;
}
