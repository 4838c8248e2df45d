#pragma once

#include "settings/KeyInfo.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// What the RDS encoder can put on air, for the value rules of the store,
// the encoder itself and the editors of the pages: the AF bands, the group
// types an open data application may use and the widths of the TMC labels.
// A value outside these limits would go out as something else, or not at
// all.
class AirLimits
{
public:
    // AF codes (IEC 62106, AF code tables): FM 87.6-107.9 MHz in 100 kHz
    // steps, LF 153-279 kHz and MF 531-1602 kHz in 9 kHz steps; all in the
    // store's unit of frequency x 10 (876 = 87.6 MHz, 1530 = 153 kHz).
    static constexpr int kFmFirst = 876;
    static constexpr int kFmLast = 1079;
    static constexpr int kLfFirst = 1530;
    static constexpr int kLfLast = 2790;
    static constexpr int kMfFirst = 5310;
    static constexpr int kMfLast = 16020;
    static constexpr int kLfMfStep = 90;

    // Whether an AF code names the frequency (x 10, without sign).
    static bool isAfFrequency(qint64 tenths);
    // The bands as error texts and log lines name them.
    static QString afBandsText();

    // Group type codes as block B carries them: type x 2, plus 1 for
    // version B (0A = 0, 3B = 7, 15B = 31).
    static bool odaMayUse(int groupCode);
    static QString odaGroupsText();

    // The group types (version A, 0..15) that eRT and RT+ can be sent in:
    // those an ODA may use that the encoder does not fill itself (3A
    // carries its announcements, 8A its TMC). 3A announces the type given,
    // so the scheduler must send it.
    static const QList<int>& odaTypesA();
    static bool isOdaTypeA(qint64 type);
    static QString odaTypesAText();

    // Bits of the value a TMC label of each number carries (ISO 14819-1,
    // optional content labels); 15 is reserved and carries none.
    static constexpr std::array<int, 16> kTmcLabelWidth = {3, 3,  5,  5,  5,  8,  8, 8,
                                                           8, 11, 16, 16, 16, 16, 0, 0};
    static constexpr int kTmcLabelShift = 16; // label text: number << 16 | value
    static constexpr int kLastTmcLabel = 14;
    // Whether a stored label (number << 16 | value) goes out as given.
    static bool isTmcLabel(qint64 label);
    // The free format of a TMC message: 28 bits in each of at most four
    // subsequent groups (the group sequence indicator has two bits). Each
    // label takes its four-bit number and its value.
    static constexpr int kTmcFreeFormatBits = 4 * 28;
    static constexpr int kTmcLabelNumberBits = 4;
    // Bits the labels of a message item take ("duration extent event place
    // send labels..."), under the item's rule; 0 for an item of another key.
    static int tmcLabelBits(const KeyInfo& info, const QString& item);

    // AF method A (IEC 62106, AF method A): the tuned frequency and at most
    // 24 alternatives; afu bit 3 chooses method B.
    static constexpr int kMethodAAlternatives = 24;
    static constexpr int kAfMethodB = 0x08;

    // The PCM rates a programme can run at, by the code the board takes
    // for each (0, 1, 2); any other rate would be played at 44100 Hz.
    static constexpr std::array<int, 3> kSampleRates = {32000, 44100, 48000};
    static bool isSampleRate(qint64 rate);
    static QString sampleRatesText();

    // Characters of the RDS fields that do not scroll: PS of another
    // network, PTYN, the TMC service provider name.
    static constexpr int kShortTextLength = 8;
};
