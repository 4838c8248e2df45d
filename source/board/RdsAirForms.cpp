/*
 * Makes every air form once, from the source: the PS bytes, the PS as shown, RadioText A and B
 * with no song's tags, and whether the eRT codec is UTF-8.
 */
#include "board/RdsAirForms.h"

#include "board/RdsRadioText.h"
#include "board/RdsText.h"
#include "settings/RDSSource.h"

RdsAirForms RdsAirForms::of(const RDSSource& source)
{
    RdsAirForms forms;
    forms.ps = RdsAirText::ps(source).bytes;
    forms.shownPs = source.ps;
    RdsText::decodeEscapes(forms.shownPs, RdsText::kShortEscapeDigits);
    const QMap<int, QString> markers = RdsRadioText::tagTexts(source, {});
    for (int which = 0; which < 2; ++which)
        forms.radioText[size_t(which)] = RdsAirText::radioText(source, which, markers);
    // Compared through the codec lookup, so an unknown name, which falls back to UTF-8, also
    // counts as UTF-8.
    forms.ertUtf8 = RdsAirText::sameTextCodec(source.enc, QByteArrayLiteral("UTF-8"));
    return forms;
}
