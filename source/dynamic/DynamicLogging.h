#pragma once

#include <QLoggingCategory>

// The log lines of the timeline and its events. Debug lines are off in the
// program unless QT_LOGGING_RULES switches them on
// ("quorvin.dynamic.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcDynamic)
