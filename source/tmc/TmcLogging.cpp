/*
 * Defines the lcTmc logging category under the name quorvin.tmc.
 */
#include "tmc/TmcLogging.h"

Q_LOGGING_CATEGORY(lcTmc, "quorvin.tmc")
