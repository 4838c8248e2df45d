#include "client/Kandorel.h"

#include <QApplication>
#include <QLoggingCategory>

int main(int argc, char* argv[])
{
    // Debug lines are off; QT_LOGGING_RULES, applied after these rules,
    // switches them on ("kandorel.debug=true").
    QLoggingCategory::setFilterRules(QStringLiteral("kandorel.debug=false"));
    QApplication app(argc, argv);
    Kandorel window;
    window.show();
    return app.exec();
}
