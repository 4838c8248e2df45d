#pragma once

#include <QLoggingCategory>

// The log lines of the remote client. Debug lines are off unless
// QT_LOGGING_RULES switches them on ("kandorel.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcKandorel)
