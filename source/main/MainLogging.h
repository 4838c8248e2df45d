#pragma once

#include <QLoggingCategory>

// The log lines of the program window and its start and end. Debug lines are
// off in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.main.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcMain)
