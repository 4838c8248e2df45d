/*
 * Routes every modal question (message boxes, file dialogs and dialog exec) through shared queues
 * in the GUI thread. Each question first logs its title, then takes a queued fixed answer, then a
 * queued function that answers later, and only then, unless unattended mode is on, shows a real
 * dialog. OpenQuestion keeps a stack of the dialogs running now. dismissAll rejects them innermost
 * first and switches on unattended mode, so any question still open, or asked later, returns its
 * dismissed answer. The setNext functions fill the queues, asked, askedTexts and unanswered report
 * what happened, and clear resets them.
 */
#include "gui/ModalQuestions.h"

#include "gui/FileDetailsModel.h"
#include "gui/GuiLogging.h"
#include "gui/UiGerman.h"

#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QPointer>
#include <QQueue>
#include <QTreeView>

namespace {

// Room for the side bar and the four columns of the detail view.
constexpr QSize kFileDialogSize(1040, 620);

// One instance, reached through queues(), holds the state that every question and setter shares.
struct Queues
{
    QQueue<QMessageBox::StandardButton> answers;
    QQueue<std::function<QMessageBox::StandardButton()>> laterAnswers;
    QQueue<QStringList> fileNames;
    QQueue<std::function<QStringList()>> laterFileNames;
    QString lastStart;
    QQueue<std::function<int(QDialog*)>> dialogActions;
    QStringList asked;
    QStringList texts;
    // When true, a question with nothing queued is not shown: it is counted in unanswered and
    // returns its dismissed answer.
    bool unattended = false;
    int unanswered = 0;
    // Dialogs running their own event loop right now, innermost last.
    QList<QPointer<QDialog>> open;
    // Counts dismissAll() calls, so a question knows it was dismissed while
    // it was open whatever its dialog returned.
    int dismissals = 0;
};

// Questions are asked in the GUI thread only.
Queues& queues()
{
    // Built on first use and kept until the program ends.
    static Queues q;
    return q;
}

void noteQuestion(const QString& title)
{
    queues().asked.append(title);
}

bool answeredUnattended(const QString& title)
{
    if (!queues().unattended)
        return false;
    ++queues().unanswered;
    qCDebug(lcGui, "unanswered question [%s]", qPrintable(title));
    return true;
}

// A dialog while it runs modally; tells afterwards whether dismissAll()
// came in meanwhile.
class OpenQuestion
{
public:
    // The dismissal count is taken at construction, so dismissed() is true only when dismissAll
    // ran while this question was open.
    explicit OpenQuestion(QDialog* dialog) : dismissalsBefore(queues().dismissals)
    {
        queues().open.append(dialog);
    }
    // Pops the last entry, which stays right only because questions are stack objects that end in
    // reverse order of creation.
    ~OpenQuestion() { queues().open.removeLast(); }
    OpenQuestion(const OpenQuestion&) = delete;
    OpenQuestion& operator=(const OpenQuestion&) = delete;

    bool dismissed() const { return queues().dismissals != dismissalsBefore; }

private:
    const int dismissalsBefore;
};

// The first button that the box offers, in this order, is the dismissed answer: Yes|No gives No,
// Ok alone gives Ok, and a set with none of these gives NoButton.
QMessageBox::StandardButton dismissedAnswer(QMessageBox::StandardButtons buttons)
{
    for (auto button : {QMessageBox::Cancel, QMessageBox::Close, QMessageBox::No,
                        QMessageBox::Abort, QMessageBox::Ok}) {
        if (buttons.testFlag(button))
            return button;
    }
    return QMessageBox::NoButton;
}

QStringList askFileNames(QWidget* parent, QFileDialog::FileMode fileMode, const QString& title,
                         const QString& start, const QString& filter)
{
    noteQuestion(title);
    // The start folder is recorded even when a queued answer returns before any dialog exists.
    queues().lastStart = start;
    if (!queues().fileNames.isEmpty())
        return queues().fileNames.dequeue();
    if (!queues().laterFileNames.isEmpty()) {
        const auto answer = queues().laterFileNames.dequeue();
        // A null entry counts as open while the function runs; if it calls dismissAll, the names
        // it returns are dropped.
        const OpenQuestion question(nullptr);
        const QStringList given = answer();
        return question.dismissed() ? QStringList() : given;
    }
    if (answeredUnattended(title))
        return {};
    QFileDialog dialog(parent, title, start, filter);
    ModalQuestions::shapeFileDialog(&dialog);
    // AnyFile is the save case, so only it gets the save accept mode.
    dialog.setAcceptMode(fileMode == QFileDialog::AnyFile ? QFileDialog::AcceptSave
                                                          : QFileDialog::AcceptOpen);
    dialog.setFileMode(fileMode);
    const OpenQuestion question(&dialog);
    // A rejected or dismissed dialog yields an empty list.
    if (dialog.exec() != QDialog::Accepted || question.dismissed())
        return {};
    return dialog.selectedFiles();
}

QString askFileName(QWidget* parent, QFileDialog::FileMode fileMode, const QString& title,
                    const QString& start, const QString& filter)
{
    const QStringList names = askFileNames(parent, fileMode, title, start, filter);
    return names.isEmpty() ? QString() : names.constFirst();
}

} // namespace

