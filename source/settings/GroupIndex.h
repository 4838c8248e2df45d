#pragma once

#include <QString>
#include <QStringList>

#include <set>
#include <utility>

// The top-level groups of a store by their case-folded names: the command
// layer lists the groups a text begins with, letter case ignored, at the
// cost of what it returns rather than of every group of a large project.
// Not thread-safe: the store's lock guards it.
class GroupIndex
{
public:
    void reset(const QStringList& groups);
    void insert(const QString& group);
    void remove(const QString& group);

    // In the order of the store's own listing of groups.
    QStringList groupsStartingWith(const QString& text) const;

private:
    // (case-folded name, name)
    std::set<std::pair<QString, QString>> foldedGroups;
};
