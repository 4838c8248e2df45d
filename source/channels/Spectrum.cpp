/*
 * Draws the 76–108 MHz strip: a frame with hatching outside the chosen band, scale labels sized to
 * fit, and, while on air, one bar per used channel plus marks for third-order products.
 * setChannel, setChannelCount and notify update the channel records and only flag the product map
 * as stale. When on air, paintEvent calls intermodulation(), so recount runs at most once before
 * paintIntermod and paintChannels read the map directly. labels() retries labelsAt with ever
 * smaller fonts until apart() accepts the layout, and a double click toggles both kinds of product
 * marks.
 */
#include "channels/Spectrum.h"

#include "channels/ChannelsLogging.h"
#include "settings/RunTimeKeys.h"
#include "settings/SetHandler.h"
#include "settings/SetValue.h"
#include "settings/Settings.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Every channel starts at this distance until notify reports one; 100 MHz is above kWideDistance,
// so such bars draw green.
constexpr double kNoNeighbour = 100.0; // MHz: far from any other carrier
constexpr double kPixelsPerMHz = 10.0;
// Distances of at least 0.3 MHz draw green, at least 0.2 MHz yellow, and anything nearer draws a
// thick red bar.
constexpr double kWideDistance = 0.3;  // MHz
constexpr double kCloseDistance = 0.2; // MHz
// A gain of 0 dB gives a full-height bar and -60 dB a bar of no height; see paintChannels.
constexpr double kMinimumGainDb = -60.0;
// Each product at one frequency lengthens its mark by 0.4 px, so ten products make a 4 px mark,
// capped three pixels short of the bottom.
constexpr double kMarkPerProduct = 0.4; // px

// Heights of the labels' fonts as shares of the strip's height: the scale's
// numbers and "MHz"; the two lines of the attenuation corner.
constexpr double kLabelShare = 0.75;
constexpr double kCornerShare = 0.4;
// Neither font shrinks below 6 px; if even the 6 px layout collides, it is drawn anyway.
constexpr int kSmallestLabel = 6; // px
constexpr int kLabelGap = 5;      // px between neighbouring labels

constexpr QRgb kFrame = 0x363636;
constexpr QRgb kGround = 0x101010;
constexpr QRgb kHatch = 0x504040;
constexpr QRgb kLabel = 0x404040;
constexpr QRgb kAttenuation = 0xc02020;
constexpr QRgb kProduct = 0x804040;
constexpr QRgb kWide = 0x60e060;
constexpr QRgb kNear = 0xb0b020;
constexpr QRgb kClose = 0xa04040;
constexpr QRgb kHit = 0xc01010;

// Frequencies in 10 kHz steps, rounded half away from zero.
int tenKilohertz(double mhz)
{
    // Integer keys let sums and differences of carriers meet exactly: 98.3 MHz becomes 9830, and a
    // carrier and a product compare equal when they agree to 10 kHz.
    return int(std::lround(100.0 * mhz));
}

QRect inclusive(int left, int top, int right, int bottom)
{
    // The corner form makes right and bottom inclusive; when right is one less than left the box
    // has zero width, which is how an unhatched side draws nothing.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

Spectrum::Spectrum(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("spectrum"));
    dist.fill(kNoNeighbour);
    installEventFilter(new SetHandler(this));
    // 32 MHz at 10 px per MHz plus one column gives 321 px, so xOf maps 76 MHz to x 0, 87.5 MHz to
    // 115 and 108 MHz to 320.
    setFixedWidth(int(scaleSpan * kPixelsPerMHz + 1.0));
}

Spectrum::~Spectrum()
{
    qCDebug(lcChannels, "~Spectrum");
}

void Spectrum::setChannel(const ChannelConfig& config)
{
    // Channel numbers run from 1 to 96 and are stored one place lower; any other number leaves the
    // strip unchanged.
    if (config.channel < 1 || config.channel > kChannels)
        return;
    channels[config.channel - 1] = config;
    channelsChanged();
    update();
}

void Spectrum::setChannelCount(int n)
{
    // Only the upper end is clamped; channels at or above count keep their records but are neither
    // counted nor drawn.
    count = std::min(n, kChannels);
    channelsChanged();
    update();
}

