#pragma once

#include "settings/GroupRate.h"

#include <QSharedData>
#include <QSharedDataPointer>

#include <array>
#include <cstddef>

// The rate table of an RDS source, one row per group type and version.
// Most sources of a large project leave every row as it starts (no type on,
// no rate): such a table holds nothing but a null reference, where the rows
// themselves take 640 bytes a source. A table with a row of its own is
// shared between copies until one changes (implicitly shared), as the
// record's texts and lists are. Reads as the array of rows it stands for.
class GroupRates
{
public:
    using Rows = std::array<GroupRate, GroupRate::kGroupCount>;

    GroupRates() = default;
    GroupRates(const Rows& rows) { *this = rows; }
    GroupRates& operator=(const Rows& rows);

    // Every row as it starts.
    void clear() { table.reset(); }

    const GroupRate& operator[](std::size_t type) const { return rows()[type]; }
    // The table takes rows of its own here, whatever the caller then does.
    GroupRate& operator[](std::size_t type);

    const Rows& rows() const;
    operator const Rows&() const { return rows(); }

    bool operator==(const GroupRates& other) const { return rows() == other.rows(); }
    bool operator==(const Rows& other) const { return rows() == other; }

private:
    struct Table : QSharedData
    {
        Rows rows{};
    };
    QSharedDataPointer<Table> table;
};
