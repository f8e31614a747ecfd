#include "shell/Application.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include <QEvent>
#include <exception>
#include <stdexcept>

namespace shell {

namespace {

const char* classOf(const QObject* receiver) { return receiver ? receiver->metaObject()->className() : "?"; }
QString nameOf(const QObject* receiver) { return receiver ? receiver->objectName() : QString(); }

}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::DbError& e) {
        tellUncaught(e, receiver);
    } catch (const std::exception& e) {
        tellUncaught(e, receiver);
    } catch (...) {
        qWarning("an exception of unknown type left an event handler of %s \"%s\"", classOf(receiver),
                 qPrintable(nameOf(receiver)));
        ui::message(QStringLiteral("程序内部错误，操作没有完成！"), QStringLiteral("提示框"), ui::Icon::Error);
    }
    return false;
}

void tellUncaught(const db::DbError& e, const QObject* receiver)
{
    // The window's own catch was missing: the log keeps where, for whoever mends it.
    qWarning("database error left an event handler of %s \"%s\": %s %s", classOf(receiver), qPrintable(nameOf(receiver)),
             qPrintable(e.message()), qPrintable(e.detail()));
    ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
}

void tellUncaught(const std::exception& e, const QObject* receiver)
{
    qWarning("exception left an event handler of %s \"%s\": %s", classOf(receiver), qPrintable(nameOf(receiver)), e.what());
    // A figure beyond what the program can hold is the usual cause; what was being done is
    // left undone, and every open window stays as it was.
    const bool figure = dynamic_cast<const std::overflow_error*>(&e) || dynamic_cast<const std::domain_error*>(&e)
                        || dynamic_cast<const std::range_error*>(&e);
    ui::message(figure ? QStringLiteral("数值超出范围，操作没有完成！") : QStringLiteral("程序内部错误，操作没有完成！"),
                QStringLiteral("提示框"), ui::Icon::Error);
}

}
