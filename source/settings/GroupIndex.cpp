#include "settings/GroupIndex.h"

#include <algorithm>

void GroupIndex::reset(const QStringList& groups)
{
    foldedGroups.clear();
    for (const QString& group : groups)
        insert(group);
}

void GroupIndex::insert(const QString& group)
{
    foldedGroups.emplace(group.toCaseFolded(), group);
}

void GroupIndex::remove(const QString& group)
{
    foldedGroups.erase({group.toCaseFolded(), group});
}

QStringList GroupIndex::groupsStartingWith(const QString& text) const
{
    const QString folded = text.toCaseFolded();
    QStringList result;
    for (auto it = foldedGroups.lower_bound({folded, QString()});
         it != foldedGroups.end() && it->first.startsWith(folded); ++it) {
        if (it->second.startsWith(text, Qt::CaseInsensitive))
            result.append(it->second);
    }
    std::sort(result.begin(), result.end());
    return result;
}
