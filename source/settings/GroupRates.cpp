/*
 * Rows equal to the start rows drop the table to a null reference; reading a null table returns
 * the shared constant start rows.
 */
#include "settings/GroupRates.h"

namespace {

const GroupRates::Rows kStartRows{};

} // namespace

GroupRates& GroupRates::operator=(const Rows& rows)
{
    if (rows == kStartRows) {
        table.reset();
        return *this;
    }
    if (!table)
        table = new Table;
    table->rows = rows;
    return *this;
}

GroupRate& GroupRates::operator[](std::size_t type)
{
    // Any writable access allocates a table first, so the constant start rows are never written.
    if (!table)
        table = new Table;
    return table->rows[type];
}

const GroupRates::Rows& GroupRates::rows() const
{
    return table ? table->rows : kStartRows;
}
