/*
 * Fills and places the take-over dialog for a board that another host holds. setText builds one
 * label from the lock record: the holder's address, port and name, the recent clients with their
 * ages, then the warning, and keeps the record for askedAbout(). accept() and reject() emit unlock
 * with the answer before the base class closes the dialog, and showEvent centres the dialog over
 * its parent each time it is shown.
 */
#include "gui/FMUnlock.h"

#include "gui/GuiLogging.h"
#include "ui_UnlockUI.h"

#include <QHostAddress>
#include <QShowEvent>
#include <QStyle>

namespace {

// Ages of recent hosts come in tenths of a second; beyond this the board
// only says "a while ago".
constexpr int kRecentAgeLimit = 129;
constexpr int kIconSize = 32;

QString dotted(quint32 ipv4)
{
    return QHostAddress(ipv4).toString();
}

QString ownerName(const QByteArray& identity)
{
    // Byte 0 of the identity is skipped and the name is read from the next kNameSize bytes;
    // trimmed() keeps NUL characters, so trailing ones are chopped here.
    QString name = QString::fromUtf8(identity.mid(1, BoardLock::kNameSize)).trimmed();
    while (name.endsWith(QChar(u'\0')))
        name.chop(1);
    return name;
}

} // namespace

FMUnlock::FMUnlock(QWidget* parent) : QDialog(parent), ui(new Ui::UnlockUI)
{
    ui->setupUi(this);
    setModal(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    ui->icon->setPixmap(warning.pixmap(kIconSize, kIconSize));
}

FMUnlock::~FMUnlock()
{
    qCDebug(lcGui, "~Unlock");
    delete ui;
}

void FMUnlock::setText(const BoardLock& lock, int boxNumber)
{
    shown = lock;
    // The box number is padded to three digits with zeros: 7 gives "#007".
    QString text =
        tr("Der Modulator #%1 ist bereits verbunden mit:").arg(boxNumber, 3, 10, QChar(u'0'));
    text += QStringLiteral("\n\n%1 : %2 ").arg(dotted(lock.holderIpv4)).arg(lock.holderPort);
    text += QStringLiteral(" %1\n\n").arg(ownerName(lock.holderIdentity));
    text += recentHosts(lock);
    text += tr("Wenn die Verbindung gekapert wird, wird die andere getrennt.\n"
               "Evtl. dort laufende Messungen werden abgebrochen!");
    ui->label->setText(text);
}

QString FMUnlock::text() const
{
    return ui->label->text();
}

QString FMUnlock::recentHosts(const BoardLock& lock)
{
    QString block;
    for (const BoardLock::Client& client : lock.clients) {
        // Entries with a zero address are skipped, and the "zuletzt:" heading is added only once a
        // client is listed.
        if (client.ipv4 == 0)
            continue;
        if (block.isEmpty())
            block = tr("zuletzt:") + QLatin1Char('\n');
        block += dotted(client.ipv4) + QStringLiteral(" : %1").arg(client.port);
        // lastSeen is in tenths: 129 prints "vor 12 Sekunden", while 130 and above print "vor
        // einer Weile".
        if (client.lastSeen > kRecentAgeLimit)
            block += tr(" vor einer Weile");
        else
            block += tr(" vor %1 Sekunden").arg(client.lastSeen / 10);
        block += QLatin1Char('\n');
    }
    if (!block.isEmpty())
        block += QLatin1Char('\n');
    return block;
}

void FMUnlock::accept()
{
    // The signal goes out before the base call hides the dialog.
    emit unlock(true);
    QDialog::accept();
}

void FMUnlock::reject()
{
    emit unlock(false);
    QDialog::reject();
}

// Centred over the tile that asks, so the user sees which board is meant.
void FMUnlock::showEvent(QShowEvent* event)
{
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->rect();
        const QSize frame = frameGeometry().size();
        // Half the difference of the two sizes, mapped from the parent's corner to screen
        // coordinates: a parent 400 wide and a frame 300 wide give an x offset of 50.
        const QPoint offset(qRound((area.width() - frame.width()) / 2.0),
                            qRound((area.height() - frame.height()) / 2.0));
        move(owner->mapToGlobal(area.topLeft() + offset));
    }
    QDialog::showEvent(event);
}
