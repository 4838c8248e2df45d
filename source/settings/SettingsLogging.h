#pragma once

#include <QLoggingCategory>

// The log lines of the store, its project files and the application ini.
// Debug lines are off in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.settings.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
