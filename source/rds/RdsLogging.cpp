/*
 * Defines the RDS logging category that the header declares.
 */
#include "rds/RdsLogging.h"

Q_LOGGING_CATEGORY(lcRds, "quorvin.rds")
