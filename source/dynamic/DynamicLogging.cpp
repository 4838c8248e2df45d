/*
 * Defines the logging category declared in the header, under the name quorvin.dynamic.
 */
#include "dynamic/DynamicLogging.h"

Q_LOGGING_CATEGORY(lcDynamic, "quorvin.dynamic")
