// The groups the encoder makes of a programme's store, as the independent
// decoder reads them: what a board would put on air for that programme.
#pragma once

#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"
#include "settings/FMSettings.h"

inline RdsTestDecoder encodedGroups(const FMSettings& store, int programme, double mhz,
                                    int groups)
{
    RdsEncoder encoder;
    encoder.setSource(store.rdsSource(programme), mhz);
    encoder.setTMCSource(store.tmcSource(programme));
    RdsTestDecoder decoder;
    for (int i = 0; i < groups; ++i) {
        quint8 out[13];
        encoder.generate(out);
        decoder.add(out);
    }
    return decoder;
}
