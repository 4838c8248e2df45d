#pragma once

#include "settings/KeyInfo.h"

#include <QString>

#include <optional>

// How one value text is read against its key's schema entry, for every
// writer alike: a remote SET, a timeline event, a project file and the
// records that hand values to the boards. An integer key takes integer text
// only and a flag true, false, 1 or 0 in any letter case; what is stored is
// the normal form ("-30", "0"), so what a reader gets back is what the
// board was sent.
class ValueRule
{
public:
    enum class Verdict
    {
        Valid,
        Unreadable, // not a text of the key's type
        OutOfRange,
        WrongCount, // a list item with more values than it has fields
    };

    struct Result
    {
        Verdict verdict = Verdict::Valid;
        QString normal;    // the text to store; set when the value was readable
        double number = 0; // the value read, for clamping
    };

    // One value of an entry with bounds (a single value, or one value of a
    // list). Strings and entries without bounds pass as they are.
    static Result check(const KeyInfo& info, const QString& text);

    // A list item (or a whole list of single values): each value against
    // the rule of its field, or the entry's own. The failing field is named
    // by its index (from 0) and its rule; the normal form joins the values'
    // normal forms with single blanks.
    struct ItemResult
    {
        Verdict verdict = Verdict::Valid;
        QString normal;
        int field = -1; // the value that broke its rule
        KeyInfo rule;   // that value's rule; empty when every value is valid
    };
    static ItemResult checkItem(const KeyInfo& info, const QString& text);

    // Whether a value read within the bounds is one the encoder carries.
    static bool inDomain(const KeyInfo& info, qint64 number);

    static std::optional<bool> flag(const QString& text);
    static std::optional<qint64> integer(const QString& text);
};
