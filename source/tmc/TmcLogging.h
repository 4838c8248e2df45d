#pragma once

#include <QLoggingCategory>

// The log lines of the TMC lists and the TMC page. Debug lines are off in the
// program unless QT_LOGGING_RULES switches them on
// ("quorvin.tmc.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcTmc)
