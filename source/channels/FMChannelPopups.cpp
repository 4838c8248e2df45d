// The strip's popups (value sliders, source choosers, context menu) and its
// look at every size.
#include "channels/FMChannel.h"

#include "channels/ChannelsLogging.h"
#include "channels/Lister.h"
#include "channels/Slider.h"
#include "settings/FMSettings.h"

#include "ui_FMChannel.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {
// Sliders are at least this tall even over a shorter field, and their width follows from the
// height: a field 20 px tall gives a slider 33 high and 14 * 33 = 462 wide.
constexpr int kMinPopupHeight = 33;
constexpr int kPopupWidthFactor = 14;
// Time between sliderOut and the sliderHide it schedules; within it, moveBelow can still take a
// slider back out of the waiting list.
constexpr int kHideDelayMs = 100;
// Passed by openRDS as the second argument of showRDS, where findRDS passes -1.
constexpr int kRdsFileTab = 3;
// The gain slider's range is set on every opening, from this value up to 0 dB.
constexpr int kGainMin = -60;
} // namespace

// Each label's geometry is in its parent's coordinates; the first of the five that contains the
// point wins, and a point outside all of them gives nullptr.
QLabel* FMChannel::fieldAt(const QPoint& position) const
{
    for (QLabel* field : {ui->freq, ui->gain, ui->volm, ui->rds, ui->audio})
        if (field->geometry().contains(position))
            return field;
    return nullptr;
}

void FMChannel::mousePressEvent(QMouseEvent* event)
{
    // Only the left button opens popups; the context menu comes through contextMenuEvent instead.
    if (event->button() != Qt::LeftButton)
        return;
    QLabel* field = fieldAt(event->position().toPoint());
    if (field == ui->freq) {
        // moveBelow runs before setValue, so the value is set on every press, also when the press
        // closed an open slider.
        moveBelow(freqSlider, ui->freq);
        freqSlider->setValue(record.freq);
    } else if (field == ui->gain) {
        gainPopup->setRange(kGainMin, 0);
        gainPopup->setUnit(QStringLiteral("dB"));
        moveBelow(gainPopup, ui->gain);
        gainPopup->setValue(record.gain);
    } else if (field == ui->volm) {
        moveBelow(volumePopup, ui->volm);
        volumePopup->setValue(record.volm);
    } else if (field == ui->rds && store) {
        openChooser(rdsList, ui->rds, store->rdsSourceNames(), record.idrds);
    } else if (field == ui->audio && store) {
        openChooser(audioList, ui->audio, store->audioSourceNames(), record.idaudio);
    } else {
        setFocus();
    }
}

// The chooser gets the field's size through field->rect(), whose corner is always (0, 0), and is
// shown before its list is filled with the names and the current id.
void FMChannel::openChooser(Lister* chooser, QLabel* field, const QMap<int, QString>& names,
                            int current)
{
    if (parentWidget())
        chooser->setFont(parentWidget()->font());
    chooser->setGeometry(field->rect());
    chooser->show();
    chooser->showList(names, current);
}

// A second click on the field closes its slider; otherwise the slider opens
// centred on the field's right edge, just below it, inside the screen.
void FMChannel::moveBelow(Slider* slider, QLabel* label)
{
    if (slider->isVisible()) {
        sliderHide();
        slider->hide();
        return;
    }
    // A slider left moments ago is still waiting for its delayed hide; dropping it here keeps that
    // timer from closing the slider about to open.
    waiting.removeAll(slider);
    // Any other slider still waiting is hidden now rather than when its timer fires.
    sliderHide();
    const int h = std::max(label->height(), kMinPopupHeight);
    const int w = kPopupWidthFactor * h;
    slider->resize(w, h);
    // Centred on the label's right edge: for a label 100 px wide and w = 462 the local x is 100 -
    // 231 = -131, just under the label's bottom.
    QPoint corner = label->mapToGlobal(QPoint(label->width() - w / 2, label->height()));
    if (QScreen* screen = label->screen()) {
        const QRect area = screen->virtualGeometry();
        // The virtual geometry spans all screens; with left 0 and right 1919 a 462 px slider is
        // kept between x 0 and 1458.
        corner.setX(std::max(area.left(), std::min(corner.x(), area.right() + 1 - w)));
        // Only the bottom is held inside the area: a slider below the screen moves up, none is
        // pushed down.
        corner.setY(std::min(corner.y(), area.bottom() + 1 - h));
    } else {
        qCDebug(lcChannels, "moveBelow: screen not found");
    }
    slider->move(corner);
    slider->show();
    // The slider needs the focus so keys reach it and wheelEvent forwards the wheel to it.
    slider->activateWindow();
    slider->setFocus();
}

void FMChannel::closePopups()
{
    for (Slider* slider : {freqSlider, gainPopup, volumePopup})
        slider->hide();
    for (Lister* chooser : {audioList, rdsList})
        chooser->hidePopup();
}

// Each call starts its own timer; the sender joins the waiting list only if it is a widget, and a
// timer firing after another one emptied the list hides nothing.
void FMChannel::sliderOut()
{
    if (auto* widget = qobject_cast<QWidget*>(sender()))
        waiting.append(widget);
    QTimer::singleShot(kHideDelayMs, this, &FMChannel::sliderHide);
}

