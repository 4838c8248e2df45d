#pragma once

#include "settings/HeldText.h"

#include <QString>

// One RadioText+ tag: content type and text.
struct RTag
{
    int type = 0;
    QString text;
    // The row as the project holds it when a field does not read within
    // its rule (a rate "30.5", a PI "zzzz"): kept and written back as it
    // is, never sent. Empty for a row read whole.
    HeldText heldText{};

    bool held() const { return !heldText.isEmpty(); }

    bool operator==(const RTag&) const = default;
};
