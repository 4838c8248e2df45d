#include "settings/ProjectKeyRules.h"

#include "settings/KeyCommands.h"
#include "settings/RdsTextRoom.h"

ProjectKeyRules::ProjectKeyRules(Find find) : find(std::move(find)) {}

const QList<ProjectKeyRules::Rule>& ProjectKeyRules::of(const QString& family,
                                                        const QStringList& names)
{
    Known& known = lastOf[family];
    // A list shared with the group before compares by its address.
    if (known.rules.isEmpty() || known.names != names) {
        known.names = names;
        known.rules.clear();
        known.rules.reserve(names.size());
        for (const QString& name : names)
            known.rules.append(ruleOf(family, name));
    }
    return known.rules;
}

ProjectKeyRules::Rule ProjectKeyRules::ruleOf(const QString& family, const QString& name)
{
    // A key of the family's first group: the group's number does not change
    // which schema key it is.
    const QString stored = family + QLatin1String(".1/") + name;
    Rule rule;
    rule.isLayoutKey = RdsTextRoom::isLayoutKey(name);
    rule.schemaKey = KeyCommands::resolveKey(stored);
    auto [kind, info] = find(stored);
    if (kind != Rule::None && info) {
        rule.kind = kind;
        infos.push_back(std::move(*info));
        rule.info = &infos.back();
    }
    return rule;
}
