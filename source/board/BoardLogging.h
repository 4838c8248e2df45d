#pragma once

#include <QLoggingCategory>

// The log lines of the board threads, their programmes and RDS encoders, and
// the discovery. Debug lines are off in the program unless QT_LOGGING_RULES
// switches them on ("quorvin.board.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcBoard)
