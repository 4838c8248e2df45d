#pragma once

#include <QLoggingCategory>

// The log lines of the control server and the RDS data input servers. Debug
// lines are off in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.remote.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcRemote)
