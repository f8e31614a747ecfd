/*
 * Sends Return to a line edit whose key handler throws one kind of thing per data row, then
 * compares the message box text and the logged warning with the row. Two more keys typed into the
 * same box show that it survived. Because the throw passes through the event loop's dispatch, the
 * test needs the real shell::Application and therefore its own main.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "shell/Application.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <stdexcept>

// The program's net: whatever leaves an event handler is logged and said, and the program and
// its windows go on.
namespace {

// A box whose Enter throws what the row names, as a window's handler that missed a catch.
class Throwing : public QLineEdit {
public:
    QString kind;
    int handled = 0;
protected:
    void keyPressEvent(QKeyEvent* e) override
    {
        ++handled;
        // Counted before the branch, so handled ends at 3: Return, then 1 and 2, which the base
        // class also puts into the text.
        if (e->key() != Qt::Key_Return) return QLineEdit::keyPressEvent(e);
        // The raw value is already the largest 64-bit integer, so the addition itself has to
        // throw; the result is discarded.
        if (kind == "figure") (void)(Fixed::fromRaw(INT64_MAX) + Fixed(1));
        if (kind == "line") throw std::overflow_error("line amount beyond the amount column");
        if (kind == "database") throw db::DbError(db::DbError::Connection, QStringLiteral("与数据库的连接已断开"));
        if (kind == "other") throw std::logic_error("no such column");
        if (kind == "anything") throw 42;
    }
};

}

class TestAppNet : public QObject {
    Q_OBJECT
private slots:
    void anyExceptionIsCaught_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a figure beyond 64 bits") << "figure" << "数值超出范围，操作没有完成！" << "exception left an event handler";
        QTest::newRow("a line beyond its column") << "line" << "数值超出范围，操作没有完成！" << "line amount beyond";
        QTest::newRow("a database error") << "database" << "与数据库的连接已断开" << "database error left an event handler";
        QTest::newRow("another error") << "other" << "程序内部错误，操作没有完成！" << "no such column";
        QTest::newRow("not even an exception") << "anything" << "程序内部错误，操作没有完成！" << "unknown type";
    }
    void anyExceptionIsCaught()
    {
        QFETCH(QString, kind);
        QFETCH(QString, said);
        QFETCH(QString, logged);
        qrtest::ScriptedAnswerer a;
        Throwing box;
        box.kind = kind;
        box.show();
        // Must stand before the key click: QTest fails the row if the announced warning never
        // arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(logged)));
        QTest::keyClick(&box, Qt::Key_Return);
        QCOMPARE(a.texts(), QStringList{said});
        // The window goes on taking keys.
        QTest::keyClicks(&box, "12");
        QCOMPARE(box.text(), QString("12"));
        QCOMPARE(box.handled, 3);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    shell::Application app(argc, argv);
    TestAppNet t;
    return qrtest::runTests(argc, argv, &t);
}

#include "tst_appnet.moc"
