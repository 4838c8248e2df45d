/*
 * Fetches a key's rule from ParameterSchema, or one field's rule from its list, and copies its min
 * and max onto a spin box, or its max onto a line edit's length.
 */
#include "gui/SchemaLimits.h"

#include "settings/ParameterSchema.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

KeyInfo SchemaLimits::rule(const QString& schemaKey, int field)
{
    const KeyInfo info = ParameterSchema::info(schemaKey);
    if (field < 0)
        return info;
    // A field index past the list ends the program through qFatal instead of falling back to the
    // key's rule.
    if (size_t(field) >= info.fields.size())
        qFatal("no field %d of %s", field, qPrintable(schemaKey));
    return info.fields.at(size_t(field));
}

void SchemaLimits::apply(QSpinBox* box, const QString& schemaKey, int field)
{
    const KeyInfo info = rule(schemaKey, field);
    box->setRange(int(info.min), int(info.max));
}

void SchemaLimits::apply(QDoubleSpinBox* box, const QString& schemaKey, double scale)
{
    const KeyInfo info = rule(schemaKey);
    // Stored bounds 0 and 600 with scale 10 give the box 0.0 to 60.0.
    box->setRange(info.min / scale, info.max / scale);
}

void SchemaLimits::apply(QLineEdit* edit, const QString& schemaKey)
{
    edit->setMaxLength(int(rule(schemaKey).max));
}

void SchemaLimits::applyMagnitude(QSpinBox* box, const QString& schemaKey, int field)
{
    const KeyInfo info = rule(schemaKey, field);
    // Bounds -500 and 100 give 500; the box keeps its own minimum unless that exceeds 500.
    const int most = int(std::max(std::abs(info.min), std::abs(info.max)));
    box->setRange(std::min(box->minimum(), most), most);
}
