#include "StockFixture.h"
#include "warehouse/StockReports.h"
#include <QSqlRecord>

// The monthly report and the historical stock as their windows read them (on SQLite the lines
// summed per goods item in memory first) give the very rows of their statements: every pair,
// every goods item, in order.
namespace {

using namespace stockfx;

QStringList rowsOf(const db::Stmt& s)
{
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params)) {
        QStringList cells;
        for (int c = 0; c < r.count(); ++c) {
            const QVariant v = r.value(c);
            bool isNum = false;
            v.toString().toDouble(&isNum);
            cells << r.fieldName(c).toLower() + "=" + (isNum ? Fixed::fromVariant(v).toString(4) : db::text(v));
        }
        out << cells.join(' ');
    }
    return out;
}

}

class TestMonthReport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith([] {
            seed();
            february();
            // A code in another letter case on a receipt and on a second carry-over ending the same day.
            carriedOver("J3", "01", QDate(2026, 1, 1), QDate(2026, 1, 31), {{"g1", "1", "2.5"}});
            doc(Doc::Receipt, "RK3", QDate(2026, 2, 16), "01", {{"g1", "2", "5"}});
        });
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    void sameRowsAsTheStatement_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("category");
        QTest::newRow("after the carry-over") << "01" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "";
        QTest::newRow("the other warehouse") << "02" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "";
        QTest::newRow("part of the month") << "01" << QDate(2026, 2, 5) << QDate(2026, 2, 10) << "";
        QTest::newRow("before any carry-over") << "01" << QDate(2026, 1, 1) << QDate(2026, 3, 31) << "";
        QTest::newRow("a category") << "01" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "A";
        QTest::newRow("every warehouse") << "" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "";
    }
    void sameRowsAsTheStatement()
    {
        QFETCH(QString, store);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, category);
        const warehouse::StockCriteria c{.store = store, .from = from, .to = to,
                                         .goods = warehouse::goodsFilter("", category, "")};
        const QStringList plain = rowsOf(warehouse::monthReportStatement(c));
        QVERIFY(!plain.isEmpty());
        const db::HeldStmt held = warehouse::monthReport(c);
        QCOMPARE(rowsOf(held.stmt), plain);
        // One warehouse on SQLite is read from its summed lines.
        QCOMPARE(held.keep != nullptr, !qrtest::onPostgres() && !store.isEmpty());
    }

    void historySameRowsAsTheStatement_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("category");
        QTest::newRow("mid-month") << "01" << QDate(2026, 2, 10) << "";
        QTest::newRow("month end") << "01" << QDate(2026, 2, 28) << "";
        QTest::newRow("the other warehouse") << "02" << QDate(2026, 2, 28) << "";
        QTest::newRow("before the carry-over") << "01" << QDate(2026, 1, 15) << "";
        QTest::newRow("a category") << "01" << QDate(2026, 3, 31) << "A";
        QTest::newRow("every warehouse") << "" << QDate(2026, 2, 28) << "";
    }
    void historySameRowsAsTheStatement()
    {
        QFETCH(QString, store);
        QFETCH(QDate, to);
        QFETCH(QString, category);
        const warehouse::StockCriteria c{.store = store, .to = to, .goods = warehouse::goodsFilter("", category, "")};
        const QStringList plain = rowsOf(warehouse::historyStatement(c));
        const db::HeldStmt held = warehouse::history(c);
        QCOMPARE(rowsOf(held.stmt), plain);
        QCOMPARE(held.keep != nullptr, !qrtest::onPostgres() && !store.isEmpty());
    }

    // The monthly report takes each group's row per goods item and adds the pairs up; the
    // historical stock sums the same rows. Over a month that starts after the carry-over, with
    // two carry-over lines of one item, the closing pairs agree.
    void monthClosingIsTheHistoryAtItsEnd_data()
    {
        QTest::addColumn<QString>("store");
        QTest::newRow("01") << "01";
        QTest::newRow("02") << "02";
    }
    void monthClosingIsTheHistoryAtItsEnd()
    {
        QFETCH(QString, store);
        const auto closing = [](const db::Stmt& s, const QString& num, const QString& amount) {
            QStringList out;
            for (const QSqlRecord& r : db::records(s.sql, s.params))
                out << db::text(r.value("MatNo")).toLower() + " " + Fixed::fromVariant(r.value(num)).toString(4) + " "
                        + Fixed::fromVariant(r.value(amount)).toString(4);
            return out;
        };
        const QStringList month = closing(
            warehouse::monthReport({.store = store, .from = QDate(2026, 2, 1), .to = QDate(2026, 2, 28)}).stmt, "num", "money");
        QVERIFY(!month.isEmpty());
        QCOMPARE(month, closing(warehouse::historyStatement({.store = store, .to = QDate(2026, 2, 28)}), "num", "almoney"));
    }

    // The history window's bottom totals sum the lines by class; its rows group them per goods
    // item. Opening + in - out + profit and loss is the rows' total, also where lines name goods
    // or a warehouse the grid cannot show.
    void historyTotalsAddUpToTheRows_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QString>("category");
        QTest::newRow("mid-month") << "01" << QDate(2026, 2, 10) << "";
        QTest::newRow("from the carry-over") << "01" << QDate(2026, 2, 1) << "";
        QTest::newRow("the other warehouse") << "02" << QDate(2026, 2, 5) << "";
        QTest::newRow("a category") << "01" << QDate(2026, 2, 10) << "A";
        QTest::newRow("every warehouse") << "" << QDate(2026, 2, 10) << "";
    }
    void historyTotalsAddUpToTheRows()
    {
        QFETCH(QString, store);
        QFETCH(QDate, from);
        QFETCH(QString, category);
        doc(Doc::Receipt, "RKX", QDate(2026, 2, 11), "01", {{"GX", "7", "9.99"}, {"G2", "1.5", "4.33"}});
        doc(Doc::Receipt, "RK9", QDate(2026, 2, 12), "09", {{"G1", "3", "7.5"}});
        const warehouse::StockCriteria c{.store = store, .from = from, .to = QDate(2026, 2, 28),
                                         .goods = warehouse::goodsFilter("", category, "")};
        Fixed num, money;
        const db::HeldStmt rows = warehouse::history(c);
        for (const QSqlRecord& r : db::records(rows.stmt.sql, rows.stmt.params)) {
            num += Fixed::fromVariant(r.value("num"));
            money += Fixed::fromVariant(r.value("almoney"));
        }
        const warehouse::HistoryTotals t = warehouse::historyTotals(c);
        QVERIFY(t.opening);
        Fixed n = t.opening->num, m = t.opening->money;
        for (const auto& f : {t.in, t.profitLoss})
            if (f) n += f->num, m += f->money;
        if (t.out) n -= t.out->num, m -= t.out->money;
        QCOMPARE(n.toString(4), num.toString(4));
        QCOMPARE(m.toString(4), money.toString(4));
    }
};

QR_TEST_MAIN(TestMonthReport)
#include "tst_monthreport.moc"
