/*
 * Holds four global status colours. initStatusColours resets them to the plain Qt colours.
 * paletteColour derives them from the application palette's window colour: each keeps that
 * colour's lightness and alpha but takes a fixed hue and saturation. The helpers blend colours by
 * halving their component sums and name the scheme from that same window lightness.
 */
#include "gui/StatusColours.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace {

constexpr int kStatusSaturation = 180;
constexpr int kHueRed = 0;
constexpr int kHueGreen = 120;
constexpr int kHueBlue = 240;
constexpr int kHueYellow = 60;
// HSL lightness below which a window colour counts as dark.
constexpr int kDarkBelow = 128;

QColor windowColour()
{
    const QPalette palette = QApplication::palette();
    // Reads the palette's current colour group, so the result follows whichever group is current
    // when it is called.
    return palette.brush(palette.currentColorGroup(), QPalette::Window).color();
}

} // namespace

QColor statusRed = Qt::red;
QColor statusGreen = Qt::green;
QColor statusBlue = Qt::blue;
QColor statusYellow = Qt::yellow;

void initStatusColours()
{
    statusRed = Qt::red;
    statusGreen = Qt::green;
    statusBlue = Qt::blue;
    statusYellow = Qt::yellow;
}

void paletteColour()
{
    const QColor window = windowColour();
    statusRed = adjustLightness(window, kHueRed, kStatusSaturation);
    statusGreen = adjustLightness(window, kHueGreen, kStatusSaturation);
    statusBlue = adjustLightness(window, kHueBlue, kStatusSaturation);
    statusYellow = adjustLightness(window, kHueYellow, kStatusSaturation);
}

QColor adjustLightness(const QColor& colour, int hue, int saturation)
{
    // Inputs out of range are clamped: hue 400 becomes 359, and saturation -5 becomes 0.
    return QColor::fromHsl(std::clamp(hue, 0, 359), std::clamp(saturation, 0, 255),
                           colour.lightness(), colour.alpha());
}

QColor colourComponents(const QColor& a, const QColor& b)
{
    // Integer halving: a red of 255 against 0 gives 127.
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2,
                  (a.alpha() + b.alpha()) / 2);
}

QPalette blendedPalette(const QPalette& palette, QPalette::ColorRole role, const QColor& signal)
{
    QPalette blended = palette;
    // Loops over all colour groups (active, disabled, inactive), so the blend shows in whichever
    // state the widget is drawn.
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        const auto colourGroup = QPalette::ColorGroup(group);
        blended.setColor(colourGroup, role,
                         colourComponents(palette.color(colourGroup, role), signal));
    }
    return blended;
}

QString colourSchemeName()
{
    return windowColour().lightness() < kDarkBelow ? QStringLiteral("Dark")
                                                   : QStringLiteral("Light");
}