void Spectrum::setBand(int band, int attenuationDb)
{
    // Band 2 spans the whole scale, band 1 ends at 95 MHz, and any other value, 0 included, gives
    // 87.5–108 MHz.
    switch (band) {
    case 2:
        bandMin = 76.0;
        bandMax = 108.0;
        break;
    case 1:
        bandMin = 76.0;
        bandMax = 95.0;
        break;
    default:
        bandMin = 87.5;
        bandMax = 108.0;
        break;
    }
    attenuation = attenuationDb;
    setToolTip(
        QStringLiteral("FM-Band\n%1 - %2 MHz").arg(bandMin, 0, 'f', 1).arg(bandMax, 0, 'f', 1));
    update();
}

void Spectrum::setOnAir(bool on)
{
    onAir = on;
    update();
}

void Spectrum::notify(SetValue* event)
{
    QString head;
    QString tail;
    // Keys without instance numbers are ignored; channel-info keys are taken only for the
    // distance, and for every other key the tail picks the field.
    const QList<int> instances = Settings::parseKey(event->key, head, tail);
    if (instances.isEmpty())
        return;
    if (head.startsWith(RunTimeKeys::kChannelInfo) && !tail.endsWith(RunTimeKeys::kDistance))
        return;
    for (int n : instances) {
        // An instance outside 1 to 96 stops the loop, but instances already handled keep their
        // change and the strip still repaints.
        if (n < 1 || n > kChannels)
            break;
        ChannelConfig& channel = channels[n - 1];
        // Distance and gain leave the product map valid; only frequency and use change which
        // products exist.
        if (tail == RunTimeKeys::kDistance) {
            dist[n - 1] = event->value.toDouble();
        } else if (tail == QLatin1String("/freq")) {
            channel.freq = event->value.toDouble();
            channelsChanged();
        } else if (tail == QLatin1String("/used")) {
            channel.used = event->value.toBool();
            channelsChanged();
        } else if (tail == QLatin1String("/gain")) {
            channel.gain = qint8(event->value.toInt());
        } else {
            // The tail is the same for every instance, so an unknown one leaves before any change
            // and skips the repaint.
            return;
        }
    }
    update();
}

void Spectrum::mouseDoubleClickEvent(QMouseEvent*)
{
    // This toggles both the brackets and the red lines over carriers that a product hits.
    showIntermod = !showIntermod;
    update();
}

void Spectrum::channelsChanged()
{
    intermodStale = true;
}

const QMap<int, int>& Spectrum::intermodulation()
{
    // The map is recounted only when a frequency, a channel's use or the channel count has changed
    // since the last count.
    if (intermodStale)
        recount();
    return intermod;
}

// Every unordered pair of used carriers, a carrier with itself included,
// against every third used carrier: f_i + f_j - f_k.
void Spectrum::recount()
{
    intermod.clear();
    intermodStale = false;
    std::vector<int> used;
    for (int i = 0; i < count; ++i) {
        if (channels[i].used)
            used.push_back(i);
    }
    for (size_t a = 0; a < used.size(); ++a) {
        // Because b starts at a, each pair is taken once and 2·f_a − f_c is included; c must
        // differ from both. With 98.0, 98.4 and 99.0 MHz this yields nine products, among them
        // 2·98.0 − 98.4 = 97.6 MHz under key 9760. One used carrier gives none, two give two.
        for (size_t b = a; b < used.size(); ++b) {
            const int pair =
                tenKilohertz(channels[used[a]].freq) + tenKilohertz(channels[used[b]].freq);
            for (size_t c = 0; c < used.size(); ++c) {
                if (c != a && c != b)
                    ++intermod[pair - tenKilohertz(channels[used[c]].freq)];
            }
        }
    }
}

int Spectrum::xOf(double mhz) const
{
    // The mapping is linear over the pixel columns: at 321 px, 87.5 MHz gives 11.5 / 32 · 320 =
    // 115, rounded to the nearest column.
    return int(std::lround((mhz - scaleMin) / scaleSpan * (width() - 1)));
}

void Spectrum::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    paintScale(painter);
    paintLabels(painter);
    // Off air only the scale and labels show, and the product map is neither counted nor drawn.
    if (!onAir)
        return;
    // This brings the map up to date; paintIntermod and paintChannels read intermod directly and
    // rely on this call.
    intermodulation();
    if (showIntermod)
        paintIntermod(painter);
    paintChannels(painter);
}

