// Help menu and language of the window: release notes, About box, manual
// and the update notice; the check marks of the two language actions, the
// question on the first start, the switch that takes effect after a restart,
// and the release notes once after an update. Every dialog and warning goes
// through the one seam for modal questions; the manual and the product page
// through UrlOpener.
#include "main/HelpController.h"

#include "AboutForm.h"
#include "ui_LanguageUI.h"
#include "ui_UpdaterUI.h"

#include "gui/ModalQuestions.h"
#include "gui/UiGerman.h"
#include "main/FMManager.h"
#include "main/ProgramFolder.h"
#include "main/ReleaseNotes.h"
#include "main/UrlOpener.h"
#include "remote/ProductInfo.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace {

constexpr Qt::WindowFlags kCloseButtonOnly =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Sets up form on a dialog under the version text and runs it modally.
template <typename Form> int showForm(QWidget* parent, const QString& name)
{
    QDialog dialog(parent, kCloseButtonOnly);
    Form form;
    form.setupUi(&dialog);
    dialog.setObjectName(name);
    dialog.setWindowTitle(FMManager::versionText());
    dialog.adjustSize();
    return ModalQuestions::exec(&dialog);
}

const QString kLangKey = QStringLiteral("Board/lang");
const QString kSoftKey = QStringLiteral("Board/soft");
const QString kEnglish = QStringLiteral("en");
const QString kGerman = QStringLiteral("de");

HelpController::TestSeam::Timer& replacedTimer()
{
    static HelpController::TestSeam::Timer timer;
    return timer;
}

} // namespace

void HelpController::TestSeam::setTimer(const Timer& timer)
{
    replacedTimer() = timer;
}

HelpController::HelpController(QSettings* settings, QWidget* shownIn, QAction* german,
                               QAction* english)
    : QObject(shownIn), ini(settings), window(shownIn), actDE(german), actEN(english)
{
}

// Without a browser the button would do nothing: the address is given, so
// it can be opened by hand.
void HelpController::tryUpdate()
{
    if (showForm<Ui::UpdaterUI>(window, QStringLiteral("Updater")) != QDialog::Accepted)
        return;
    const QString page = QString::fromLatin1(ProductInfo::kProductPage);
    if (UrlOpener::open(QUrl(page)))
        return;
    ModalQuestions::ask(window, QMessageBox::Warning, tr("Updates"),
                        tr("Kein Browser konnte die Produktseite öffnen:\n%1").arg(page),
                        QMessageBox::Ok);
}

void HelpController::showReleaseNotes()
{
    ReleaseNotes notes(window, language());
    ModalQuestions::exec(&notes);
}

void HelpController::about()
{
    showForm<Ui::AboutUI>(window, QStringLiteral("About"));
}

// The manual is installed beside the program, not in whatever folder the
// program was started from; a menu entry that silently does nothing looks
// broken, so a missing file or viewer is said.
void HelpController::showDocu()
{
    const QString name = QStringLiteral("Quorvin_%1.pdf").arg(language());
    const QString file = ProgramFolder::filePath(name);
    if (QFileInfo::exists(file) && UrlOpener::open(QUrl::fromLocalFile(file)))
        return;
    ModalQuestions::ask(window, QMessageBox::Warning, tr("Dokumentation"),
                        tr("Die Dokumentation %1 konnte nicht geöffnet werden.")
                            .arg(QDir::toNativeSeparators(file)),
                        QMessageBox::Ok);
}

// --- language

QString HelpController::language() const
{
    return ini->value(kLangKey, kEnglish).toString().toLower();
}

void HelpController::initLang()
{
    const QString lang = language();
    uiGerman = lang != kEnglish;
    actEN->setChecked(lang == kEnglish);
    actDE->setChecked(lang == kGerman);
}

void HelpController::askLangSoon()
{
    if (!replacedTimer()) {
        QTimer::singleShot(kAskLanguageMs, this, &HelpController::askLang);
        return;
    }
    const QPointer<HelpController> controller(this);
    replacedTimer()(kAskLanguageMs, [controller] {
        if (controller)
            controller->askLang();
    });
}

// Without a stored language this is the first start: ask for one. After
// that, a new release shows its notes once.
void HelpController::askLang()
{
    const QString lang = ini->value(kLangKey).toString().toLower();
    if (!lang.isEmpty()) {
        if (ini->value(kSoftKey).toString() != FMManager::versionText()) {
            ini->setValue(kSoftKey, FMManager::versionText());
            showReleaseNotes();
        }
        return;
    }
    QDialog dialog(window, kCloseButtonOnly);
    Ui::LanguageUI form;
    form.setupUi(&dialog);
    connect(form.Beng, &QPushButton::clicked, this, &HelpController::langEN);
    connect(form.Bger, &QPushButton::clicked, this, &HelpController::langDE);
    ModalQuestions::exec(&dialog);
}

// The translation is installed at start-up only, so another language needs
// a restart; closing is the user's choice.
void HelpController::setLang(const QString& lang)
{
    if (language() == lang) {
        ini->setValue(kLangKey, lang);
        return;
    }
    const auto answer =
        ModalQuestions::ask(window, QMessageBox::Information, tr("Sprachwechsel"),
                            tr("Für den Sprachwechsel die Anwendung\nschließen und neu starten."),
                            QMessageBox::Close | QMessageBox::Cancel);
    if (answer != QMessageBox::Close)
        return;
    ini->setValue(kLangKey, lang);
    window->close();
}

void HelpController::langDE()
{
    setLang(kGerman);
    initLang();
}

void HelpController::langEN()
{
    setLang(kEnglish);
    initLang();
}
