#pragma once

#include "settings/KeyInfo.h"

#include <QString>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

// Puts the store's rule of a key on the field of a page that edits it, so a
// form offers what the store takes and the board sends, and the two cannot
// drift apart. The numbers a form file holds are defaults only.
class SchemaLimits
{
public:
    // The rule of a key ("rds.rp1") or of one field of its list items
    // (field from 0).
    static KeyInfo rule(const QString& schemaKey, int field = -1);

    // The key's bounds.
    static void apply(QSpinBox* box, const QString& schemaKey, int field = -1);
    // A value stored in units of 1/scale (tenths of a second as 10).
    static void apply(QDoubleSpinBox* box, const QString& schemaKey, double scale = 1);
    // The longest text the key holds.
    static void apply(QLineEdit* edit, const QString& schemaKey);
    // A rate whose sign sits in a box of its own (a filler rate is stored
    // negative): the most the box offers is the bound's magnitude, its
    // least stays the form's own.
    static void applyMagnitude(QSpinBox* box, const QString& schemaKey, int field);
};
