/*
 * Routes message boxes, file choosers and dialogs through one place so that their answers can be
 * queued in advance. Each question is appended to a shared record first. A queued answer is then
 * used in first-in, first-out order. In unattended mode an unanswered question is logged and given
 * its default answer. Otherwise the real widget runs modally. All of this state lives in one
 * function-local static and is meant for the GUI thread.
 */
#include "client/ClientQuestions.h"

#include "client/KandorelLogging.h"

#include <QDebug>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QQueue>

namespace {

// fileNames feeds openFileName, dialogActions feeds exec, and asked keeps every question in the
// order it came; clear() empties all but unattended.
struct Queues
{
    QQueue<QString> fileNames;
    QQueue<std::function<int(QDialog*)>> dialogActions;
    QStringList asked;
    bool unattended = false;
};

// Questions are asked in the GUI thread only.
Queues& queues()
{
    static Queues q;
    return q;
}

// True, after a debug line, only in unattended mode; the caller then returns its default answer
// instead of showing a widget.
bool answeredUnattended(const QString& what)
{
    if (!queues().unattended)
        return false;
    qCDebug(lcKandorel, "unanswered question [%s]", qPrintable(what));
    return true;
}

} // namespace

void ClientQuestions::inform(QWidget* parent, const QString& title, const QString& text)
{
    // inform records the message text, while the other questions record their title.
    queues().asked.append(text);
    if (answeredUnattended(title))
        return;
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, parent);
    box.exec();
}

QString ClientQuestions::openFileName(QWidget* parent, const QString& title, const QString& start)
{
    queues().asked.append(title);
    // A queued name wins even in unattended mode, and an empty queued name reads as a cancel to
    // callers that test isEmpty().
    if (!queues().fileNames.isEmpty())
        return queues().fileNames.dequeue();
    if (answeredUnattended(title))
        return QString();
    QFileDialog dialog(parent, title, start);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

int ClientQuestions::exec(QDialog* dialog)
{
    // An untitled dialog is recorded under its object name, so it still leaves a recognisable
    // entry in asked().
    const QString title =
        dialog->windowTitle().isEmpty() ? dialog->objectName() : dialog->windowTitle();
    queues().asked.append(title);
    if (!queues().dialogActions.isEmpty()) {
        // The action may fill the dialog's fields before answering; for example,
        // setNextDialogResult(QDialog::Accepted) makes onConnect take the host and port the dialog
        // was opened with.
        const int result = queues().dialogActions.dequeue()(dialog);
        // Storing the result keeps dialog->result() in step with what a real exec() would leave.
        dialog->setResult(result);
        return result;
    }
    if (answeredUnattended(title)) {
        dialog->setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return dialog->exec();
}

void ClientQuestions::setNextFileName(const QString& name)
{
    queues().fileNames.enqueue(name);
}

void ClientQuestions::setNextDialogResult(int result)
{
    queues().dialogActions.enqueue([result](QDialog*) { return result; });
}

void ClientQuestions::setNextDialogAction(const std::function<int(QDialog*)>& action)
{
    queues().dialogActions.enqueue(action);
}

void ClientQuestions::setUnattended(bool on)
{
    queues().unattended = on;
}

QStringList ClientQuestions::asked()
{
    return queues().asked;
}

void ClientQuestions::clear()
{
    Queues& q = queues();
    q.fileNames.clear();
    q.dialogActions.clear();
    q.asked.clear();
}
