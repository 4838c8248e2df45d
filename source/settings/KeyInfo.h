#pragma once

#include <QString>

#include <vector>

// Schema entry of one key: value type, inclusive bounds, step, unit and help.
struct KeyInfo
{
    enum Type : int
    {
        None = 0,
        Integer = 1, // a flag when the bounds are 0 and 1
        Double = 2,
        String = 3, // the bounds limit the length
        IdLink = 4, // number of another record; unit names its family
        Hex = 5,
        List = 0x100, // flag: a blank-separated list of values of the low byte's type
    };

    // A rule within the bounds: the values the encoder can carry (AirLimits).
    enum Domain : int
    {
        AnyValue = 0,
        AfFrequency = 1,  // the magnitude is a frequency that an AF code names
        OdaTypeA = 2,     // a group type whose version A eRT or RT+ can go out in
        OdaGroupWord = 3, // a block B whose group type an ODA may use
        TmcLabel = 4,     // a label number with a value that fits its width
        SampleRate = 5,   // a rate the board plays PCM at
        CodingName = 6,   // the name of a character coding the encoder knows
        CrtText = 7,      // a text whose characters the source's crt coding holds
        ErtText = 8,      // the same in the eRT codec (enc)
        LongPsText = 9,   // the same in the long PS codec (clps)
    };

    int type = None;
    double min = 0;
    double max = 0;
    double step = 0; // for a list: values in one item
    QString unit;
    QString help;
    int domain = AnyValue;
    QString name; // of one field of a list item, as error texts name it
    // The fields of one item of a list, in order, each with its own rule;
    // empty when every value follows the entry's own. When the last field
    // repeats, its rule holds for any number of further values.
    std::vector<KeyInfo> fields;
    bool lastFieldRepeats = false;

    int valueType() const { return type & 0xff; }
    bool isList() const { return (type & List) != 0; }
    bool hasRange() const { return min != 0 || max != 0; }
    bool isFlag() const { return valueType() == Integer && min == 0 && max == 1; }
};
