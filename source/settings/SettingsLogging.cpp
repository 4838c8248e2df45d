/*
 * Defines the settings log category that the header declares, under the name "quorvin.settings".
 */
#include "settings/SettingsLogging.h"

Q_LOGGING_CATEGORY(lcSettings, "quorvin.settings")
