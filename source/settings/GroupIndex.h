#pragma once

#include "settings/StoreData.h"

#include <QString>
#include <QStringList>

#include <set>
#include <utility>

// The top-level groups of a store by their case-folded names: the command
// layer lists the groups a text begins with, letter case ignored, at the
// cost of what it returns rather than of every group of a large project.
// A name that is its own case fold ("rds.12", as the store files its keys)
// is found in the store's sorted groups themselves; only the others are
// kept here, so a large project's groups take no second copy.
// Not thread-safe: the store's lock guards it.
class GroupIndex
{
public:
    void reset(const QStringList& groups);
    void insert(const QString& group);
    void remove(const QString& group);

    // In the order of the store's own listing of groups; groups are the
    // store's groups, those this index was told of.
    QStringList groupsStartingWith(const QString& text, const StoreData::Groups& groups) const;

private:
    // (case-folded name, name) of the names that differ from their fold
    std::set<std::pair<QString, QString>> unfoldedGroups;
};
