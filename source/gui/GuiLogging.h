#pragma once

#include <QLoggingCategory>

// The log lines of what the pages and dialogs share. Debug lines are off in
// the program unless QT_LOGGING_RULES switches them on
// ("quorvin.gui.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcGui)