void Spectrum::paintScale(QPainter& painter)
{
    const int w1 = width() - 1;
    const int h1 = height() - 1;
    painter.setPen(QColor(kFrame));
    painter.setBrush(QColor(kGround));
    painter.drawRect(inclusive(0, 0, w1 - 1, h1 - 1));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(QColor(kHatch), Qt::DiagCrossPattern));
    // The hatch fills left of the band up to its lower edge and right of it from its upper edge;
    // for the full 76–108 MHz band both boxes have zero width.
    painter.drawRect(inclusive(1, 1, xOf(bandMin), h1 - 1));
    painter.drawRect(inclusive(xOf(bandMax), 1, w1 - 1, h1 - 1));
    painter.setPen(QColor(kHatch));
    // The upper band edge also gets a full-height line; at 108 MHz it falls on the last column, x
    // 320.
    painter.drawLine(xOf(bandMax), 0, xOf(bandMax), h1);
}

void Spectrum::paintLabels(QPainter& painter)
{
    for (const Label& label : labels()) {
        painter.setFont(label.font);
        painter.setPen(label.colour);
        painter.drawText(label.box, Qt::AlignCenter, label.text);
    }
}

// The ground inside the frame.
QRect Spectrum::inner() const
{
    return inclusive(1, 1, width() - 3, height() - 3);
}

QFont Spectrum::labelFont(int pixels) const
{
    QFont label = font();
    // Pixel sizes are kept at 1 or more, which QFont requires.
    label.setPixelSize(std::max(1, pixels));
    label.setWeight(QFont::Bold);
    label.setStyleStrategy(QFont::PreferAntialias);
    return label;
}

// The largest labels that stand apart: the attenuation corner stacks the
// scale's end over the attenuation in the small font; the other labels
// shrink from three quarters of the height until none touches another.
QList<Spectrum::Label> Spectrum::labels() const
{
    const QRect room = inner();
    // The corner font starts at 40 % of the height minus one and shrinks until its two lines fit
    // the inner height, stopping at 6 px.
    int cornerPixels = int(kCornerShare * (height() - 1));
    while (cornerPixels > kSmallestLabel &&
           2 * QFontMetrics(labelFont(cornerPixels)).height() > room.height())
        --cornerPixels;
    const QFont small = labelFont(cornerPixels);
    QList<Label> shown;
    // Sizes run from 75 % of the height minus one down to 6 px, and the first layout that apart()
    // accepts wins; below a height of 9 px the loop never runs and no labels are drawn.
    for (int pixels = int(kLabelShare * (height() - 1)); pixels >= kSmallestLabel; --pixels) {
        shown = labelsAt(labelFont(pixels), small);
        if (apart(shown, room))
            break;
    }
    return shown;
}

