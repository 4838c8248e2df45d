#pragma once

#include <QLoggingCategory>

// The log lines of the RDS page and its monitor. Debug lines are off in the
// program unless QT_LOGGING_RULES switches them on
// ("quorvin.rds.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcRds)
