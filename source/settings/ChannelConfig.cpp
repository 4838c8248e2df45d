#include "settings/ChannelConfig.h"

#include <algorithm>
#include <array>

double ChannelConfig::defaultFrequency(int channel)
{
    // Channels 49, 53, ... 69 of the third board get a plan of their own.
    constexpr std::array<int, 6> kThirdBoardFreqs{889, 910, 957, 978, 1025, 1046};
    if (channel >= 49 && channel <= 69 && (channel - 49) % 4 == 0)
        return kThirdBoardFreqs[(channel - 49) / 4] / 10.0;

    constexpr std::array<int, 8> kAdjust{0, -2, -1, 2, 3, 1, 0, 1};
    const int n = std::max(channel - 1, 0);
    const int board = n / 24;
    const int slot = n % 24;
    const int tenths = std::min(875 + 3 * board + (slot * 85) / 10 + kAdjust[n % 8], 1080);
    // Divided, not multiplied by 0.1: the nearest double to the tenths, so
    // the text of the frequency is the frequency ("91.8").
    return tenths / 10.0;
}