void ModalQuestions::shapeFileDialog(QFileDialog* dialog)
{
    // The proxy model and the "treeView" child that is looked up below are only there in Qt's own
    // dialog, not in a native one.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Sizes, dates and types in the window's language; set before the view
    // is shaped, as a new model resets the view's columns.
    dialog->setProxyModel(new FileDetailsModel(uiLocale(), dialog));
    dialog->setViewMode(QFileDialog::Detail);
    // Qt's own size (624 x 412) cuts the columns of the detail view.
    dialog->resize(kFileDialogSize);
    // The fixed widths Qt gives the columns cut long names and the date's
    // heading; the name takes what the other columns leave.
    if (auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        // Every column fits its contents and column 0, the name, stretches over the rest.
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

QMessageBox::StandardButton ModalQuestions::ask(QWidget* parent, QMessageBox::Icon icon,
                                                const QString& title, const QString& text,
                                                QMessageBox::StandardButtons buttons,
                                                QMessageBox::StandardButton defaultButton)
{
    noteQuestion(title);
    queues().texts.append(text);
    // A fixed answer is returned as queued, even when the box would not offer that button.
    if (!queues().answers.isEmpty())
        return queues().answers.dequeue();
    if (!queues().laterAnswers.isEmpty()) {
        const auto answer = queues().laterAnswers.dequeue();
        const OpenQuestion question(nullptr);
        const QMessageBox::StandardButton given = answer();
        return question.dismissed() ? dismissedAnswer(buttons) : given;
    }
    if (answeredUnattended(title))
        return dismissedAnswer(buttons);
    QMessageBox box(icon, title, text, buttons, parent);
    // With NoButton the box keeps its own choice of default.
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    const OpenQuestion question(&box);
    const auto answer = QMessageBox::StandardButton(box.exec());
    // A box closed by other means than a button returns no button of its
    // own; the caller must see it as dismissed, never as a go-ahead.
    if (question.dismissed() || !buttons.testFlag(answer))
        return dismissedAnswer(buttons);
    return answer;
}

QString ModalQuestions::openFileName(QWidget* parent, const QString& title, const QString& start,
                                     const QString& filter)
{
    return askFileName(parent, QFileDialog::ExistingFile, title, start, filter);
}

QString ModalQuestions::saveFileName(QWidget* parent, const QString& title, const QString& start,
                                     const QString& filter)
{
    return askFileName(parent, QFileDialog::AnyFile, title, start, filter);
}

QStringList ModalQuestions::openFileNames(QWidget* parent, const QString& title,
                                          const QString& start, const QString& filter)
{
    return askFileNames(parent, QFileDialog::ExistingFiles, title, start, filter);
}

int ModalQuestions::exec(QDialog* dialog)
{
    // An untitled dialog is logged under its object name.
    const QString title =
        dialog->windowTitle().isEmpty() ? dialog->objectName() : dialog->windowTitle();
    noteQuestion(title);
    if (!queues().dialogActions.isEmpty()) {
        const auto action = queues().dialogActions.dequeue();
        // The dialog counts as open while the action answers it.
        const OpenQuestion question(dialog);
        const int result = action(dialog);
        // The result is also set on the dialog, so callers reading dialog->result() see what was
        // returned.
        dialog->setResult(result);
        return result;
    }
    if (answeredUnattended(title)) {
        // Rejected is set on the dialog as well as returned.
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    const OpenQuestion question(dialog);
    const int result = dialog->exec();
    // A dismissal overrides whatever exec returned.
    return question.dismissed() ? int(QDialog::Rejected) : result;
}

void ModalQuestions::setNextAnswer(QMessageBox::StandardButton answer)
{
    queues().answers.enqueue(answer);
}

void ModalQuestions::setNextAnswerLater(const std::function<QMessageBox::StandardButton()>& answer)
{
    queues().laterAnswers.enqueue(answer);
}

void ModalQuestions::setNextFileName(const QString& name)
{
    // An empty name queues an empty list, which reads as a cancelled dialog.
    queues().fileNames.enqueue(name.isEmpty() ? QStringList() : QStringList{name});
}

void ModalQuestions::setNextFileNames(const QStringList& names)
{
    queues().fileNames.enqueue(names);
}

QString ModalQuestions::lastStart()
{
    return queues().lastStart;
}

void ModalQuestions::setNextFileNamesLater(const std::function<QStringList()>& names)
{
    queues().laterFileNames.enqueue(names);
}

void ModalQuestions::setNextDialogResult(int result)
{
    // The queued action ignores the dialog and returns the result.
    queues().dialogActions.enqueue([result](QDialog*) { return result; });
}

void ModalQuestions::setNextDialogAction(const std::function<int(QDialog*)>& action)
{
    queues().dialogActions.enqueue(action);
}

void ModalQuestions::dismissAll()
{
    Queues& q = queues();
    // Unattended mode stays on after this call until setUnattended(false), so questions asked
    // later are not shown either.
    q.unattended = true;
    ++q.dismissals;
    // Innermost first, so each outer dialog's loop is left in turn.
    for (auto it = q.open.crbegin(); it != q.open.crend(); ++it) {
        // Entries may be null: QPointer clears itself when a dialog is destroyed, and entries made
        // for later answers have no dialog.
        if (*it)
            (*it)->reject();
    }
}

int ModalQuestions::openQuestions()
{
    return int(queues().open.size());
}

void ModalQuestions::setUnattended(bool on)
{
    queues().unattended = on;
}

int ModalQuestions::unanswered()
{
    return queues().unanswered;
}

QStringList ModalQuestions::asked()
{
    return queues().asked;
}

QStringList ModalQuestions::askedTexts()
{
    return queues().texts;
}

// Leaves unattended, the dismissal count, the open stack and lastStart as they are.
void ModalQuestions::clear()
{
    Queues& q = queues();
    q.texts.clear();
    q.answers.clear();
    q.laterAnswers.clear();
    q.fileNames.clear();
    q.laterFileNames.clear();
    q.dialogActions.clear();
    q.asked.clear();
    q.unanswered = 0;
}
