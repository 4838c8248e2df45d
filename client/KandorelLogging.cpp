/*
 * Defines the remote client's log category, named kandorel, declared in the header.
 */
#include "client/KandorelLogging.h"

Q_LOGGING_CATEGORY(lcKandorel, "kandorel")