void FMChannel::sliderHide()
{
    // QPointer entries turn null when their widget is destroyed, so those are skipped.
    for (const QPointer<QWidget>& widget : std::as_const(waiting))
        if (widget)
            widget->hide();
    waiting.clear();
}

// The wheel goes to the first slider that holds the focus; otherwise the event is ignored and
// passes on to the parent.
void FMChannel::wheelEvent(QWheelEvent* event)
{
    for (Slider* slider : {freqSlider, gainPopup, volumePopup}) {
        if (slider->hasFocus()) {
            QCoreApplication::sendEvent(slider, event);
            return;
        }
    }
    event->ignore();
}

void FMChannel::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is rebuilt on every request, with actions only for the field under the pointer.
    menu->clear();
    const QPoint position = event->pos();
    const QIcon find(QStringLiteral(":/icons/find.png"));
    if (ui->rds->geometry().contains(position)) {
        menu->addAction(find, tr("Zeige RDS Quelle"), this, &FMChannel::findRDS);
        // The TMC entry appears only when the current RDS source has a nonzero tmcsi.
        if (store && store->rdsSource(record.idrds).tmcsi != 0)
            menu->addAction(find, tr("Zeige TMC Quelle"), this, &FMChannel::findTMC);
        menu->addSeparator();
        menu->addAction(QIcon(QStringLiteral(":/icons/edit.png")), tr("RDS aus Datei senden"), this,
                        &FMChannel::openRDS);
    } else if (ui->audio->geometry().contains(position)) {
        menu->addAction(find, tr("Zeige Audio Quelle"), this, &FMChannel::findAudio);
    }
    // A right click outside the RDS and audio fields adds nothing, and then no menu opens.
    if (!menu->isEmpty())
        menu->popup(event->globalPos());
}

void FMChannel::findRDS()
{
    emit showRDS(record.idrds, -1);
}

void FMChannel::openRDS()
{
    emit showRDS(record.idrds, kRdsFileTab);
}

void FMChannel::findAudio()
{
    emit showAudio(record.idaudio);
}

void FMChannel::findTMC()
{
    // tmcsi is read again at the click, not taken from when the menu was built.
    if (store)
        emit showTMC(int(store->rdsSource(record.idrds).tmcsi));
}

// The largest text size up to pixels at which a strip without a source
// still says so in full.
int FMChannel::fittingPixels(int pixels) const
{
    // Tries sizes downward from pixels until both placeholders fit their label's content width
    // less its indent; if none fits above 1 the loop stops at 1, and a start of 1 or less comes
    // back unchanged.
    const std::pair<QLabel*, QString> fields[] = {{ui->rds, tr("<kein RDS>")},
                                                  {ui->audio, tr("<kein Audio>")}};
    QFont font = ui->freq->font();
    for (; pixels > 1; --pixels) {
        font.setPixelSize(pixels);
        const QFontMetrics metrics(font);
        const bool fit = std::all_of(std::begin(fields), std::end(fields), [&](const auto& field) {
            const int room = field.first->contentsRect().width() - field.first->indent();
            return metrics.horizontalAdvance(field.second) <= room;
        });
        if (fit)
            break;
    }
    return pixels;
}

void FMChannel::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The gradient's end point is in pixels, so it is rebuilt whenever the height changes.
    QLinearGradient shade(0, 0, 0, height());
    shade.setColorAt(0, Qt::black);
    shade.setColorAt(1, QColor(0x30, 0x30, 0x30));
    QPalette look = palette();
    look.setBrush(QPalette::Window, shade);
    setPalette(look);

    // More room, more spacing: 1 pixel at the smallest strip, up to 5.
    const int spacing = (width() * height() - 14700) * 4 / 45500 + 1;
    // Traced: an area of 14700 gives 0 + 1 = 1; 60200 gives 4 + 1 = 5; 10000 gives 0 after
    // truncation and 1; 100000 gives 8, held to 5.
    layout()->setSpacing(std::clamp(spacing, 1, 5));

    // The first guess is the smaller of 15 % of the frequency field's width and 80 % of its
    // height: 200 x 30 px gives min(30, 24) = 24.
    const int pixels = fittingPixels(
        int(std::min(0.15 * ui->freq->width(), 0.8 * ui->freq->height())));
    // Smaller at once, so nothing is cut; larger only by two pixels or more,
    // so the fields do not flicker while the window is dragged.
    if (pixels <= 0 || (pixels >= labelPixels && pixels - labelPixels < 2))
        return;
    // Reached when the size shrinks, say 18 after 20, or grows by at least two, 22 after 20; 21
    // after 20 returned above, and so did a size of 0 or less.
    labelPixels = pixels;
    QFont font = ui->freq->font();
    font.setPixelSize(pixels);
    // Below 16 px the default strategy is kept; from 16 px up antialiasing is preferred.
    font.setStyleStrategy(pixels < 16 ? QFont::PreferDefault : QFont::PreferAntialias);
    // All five fields share the size computed from the frequency field's font.
    for (QLabel* field : {ui->freq, ui->gain, ui->volm, ui->rds, ui->audio})
        field->setFont(font);
}
