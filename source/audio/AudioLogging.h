#pragma once

#include <QLoggingCategory>

// The log lines of the audio decoders and their threads. Debug lines are off
// in the program unless QT_LOGGING_RULES switches them on
// ("quorvin.audio.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcAudio)
