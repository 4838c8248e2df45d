#include "settings/StoreData.h"

#include <algorithm>

QString StoreData::normalized(QStringView key)
{
    QString result;
    result.reserve(key.size());
    for (const QChar c : key) {
        if (c == QLatin1Char('/') && (result.isEmpty() || result.back() == QLatin1Char('/')))
            continue;
        result.append(c);
    }
    if (result.endsWith(QLatin1Char('/')))
        result.chop(1);
    return result;
}

std::pair<QString, QString> StoreData::split(const QString& key)
{
    const QString name = normalized(key);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), name};
    return {name.left(slash), name.mid(slash + 1)};
}

QString StoreData::topGroupOf(const QString& key)
{
    const QString name = normalized(key);
    return name.left(name.indexOf(QLatin1Char('/')));
}

QString StoreData::keyOf(const QString& group, const QString& inGroup)
{
    return group.isEmpty() ? inGroup : group + QLatin1Char('/') + inGroup;
}

namespace {

// Whether key is already in the form QSettings files it.
bool isNormalized(const QString& key)
{
    return !key.startsWith(QLatin1Char('/')) && !key.endsWith(QLatin1Char('/')) &&
           !key.contains(QLatin1String("//"));
}

// The group and the name within it of a key in the filed form, as texts
// that point into key instead of copies: a lookup, made for every field
// of every source a project holds, then allocates nothing. Only for use
// while key lives.
std::pair<QString, QString> splitInPlace(const QString& key)
{
    const qsizetype slash = key.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), QString::fromRawData(key.constData(), key.size())};
    return {QString::fromRawData(key.constData(), slash),
            QString::fromRawData(key.constData() + slash + 1, key.size() - slash - 1)};
}

} // namespace

QVariant StoreData::value(const QString& key, const QVariant& defaultValue) const
{
    const auto [group, inGroup] = isNormalized(key) ? splitInPlace(key) : split(key);
    const auto found = data.constFind(group);
    if (found == data.cend())
        return defaultValue;
    return found->value(inGroup, defaultValue);
}

bool StoreData::contains(const QString& key) const
{
    const auto [group, inGroup] = isNormalized(key) ? splitInPlace(key) : split(key);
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

void StoreData::set(const QString& key, const QVariant& value, QSet<QString>& texts)
{
    const auto [group, inGroup] = split(key);
    if (inGroup.isEmpty())
        return;
    insertShared(data[group], inGroup, value, texts);
}

void StoreData::insertShared(Group& group, const QString& name, const QVariant& value,
                             QSet<QString>& texts)
{
    // A copy: a later insertion may move what texts holds.
    const QString sharedName = *texts.insert(name);
    if (value.metaType().id() != QMetaType::QString) {
        group.insert(sharedName, value);
        return;
    }
    // A group keeps a short ASCII text as its bytes: a shared one would
    // cost the table's room for nothing.
    const QString text = value.toString();
    if (text.size() > kMaxSharedTextLength || StoreGroup::packs(text))
        group.insert(sharedName, value);
    else
        group.insert(sharedName, QVariant(*texts.insert(text)));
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

bool StoreData::hasGroup(const QString& name) const
{
    return !name.isEmpty() && data.contains(name);
}

qsizetype StoreData::keyCount() const
{
    qsizetype count = 0;
    for (const Group& group : data)
        count += group.size();
    return count;
}

QStringList StoreData::allKeys(QStringView group) const
{
    return list(group, Listing::AllKeys);
}

QStringList StoreData::childKeys(QStringView group) const
{
    return list(group, Listing::ChildKeys);
}

QStringList StoreData::childGroups(QStringView group) const
{
    return list(group, Listing::ChildGroups);
}

QStringList StoreData::list(QStringView group, Listing listing) const
{
    const QString name = normalized(group);
    if (name.isEmpty())
        return listTopLevel(listing);
    const qsizetype slash = name.indexOf(QLatin1Char('/'));
    const auto found = data.constFind(slash < 0 ? name : name.left(slash));
    if (found == data.cend())
        return {};
    // Within the top-level group, the keys below the group asked for.
    const QString prefix = slash < 0 ? QString() : name.mid(slash + 1) + QLatin1Char('/');
    QStringList result;
    for (auto it = found->lowerBound(prefix); it != found->cend() && it.key().startsWith(prefix);
         ++it) {
        const QStringView below = QStringView(it.key()).mid(prefix.size());
        const qsizetype childSlash = below.indexOf(QLatin1Char('/'));
        if (listing == Listing::AllKeys)
            result.append(below.toString());
        else if (listing == Listing::ChildKeys && childSlash < 0)
            result.append(below.toString());
        else if (listing == Listing::ChildGroups && childSlash >= 0)
            result.append(below.left(childSlash).toString());
    }
    if (listing == Listing::ChildGroups) {
        // "eon/2" and "eon2/x" interleave the names of their groups.
        std::sort(result.begin(), result.end());
        result.erase(std::unique(result.begin(), result.end()), result.end());
    }
    return result;
}

QStringList StoreData::listTopLevel(Listing listing) const
{
    QStringList result;
    if (listing == Listing::ChildKeys) {
        const auto top = data.constFind(QString());
        if (top != data.cend())
            result = top->keys();
        return result;
    }
    if (listing == Listing::ChildGroups) {
        result.reserve(data.size());
        for (auto it = data.cbegin(); it != data.cend(); ++it)
            if (!it.key().isEmpty())
                result.append(it.key());
        return result;
    }
    result.reserve(keyCount());
    for (auto group = data.cbegin(); group != data.cend(); ++group)
        for (auto it = group->cbegin(); it != group->cend(); ++it)
            result.append(keyOf(group.key(), it.key()));
    // By whole key, as QSettings lists them: "a-b/x" comes before "a/x".
    std::sort(result.begin(), result.end());
    return result;
}
