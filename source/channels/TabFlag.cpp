/*
 * Tool-bar strip holding an on-air icon, a band flag and the form's Spectrum. setOnAir and setBand
 * forward to the spectrum and switch the icons and tool tips. A press on the on-air icon emits
 * clickOnAir, and a press on the flag or in the spectrum's attenuation corner emits clickBand.
 */
#include "channels/TabFlag.h"

#include "channels/ChannelsLogging.h"
#include "channels/Spectrum.h"

#include "ui_FlagUI.h"

#include <QMouseEvent>

namespace {

// The attenuation is written in the right 15 % of the band display's lower
// half; a click there opens the band dialog like one on the flag.
constexpr double kCornerLeft = 0.85;
constexpr double kCornerTop = 0.5;

struct BandFlag
{
    const char* icon;
    const char* tip;
};

// Indexed by band number in the same order Spectrum::setBand uses: 0 for 87.5–108, 1 for 76–95, 2
// for 76–108 MHz.
const BandFlag kFlags[] = {
    {":/icons/flag36eu.png", QT_TRANSLATE_NOOP("TabFlag", "Europa FM-Band\n87.5 - 108.0 MHz")},
    {":/icons/flag36jpn.png", QT_TRANSLATE_NOOP("TabFlag", "Japan FM-Band\n76.0 - 95.0 MHz")},
    {":/icons/flag36br.png", QT_TRANSLATE_NOOP("TabFlag", "Brasilien FM-Band\n76.0 - 108.0 MHz")},
};

} // namespace

TabFlag::TabFlag(QWidget* parent) : QWidget(parent), ui(new Ui::FlagUI)
{
    ui->setupUi(this);
    // The main window and its tests know the strip by this name.
    setObjectName(QStringLiteral("tabFlag"));
    // Starting off air gives the icon a picture and tip before any state arrives.
    setOnAir(false);
}

TabFlag::~TabFlag()
{
    qCDebug(lcChannels, "~taf");
    delete ui;
}

Spectrum* TabFlag::spectrum() const
{
    return ui->spectrum;
}

void TabFlag::setOnAir(bool on)
{
    air = on;
    ui->spectrum->setOnAir(on);
    if (on) {
        ui->onair->setPixmap(QPixmap(QStringLiteral(":/icons/onair.png")));
        ui->onair->setToolTip(tr("FM Modulator HF aktiv\nKanäle werden gesendet"));
    } else {
        ui->onair->setPixmap(QPixmap(QStringLiteral(":/icons/offair.png")));
        ui->onair->setToolTip(tr("FM Modulator HF stumm\nKeine Kanäle werden gesendet"));
    }
}

void TabFlag::setBand(int band, int attenuation)
{
    shownBand = band;
    shownAttenuation = attenuation;
    ui->spectrum->setBand(band, attenuation);
    qCDebug(lcChannels, "taf: band %d attn %d", band, attenuation);
    // A band outside 0 to 2 still reaches the spectrum, which shows 87.5–108 MHz, but the flag
    // keeps its previous picture and tip.
    if (band < 0 || band >= int(std::size(kFlags)))
        return;
    ui->flag->setPixmap(QPixmap(QString::fromLatin1(kFlags[band].icon)));
    ui->flag->setToolTip(tr(kFlags[band].tip));
}

void TabFlag::mousePressEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    // The on-air icon is tested first, so it wins where areas overlap.
    if (ui->onair->geometry().contains(position))
        emit clickOnAir();
    else if (ui->flag->geometry().contains(position) || inAttenuationCorner(position))
        emit clickBand();
}

bool TabFlag::inAttenuationCorner(const QPoint& position) const
{
    QRect corner = ui->spectrum->geometry();
    // Only the top-left corner moves: a spectrum at x 100, y 2 and 321×30 px gives a corner from
    // (372, 17) to its own bottom right.
    corner.setTopLeft(QPoint(int(corner.x() + kCornerLeft * corner.width()),
                             int(corner.y() + kCornerTop * corner.height())));
    return corner.contains(position);
}
