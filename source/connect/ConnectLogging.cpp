/*
 * Defines the logging category that ConnectLogging.h declares, named quorvin.connect.
 */
#include "connect/ConnectLogging.h"

Q_LOGGING_CATEGORY(lcConnect, "quorvin.connect")
