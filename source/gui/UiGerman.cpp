/*
 * Picks the shown locale, German or US English, from uiGerman.
 */
#include "gui/UiGerman.h"

bool uiGerman = true;

QLocale uiLocale()
{
    return uiGerman ? QLocale(QLocale::German, QLocale::Germany)
                    : QLocale(QLocale::English, QLocale::UnitedStates);
}
