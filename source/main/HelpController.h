#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QSettings;
class QWidget;

// The window's help menu and language: it owns the release notes, the
// About box, the manual and the update notice, and the language choice
// with the check marks of its two actions, the question on the first start
// and the switch that takes effect after a restart.
class HelpController : public QObject
{
    Q_OBJECT
public:
    static constexpr int kAskLanguageMs = 1000;

    // ini is not owned and must outlive the controller. window is the parent
    // of every dialog and is closed for a change of language; german and
    // english are the window's two language actions.
    HelpController(QSettings* ini, QWidget* window, QAction* german, QAction* english);

    // "Board/lang" in lower case, English when none is stored.
    QString language() const;

    // Runs askLang() kAskLanguageMs from now, once the window has shown.
    void askLangSoon();

    // The only way tests reach the controller's timer.
    class TestSeam;

public slots:
    void initLang();
    void askLang();
    void setLang(const QString& lang);
    void langDE();
    void langEN();

    void tryUpdate();
    void showReleaseNotes();
    void about();
    void showDocu();

private:
    QSettings* ini;
    QWidget* window;
    QAction* actDE;
    QAction* actEN;
};

class HelpController::TestSeam
{
public:
    // Takes the place of askLangSoon()'s timer: it gets the delay and the
    // question, which it may run whenever it likes (after the controller
    // has gone the question does nothing). For the whole process: the window
    // starts the timer while it is being built. An empty one returns to the
    // timer.
    using Timer = std::function<void(int delayMs, const std::function<void()>& ask)>;
    static void setTimer(const Timer& timer);
};
