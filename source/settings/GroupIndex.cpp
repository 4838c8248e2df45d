#include "settings/GroupIndex.h"

#include <algorithm>

namespace {

bool isFolded(const QString& name)
{
    return name == name.toCaseFolded();
}

} // namespace

void GroupIndex::reset(const QStringList& groups)
{
    unfoldedGroups.clear();
    for (const QString& group : groups)
        insert(group);
}

void GroupIndex::insert(const QString& group)
{
    const QString folded = group.toCaseFolded();
    if (folded != group)
        unfoldedGroups.emplace(folded, group);
}

void GroupIndex::remove(const QString& group)
{
    unfoldedGroups.erase({group.toCaseFolded(), group});
}

QStringList GroupIndex::groupsStartingWith(const QString& text,
                                           const StoreData::Groups& groups) const
{
    const QString folded = text.toCaseFolded();
    QStringList result;
    for (auto it = unfoldedGroups.lower_bound({folded, QString()});
         it != unfoldedGroups.end() && it->first.startsWith(folded); ++it) {
        if (it->second.startsWith(text, Qt::CaseInsensitive))
            result.append(it->second);
    }
    // The folded names that begin with the folded text lie together in the
    // store's order; the unfolded ones among them were listed above.
    // The top-level keys' group, named by the empty text, sorts first and
    // is no group of the listing (nor a text that starts with the empty one).
    auto it = groups.lowerBound(folded);
    if (it != groups.cend() && it.key().isEmpty())
        ++it;
    for (; it != groups.cend() && it.key().startsWith(folded); ++it) {
        const QString& name = it.key();
        if (isFolded(name) && name.startsWith(text, Qt::CaseInsensitive))
            result.append(name);
    }
    std::sort(result.begin(), result.end());
    return result;
}
