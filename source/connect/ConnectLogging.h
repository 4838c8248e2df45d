#pragma once

#include <QLoggingCategory>

// The log lines of the connect page and the board configuration over the
// serial line. Debug lines are off in the program unless QT_LOGGING_RULES
// switches them on ("quorvin.connect.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcConnect)
