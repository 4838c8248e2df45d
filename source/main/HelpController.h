#pragma once

#include <QObject>
#include <QString>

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
