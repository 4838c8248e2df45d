/*
 * Defines the channel pages' logging category, declared in ChannelsLogging.h.
 */
#include "channels/ChannelsLogging.h"

Q_LOGGING_CATEGORY(lcChannels, "quorvin.channels")
