#pragma once

#include "settings/KeyInfo.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

// The rule each key of a group is held to as a project opens, found once for
// each list of key names. The groups of a family share their list (every RDS
// source has "ps", "rta", "eon/0/af"...), so a project of many sources looks
// its keys up in the schema once, not once for each source.
class ProjectKeyRules
{
public:
    struct Rule
    {
        enum Kind { None, Range, List, Text };
        Kind kind = None;
        // Into the rules' own table, which keeps its entries in place.
        const KeyInfo* info = nullptr;
        QString schemaKey;
        bool isLayoutKey = false;
    };

    // What a stored key ("rds.1/pty") is held to, and by which rule.
    using Found = std::pair<Rule::Kind, std::optional<KeyInfo>>;
    using Find = std::function<Found(const QString& storedKey)>;

    explicit ProjectKeyRules(Find find);

    // The rules of names, a group's sorted key names, in their order; valid
    // until the next call.
    const QList<Rule>& of(const QString& family, const QStringList& names);

private:
    struct Known
    {
        QStringList names;
        QList<Rule> rules;
    };

    Rule ruleOf(const QString& family, const QString& name);

    Find find;
    // The last list of each family, which the next group most likely shares.
    QHash<QString, Known> lastOf;
    std::deque<KeyInfo> infos;
};
