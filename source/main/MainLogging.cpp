/*
 * Defines lcMain(), which returns the one category object the log macros use.
 */
#include "main/MainLogging.h"

Q_LOGGING_CATEGORY(lcMain, "quorvin.main")
