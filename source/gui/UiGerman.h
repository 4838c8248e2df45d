#pragma once

#include <QLocale>

// True while the stored language is anything but English. The country table
// and the TMC event texts read it to pick their German or English text.
extern bool uiGerman;

// The locale of the dates, data sizes and file types the window shows:
// German in the German window, English in the English one. The default
// locale stays English so that every number keeps its "." (Startup), so this
// is given to the widgets that show a date or a size, never made the default.
QLocale uiLocale();
