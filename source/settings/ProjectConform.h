#pragma once

#include "settings/KeyInfo.h"

#include <QString>

class Settings;

// Brings the numbers, lists and texts of a project file into the schema's
// ranges before they are read, with the checks SET applies: what SET
// refuses is never sent because a file held it. Holds no state.
class ProjectConform
{
public:
    explicit ProjectConform(Settings& store);

    void conformToSchema();

private:
    void conformValue(const QString& storedKey, const KeyInfo& info);
    void conformListValue(const QString& storedKey, const KeyInfo& info);
    void conformText(const QString& storedKey, const KeyInfo& info);
    void conformOdaGroups(const QString& group);
    void conformErtFlag(const QString& group);

    Settings& store;
};
