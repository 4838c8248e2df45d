#pragma once

#include <QLoggingCategory>

// The log lines of the channel pages and their audio sources. Debug lines are
// off in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.channels.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcChannels)
