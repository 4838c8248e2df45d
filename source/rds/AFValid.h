#pragma once

#include <QValidator>

// Checks a typed AF frequency: FM in MHz (87.6-107.9) or LF/MF in kHz on
// the 9 kHz raster (153-279, 531-1602). A leading minus marks a method-B
// list head and is kept in front of the checked value. Off-raster and
// out-of-band values are either moved to the nearest value that can be sent
// (the EON lists) or left as typed and never acceptable, so the editor can
// refuse them and say why (the manual AF list).
class AFValid : public QValidator
{
    Q_OBJECT
public:
    enum class OffBand
    {
        Moved,
        Refused,
    };

    explicit AFValid(QObject* parent = nullptr, OffBand offBand = OffBand::Moved);
    ~AFValid() override;

    State validate(QString& input, int& pos) const override;
    void fixup(QString& input) const override;

    // A typed number in the user's locale or with a decimal point.
    static double toNumber(const QString& text, bool* ok = nullptr);
    // Whether a value without its sign, in MHz or kHz, is a frequency an
    // AF list can carry exactly.
    static bool sendable(double value);
    // The frequencies an AF list can carry, as the operator is told them.
    static QString rangeText();

private:
    State validateMoving(QString& input, int& pos) const;
    void fixupMoving(QString& input) const;

    OffBand offBand;
};
