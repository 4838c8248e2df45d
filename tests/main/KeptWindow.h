#pragma once

// A window that the rows of one test function share. Opening the window of
// four boards is most of a row's time under the sanitizers; rows that leave
// nothing behind which the next row looks at can share one. A row that
// failed may leave it in any state, so it goes with the failure.

#include "WindowKit.h"

#include <QTest>

#include <functional>
#include <memory>

class KeptWindow
{
public:
    // The window of the current test function, prepared before it opens;
    // rows that need a window prepared otherwise name another variant.
    WindowKit& get(const QString& variant = QString(),
                   const std::function<void(WindowKit&)>& prepare = {})
    {
        const QString wanted = purposeOf(variant);
        if (!kit || purpose != wanted) {
            kit.reset();
            kit = std::make_unique<WindowKit>();
            purpose = wanted;
            if (prepare)
                prepare(*kit);
            kit->open();
        }
        return *kit;
    }

    // For init(): a window of another test function goes.
    void dropIfNotForThisFunction()
    {
        if (kit && !purpose.startsWith(purposeOf(QString())))
            kit.reset();
    }

    // For cleanup().
    void dropIfFailed()
    {
        if (QTest::currentTestFailed())
            kit.reset();
    }

    void drop() { kit.reset(); }

private:
    static QString purposeOf(const QString& variant)
    {
        return QLatin1String(QTest::currentTestFunction()) + QLatin1Char('/') + variant;
    }

    std::unique_ptr<WindowKit> kit;
    QString purpose;
};
