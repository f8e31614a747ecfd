#include "shell/Application.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include <QEvent>

namespace shell {

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        tellUncaught(e, receiver);
        return false;
    }
}

void tellUncaught(const db::DbError& e, const QObject* receiver)
{
    // The window's own catch was missing: the log keeps where, for whoever mends it.
    qWarning("database error left an event handler of %s \"%s\": %s %s", receiver ? receiver->metaObject()->className() : "?",
             receiver ? qPrintable(receiver->objectName()) : "", qPrintable(e.message()), qPrintable(e.detail()));
    ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
}

}
