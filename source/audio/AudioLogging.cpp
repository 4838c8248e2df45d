/*
 * Defines the audio decoders' log category, named quorvin.audio, declared in the header.
 */
#include "audio/AudioLogging.h"

Q_LOGGING_CATEGORY(lcAudio, "quorvin.audio")
