/*
 * Defines the logging category declared in the header, under the name quorvin.country.
 */
#include "country/CountryLogging.h"

Q_LOGGING_CATEGORY(lcCountry, "quorvin.country")