QList<Spectrum::Label> Spectrum::labelsAt(const QFont& big, const QFont& small) const
{
    const QRect room = inner();
    const QFontMetrics bigMetrics(big);
    const QFontMetrics smallMetrics(small);
    const int bigTop = room.top() + (room.height() - bigMetrics.height()) / 2;
    // A box of the text's size with its left or right edge at x.
    const auto fromLeft = [](const QFontMetrics& m, const QString& text, int x, int top) {
        return QRect(x, top, m.horizontalAdvance(text), m.height());
    };
    const auto fromRight = [](const QFontMetrics& m, const QString& text, int x, int top) {
        const int w = m.horizontalAdvance(text);
        // The + 1 puts the box's inclusive right edge exactly on x.
        return QRect(x - w + 1, top, w, m.height());
    };
    const QColor grey(kLabel);
    const double scaleMax = scaleMin + scaleSpan;
    const QString low = QString::number(scaleMin, 'g', 6);
    const QString high = QString::number(scaleMax, 'g', 6);

    QList<Label> shown;
    shown.append({low, fromLeft(bigMetrics, low, room.left(), bigTop), big, grey});
    // With an attenuation, the right scale end shares its corner with the dB text: the scale end
    // at the top, the red attenuation at the bottom, both in the small font.
    if (attenuation != 0) {
        const QString att = QStringLiteral("%1 dB").arg(attenuation);
        shown.append({high, fromRight(smallMetrics, high, room.right(), room.top()), small, grey});
        shown.append(
            {att,
             fromRight(smallMetrics, att, room.right(), room.bottom() - smallMetrics.height() + 1),
             small, QColor(kAttenuation)});
    } else {
        shown.append({high, fromRight(bigMetrics, high, room.right(), bigTop), big, grey});
    }
    // The band's inner edge beside its hatch line.
    if (bandMin != scaleMin) {
        const QString edge = QString::number(bandMin, 'g', 6);
        shown.append(
            {edge, fromLeft(bigMetrics, edge, xOf(bandMin) + kLabelGap, bigTop), big, grey});
    } else if (bandMax != scaleMax) {
        const QString edge = QString::number(bandMax, 'g', 6);
        shown.append(
            {edge, fromRight(bigMetrics, edge, xOf(bandMax) - kLabelGap, bigTop), big, grey});
    }
    // "MHz" in the middle of the band, moved into the gap between the
    // labels on either side of that middle.
    const int middle =
        (std::max(room.left(), xOf(bandMin)) + std::min(room.right(), xOf(bandMax))) / 2;
    int left = room.left();
    int right = room.right();
    // Labels centred left of the middle push the left bound past their right edge plus the gap;
    // the others pull the right bound in.
    for (const Label& label : std::as_const(shown)) {
        if (label.box.center().x() < middle)
            left = std::max(left, label.box.right() + kLabelGap + 1);
        else
            right = std::min(right, label.box.left() - kLabelGap - 1);
    }
    const QString mhz = QStringLiteral("MHz");
    const int w = bigMetrics.horizontalAdvance(mhz);
    // When the gap is narrower than the text, the box starts at the left bound and may overlap,
    // and apart() then rejects this font size.
    const int x = std::clamp(middle - w / 2, left, std::max(left, right - w + 1));
    shown.append({mhz, QRect(x, bigTop, w, bigMetrics.height()), big, grey});
    return shown;
}

bool Spectrum::apart(const QList<Label>& labels, const QRect& room)
{
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Each box must lie wholly inside the frame and meet no other box; one failure rejects the
        // whole layout.
        if (!room.contains(labels.at(i).box))
            return false;
        for (qsizetype j = i + 1; j < labels.size(); ++j) {
            if (labels.at(i).box.intersects(labels.at(j).box))
                return false;
        }
    }
    return true;
}

// A small bracket hanging from the top edge, longer the more products land
// on that frequency.
void Spectrum::paintIntermod(QPainter& painter)
{
    const int h1 = height() - 1;
    painter.setPen(QColor(kProduct));
    for (auto it = intermod.cbegin(); it != intermod.cend(); ++it) {
        // Keys are in 10 kHz, so multiplying by 0.01 turns them back into MHz.
        const int x = xOf(it.key() * 0.01);
        const int y = int(std::min(kMarkPerProduct * it.value(), double(h1 - 3)));
        // Two uprights one pixel either side of the frequency are joined by a crossbar at their
        // foot.
        painter.drawLine(x - 1, 0, x - 1, y);
        painter.drawLine(x + 1, 0, x + 1, y);
        painter.drawLine(x - 1, y, x + 1, y);
    }
}

void Spectrum::paintChannels(QPainter& painter)
{
    const int h1 = height() - 1;
    for (int i = 0; i < count; ++i) {
        const ChannelConfig& channel = channels[i];
        if (!channel.used)
            continue;
        if (dist[i] >= kWideDistance)
            painter.setPen(QColor(kWide));
        else if (dist[i] >= kCloseDistance)
            painter.setPen(QColor(kNear));
        else
            painter.setPen(QPen(QColor(kClose), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        const int x = xOf(channel.freq);
        // Gain in dB is scaled so that 0 dB reaches the top and -60 dB the bottom: with h1 = 30,
        // -20 dB gives y = 10 and a 20 px bar.
        const int y = int(std::lround(channel.gain * (h1 / kMinimumGainDb)));
        painter.drawLine(x, y, x, h1);
        // A carrier whose 10 kHz frequency equals a product's key gets a red line from the top, as
        // long as that product's mark.
        const auto hit = intermod.constFind(tenKilohertz(channel.freq));
        if (showIntermod && hit != intermod.cend()) {
            painter.setPen(QColor(kHit));
            painter.drawLine(x, 0, x, int(std::min(kMarkPerProduct * hit.value(), double(h1 - 3))));
        }
    }
}
