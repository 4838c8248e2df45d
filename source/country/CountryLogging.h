#pragma once

#include <QLoggingCategory>

// The log lines of the country table and its search window. Debug lines are
// off in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.country.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcCountry)
