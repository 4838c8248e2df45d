/*
 * Defines the logging category that GuiLogging.h declares.
 */
#include "gui/GuiLogging.h"

Q_LOGGING_CATEGORY(lcGui, "quorvin.gui")
