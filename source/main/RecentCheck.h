#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>

// Whether the files of the recent list exist, asked off the window's
// thread: a recent project on a mount that never answers must not hold the
// window, the boards' start or the control server. Each file is asked in a
// thread of its own, so one that never answers holds back no other; it is
// not asked again while its answer is still out.
class RecentCheck : public QObject
{
    Q_OBJECT
public:
    explicit RecentCheck(QObject* parent = nullptr);

    // Asks about every path anew, except those still waiting for an answer.
    void ask(const QStringList& paths);
    // The latest answer about path: false while none has come.
    bool found(const QString& path) const { return answers.value(path, false); }

signals:
    // An answer about path came.
    void answered(const QString& path);

private:
    void take(const QString& path, bool exists);

    QHash<QString, bool> answers;
    QSet<QString> waiting;
};
