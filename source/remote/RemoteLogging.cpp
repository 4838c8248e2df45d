/*
 * Defines the lcRemote category that the header declares, under the name quorvin.remote.
 */
#include "remote/RemoteLogging.h"

Q_LOGGING_CATEGORY(lcRemote, "quorvin.remote")
