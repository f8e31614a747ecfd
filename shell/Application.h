#pragma once
#include <QApplication>
#include <exception>

namespace db {
class DbError;
}

namespace shell {

// The program's application. A database error that leaves an event handler (a window that
// read the server where nothing caught the lost link), or any other exception (a figure beyond
// what the arithmetic holds), is shown with the shared message and logged: it never ends the
// program, and the windows open stay as they were.
class Application : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// What the net does with such an error.
void tellUncaught(const db::DbError& e, const QObject* receiver);
void tellUncaught(const std::exception& e, const QObject* receiver);

}
