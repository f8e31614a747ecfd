#include "../common/TestHarness.h"
#include "db/procedures/Stock.h"
#include "db/procedures/StockPosting.h"
#include "db/schema/Schema.h"
#include <QMutex>
#include <QSqlError>
#include <QThread>
#include <atomic>

// The stock procedures: what audits and un-audits of the goods documents leave in mat_kc.
namespace {

struct LineIn {
    QString matno;
    double hsnum;
    double almoney;
};

void addLines(const QString& table, const QString& lsh, const QList<LineIn>& lines)
{
    for (const LineIn& l : lines)
        db::execute("insert into " + table + "(lsh, Matno, hsnum, num, almoney) values(:l, :m, :h, :h, :a)",
                    {{"l", lsh}, {"m", l.matno}, {"h", l.hsnum}, {"a", l.almoney}});
}

void setStock(const QString& store, const QString& matno, double num, double price)
{
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values(:s, :m, :n, :p, :a)",
                {{"s", store}, {"m", matno}, {"n", num}, {"p", price}, {"a", num * price}});
}

// Every stock row as text, to see that a refusal changed nothing.
QStringList stockRows()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select storeno, matno, num, price, alMoney from mat_kc order by storeno, matno"))
        out << QStringLiteral("%1/%2 %3 %4 %5")
                   .arg(r.value(0).toString(), r.value(1).toString(), Fixed::fromVariant(r.value(2)).toString(),
                        Fixed::fromVariant(r.value(3)).toString(), Fixed::fromVariant(r.value(4)).toString());
    return out;
}

QString stockOf(const QString& store, const QString& matno)
{
    const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = :s and matno = :m",
                                            {{"s", store}, {"m", matno}});
    if (r.isEmpty()) return QStringLiteral("none");
    return QStringLiteral("%1 %2 %3").arg(Fixed::fromVariant(r[0].value(0)).toString(2),
                                          Fixed::fromVariant(r[0].value(1)).toString(2),
                                          Fixed::fromVariant(r[0].value(2)).toString(2));
}

}
Q_DECLARE_METATYPE(LineIn)
namespace {

// The procedure that reads a line table, as its callers call it.
int post(const QString& table, const QString& lsh, const QString& store, const QVariant& sllx)
{
    if (proc::stockLineTables("p_matXS_update").contains(table)) return proc::p_matXS_update(lsh, store, table, sllx);
    return proc::p_matKC_update(lsh, store, table, sllx);
}

}

class TestStock : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    // A sale audited and taken back leaves the stock row as it was, to the cent, however the
    // cost divides: the un-audit returns what the audit took, recorded on the lines. Two lines
    // of one goods item share the amount without losing a ten-thousandth.
    void saleAndBackRestoresTheRow_data()
    {
        QTest::addColumn<double>("num");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<double>>("sold");
        QTest::newRow("3000 worth 100, 2999 sold") << 3000.0 << 100.0 << QList<double>{2999};
        QTest::newRow("7 worth 100, 6 sold") << 7.0 << 100.0 << QList<double>{6};
        QTest::newRow("7 worth 100, 2 + 4 sold on two lines") << 7.0 << 100.0 << QList<double>{2, 4};
        QTest::newRow("3 worth 10, all sold") << 3.0 << 10.0 << QList<double>{3};
        QTest::newRow("1.5 worth 9.99, 1.25 sold") << 1.5 << 9.99 << QList<double>{1.25};
    }
    void saleAndBackRestoresTheRow()
    {
        QFETCH(double, num);
        QFETCH(double, amount);
        QFETCH(QList<double>, sold);
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', 'G1', :n, :p, :a)",
                    {{"n", num}, {"p", (Fixed::fromDouble(amount) / Fixed::fromDouble(num)).toDouble()}, {"a", amount}});
        QList<LineIn> lines;
        for (double q : sold) lines << LineIn{"G1", q, 0};
        addLines("Mat_Xchudt", "S1", lines);
        const QString before = stockOf("01", "G1");
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(proc::p_matXS_update("S1", "01", "Mat_Xchudt", -1), 1);
            const Fixed taken = Fixed::fromVariant(db::scalar("select sum(cbmoney) from Mat_Xchudt where lsh = 'S1'"));
            const Fixed left = Fixed::fromVariant(db::scalar("select alMoney from mat_kc where matno = 'G1'"));
            QCOMPARE((taken + left).toString(4), Fixed::fromDouble(amount).toString(4));
            QCOMPARE(proc::p_matXS_update("S1", "01", "Mat_Xchudt", 1), 1);
            QCOMPARE(stockOf("01", "G1"), before);
            QCOMPARE(Fixed::fromVariant(db::scalar("select alMoney from mat_kc where matno = 'G1'")).toString(4),
                     Fixed::fromDouble(amount).toString(4));
        }
    }

    // A run of moves on one goods item in warehouse 01: receipts add their amounts and average
    // the price, sales take quantity at that price, a requisition takes its lines' amount (the
    // row it empties is worth nothing and keeps its price), and the first in-move creates the row.
    void movesAverageThePrice()
    {
        struct Step {
            const char* table;
            QVariant sllx;
            double qty, amount;
            const char* after;   // num price alMoney
        };
        const QList<Step> steps = {
            {.table = "Mat_RKdt", .sllx = "1", .qty = 10, .amount = 100, .after = "10.00 10.00 100.00"},
            {.table = "Mat_RKdt", .sllx = 1, .qty = 5, .amount = 80, .after = "15.00 12.00 180.00"},
            {.table = "Mat_Xchudt", .sllx = -1, .qty = 3, .amount = 99, .after = "12.00 12.00 144.00"},
            {.table = "Mat_RKdt", .sllx = "1", .qty = 3, .amount = 30, .after = "15.00 11.60 174.00"},
            {.table = "Mat_Xthdt", .sllx = "1", .qty = 1, .amount = 20, .after = "16.00 11.60 185.60"},
            {.table = "Mat_THdt", .sllx = "-1", .qty = 6, .amount = 60, .after = "10.00 12.56 125.60"},
            {.table = "Mat_LLdt", .sllx = -1, .qty = 10, .amount = 116, .after = "0.00 12.56 0.00"},
            {.table = "Mat_TLdt", .sllx = "1", .qty = 4, .amount = 50, .after = "4.00 12.50 50.00"},
            {.table = "Mat_SYdt", .sllx = "1", .qty = -1, .amount = -12.5, .after = "3.00 12.50 37.50"},
        };
        QCOMPARE(stockOf("01", "G1"), QString("none"));
        int n = 0;
        for (const Step& s : steps) {
            const QString lsh = "D" + QString::number(++n);
            addLines(s.table, lsh, {{.matno = "G1", .hsnum = s.qty, .almoney = s.amount}});
            QCOMPARE(post(s.table, lsh, "01", s.sllx), 1);
            QVERIFY2(stockOf("01", "G1") == s.after, qPrintable(lsh + ": " + stockOf("01", "G1")));
        }
        QCOMPARE(db::scalar("select count(*) from mat_kc").toInt(), 1);
    }

    // A row a move empties is worth nothing and a row is never worth less than nothing: what the
    // lines leave beyond that is a stock value adjustment of the document, dated as it, which its
    // un-audit takes back. A receipt at 5.00 a piece un-audited after the older pieces at 3.00
    // were sold at the average 4.00 posts the sale again at 3.00: nothing is left over.
    void emptiedRowIsWorthNothing()
    {
        const auto adjustments = [] {
            QStringList out;
            for (const QSqlRecord& r : db::records("select m.srclsh, m.storeno, m.sllx, " + db::dialect::castText("m.orderdate")
                                                   + ", d.Matno, d.hsnum, d.almoney, m.flag from Mat_KCTZmt m "
                                                     "join Mat_KCTZdt d on d.lsh = m.lsh order by m.lsh"))
                out << QStringList{r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                                   r.value(3).toString().left(10), r.value(4).toString(),
                                   Fixed::fromVariant(r.value(5)).toString(2), Fixed::fromVariant(r.value(6)).toString(2),
                                   r.value(7).toString()}
                           .join(' ');
            return out;
        };
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01', 'G1', 98, 3.3333, 326.66)");
        db::execute("insert into Mat_LLmt(lsh, orderdate, storeno, flag) values('L1', '2026-02-10', '01', '1')");
        addLines("Mat_LLdt", "L1", {{"G1", 98, 400}});
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(proc::p_matKC_update("L1", "01", "Mat_LLdt", -1), 1);
            QCOMPARE(stockOf("01", "G1"), QString("0.00 3.33 0.00"));
            QCOMPARE(adjustments(), QStringList{"L1 01 -1 2026-02-10 G1 0.00 73.34 1"});
            QCOMPARE(proc::p_matKC_update("L1", "01", "Mat_LLdt", 1), 1);
            QCOMPARE(stockOf("01", "G1"), QString("98.00 3.33 326.66"));
            QCOMPARE(adjustments(), QStringList());
        }

        setStock("01", "G2", 5, 3);
        db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values('R1', '2026-02-11', '01', '1')");
        db::execute("insert into mat_xchumt(lsh, orderdate, storeno, flag) values('S1', '2026-02-12', '01', '1')");
        addLines("Mat_RKdt", "R1", {{"G2", 5, 25}});
        addLines("Mat_Xchudt", "S1", {{"G2", 5, 49.95}});
        QCOMPARE(proc::p_matKC_update("R1", "01", "Mat_RKdt", "1"), 1);
        QCOMPARE(proc::p_matXS_update("S1", "01", "Mat_Xchudt", -1), 1);
        QCOMPARE(stockOf("01", "G2"), QString("5.00 4.00 20.00"));
        // The sale audited after the receipt is posted again from the row as it stood before the
        // receipt: it takes the five pieces at 3.00, and nothing is left over to file anywhere.
        QCOMPARE(proc::p_matKC_update("R1", "01", "Mat_RKdt", "-1"), 1);
        QCOMPARE(stockOf("01", "G2"), QString("0.00 3.00 0.00"));
        QCOMPARE(adjustments(), QStringList());
        QCOMPARE(Fixed::fromVariant(db::scalar("select cbmoney from Mat_Xchudt where lsh = 'S1'")).toString(2), QString("15.00"));
        // Audited again it comes after the sale.
        QCOMPARE(proc::p_matKC_update("R1", "01", "Mat_RKdt", "1"), 1);
        QCOMPARE(stockOf("01", "G2"), QString("5.00 5.00 25.00"));
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt where almoney <> 0").toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from mat_kc where price < 0 or alMoney < 0").toInt(), 0);
    }

    // The posting writes its rows through the check every bound figure passes: receipts whose
    // lines each fit (written here without any window's check) but whose row would leave its
    // column, or hold a price a double does not give back, are refused aloud naming the figure,
    // the row as the audits before left it, on either engine.
    void postingKeepsToTheColumns_data()
    {
        QTest::addColumn<QStringList>("receipts");   // "pieces amount", one receipt each
        QTest::addColumn<QString>("refused");        // the figure named by the last audit; empty: taken
        QTest::addColumn<QString>("row");            // num price alMoney afterwards
        QTest::newRow("a sum just inside") << QStringList{"1 60000000000000", "1 39999999999999"} << ""
                                           << "2.0000 49999999999999.5000 99999999999999.0000";
        QTest::newRow("a sum beyond the column") << QStringList{"10 60000000000060", "12 60000000000060"}
                                                 << "120000000000120.00" << "10.0000 6000000000006.0000 60000000000060.0000";
        QTest::newRow("a price no double gives back")
            << QStringList{"7 20000000000040"} << "2857142857148.5714" << "none";
    }
    void postingKeepsToTheColumns()
    {
        QFETCH(QStringList, receipts);
        QFETCH(QString, refused);
        QFETCH(QString, row);
        for (int i = 0; i < receipts.size(); ++i) {
            const QString lsh = "R" + QString::number(i + 1);
            const QStringList f = receipts[i].split(' ');
            db::execute("insert into Mat_RKmt(lsh, orderdate, storeno, flag) values(:l, '2026-02-11', '01', '1')", {{"l", lsh}});
            db::execute("insert into Mat_RKdt(lsh, Matno, hsnum, num, almoney) values(:l, 'G1', :h, :h, :a)",
                        {{"l", lsh}, {"h", QVariant::fromValue(Fixed::fromString(f[0]))},
                         {"a", QVariant::fromValue(Fixed::fromString(f[1]))}});
            const bool last = i == receipts.size() - 1;
            if (!last || refused.isEmpty()) {
                QCOMPARE(proc::p_matKC_update(lsh, "01", "Mat_RKdt", 1), 1);
                continue;
            }
            const QStringList before = stockRows();
            try {
                db::Transaction t;
                proc::p_matKC_update(lsh, "01", "Mat_RKdt", 1);
                t.commit();
                QFAIL("posted");
            } catch (const db::DbError& e) {
                QCOMPARE(e.kind(), db::DbError::Figure);
                QVERIFY2(e.message().contains(" " + refused + " 超出范围"), qPrintable(e.message()));
            }
            QCOMPARE(stockRows(), before);
        }
        const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where storeno = '01' and matno = 'G1'");
        QString now = QStringLiteral("none");
        if (!r.isEmpty())
            now = QStringList{Fixed::fromVariant(r[0].value(0)).toString(), Fixed::fromVariant(r[0].value(1)).toString(),
                              Fixed::fromVariant(r[0].value(2)).toString()}
                      .join(' ');
        QCOMPARE(now, row);
    }

    // Lines of one goods item in several rows, and its code in another letter case, are one row.
    void linesOfOneItemAddUp()
    {
        setStock("01", "G1", 10, 2);
        addLines("Mat_Xchudt", "X1", {{.matno = "G1", .hsnum = 4, .almoney = 40}, {.matno = "g1", .hsnum = 6, .almoney = 60}});
        QCOMPARE(proc::p_matXS_update("X1", "01", "Mat_Xchudt", -1), 1);
        QCOMPARE(stockOf("01", "G1"), QString("0.00 2.00 0.00"));
        QCOMPARE(db::scalar("select count(*) from mat_kc").toInt(), 1);
    }

    // A shortage in any line refuses the whole document, and nothing changes: not the line that
    // had stock, and no row made for an in-move of the same document.
    void shortageRefusesEverything_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("sllx");
        QTest::addColumn<QList<LineIn>>("lines");
        QTest::newRow("sale, second line short") << QString("Mat_Xchudt") << QVariant(-1)
            << QList<LineIn>{{.matno = "G1", .hsnum = 3, .almoney = 30}, {.matno = "G2", .hsnum = 11, .almoney = 1}};
        QTest::newRow("sale of goods never stocked") << QString("Mat_Xchudt") << QVariant(-1)
            << QList<LineIn>{{.matno = "G1", .hsnum = 1, .almoney = 1}, {.matno = "G9", .hsnum = 1, .almoney = 1}};
        QTest::newRow("loss beside a gain of a new item") << QString("Mat_SYdt") << QVariant("1")
            << QList<LineIn>{{.matno = "G3", .hsnum = 2, .almoney = 20}, {.matno = "G1", .hsnum = -6, .almoney = -6}};
        QTest::newRow("un-audit of a receipt already sold") << QString("Mat_RKdt") << QVariant("-1")
            << QList<LineIn>{{.matno = "G2", .hsnum = 10, .almoney = 50}, {.matno = "G1", .hsnum = 5.5, .almoney = 5}};
        QTest::newRow("member return un-audited") << QString("Mat_Xthdt") << QVariant("-1")
            << QList<LineIn>{{.matno = "G2", .hsnum = 10.0001, .almoney = 1}};
    }
    void shortageRefusesEverything()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, sllx);
        QFETCH(QList<LineIn>, lines);
        setStock("01", "G1", 5, 1);
        setStock("01", "G2", 10, 3);
        setStock("02", "G2", 100, 3);
        addLines(table, "S1", lines);
        const QStringList before = stockRows();
        {
            db::Transaction t;
            QCOMPARE(post(table, "S1", "01", sllx), -1);
            t.commit();   // the callers commit after a refusal as well
        }
        QCOMPARE(stockRows(), before);
    }

    // Each kind of document, audited and un-audited, leaves stock as it found it; its audit
    // moves the way its callers rely on.
    void auditThenUnauditRestores_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("audit");
        QTest::addColumn<QVariant>("unaudit");
        QTest::addColumn<QString>("audited");
        QTest::newRow("receipt") << QString("Mat_RKdt") << QVariant("1") << QVariant("-1") << QString("14.00 4.00 56.00");
        QTest::newRow("purchase return") << QString("Mat_THdt") << QVariant("-1") << QVariant("1") << QString("6.00 0.67 4.00");
        QTest::newRow("profit and loss") << QString("Mat_SYdt") << QVariant("1") << QVariant("-1") << QString("14.00 4.00 56.00");
        QTest::newRow("requisition") << QString("Mat_LLdt") << QVariant(-1) << QVariant(1) << QString("6.00 0.67 4.00");
        QTest::newRow("material return") << QString("Mat_TLdt") << QVariant("1") << QVariant("-1") << QString("14.00 4.00 56.00");
        QTest::newRow("retail bill") << QString("Mat_Xchudt") << QVariant(-1) << QVariant(1) << QString("6.00 3.00 18.00");
        QTest::newRow("member return") << QString("Mat_Xthdt") << QVariant("1") << QVariant("-1") << QString("14.00 3.00 42.00");
    }
    void auditThenUnauditRestores()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, audit);
        QFETCH(QVariant, unaudit);
        QFETCH(QString, audited);
        setStock("01", "G1", 10, 3);
        setStock("02", "G1", 10, 3);
        addLines(table, "A1", {{.matno = "G1", .hsnum = 1, .almoney = 6}, {.matno = "G1", .hsnum = 3, .almoney = 20}});
        const QStringList before = stockRows();
        QCOMPARE(post(table, "A1", "01", audit), 1);
        QCOMPARE(stockOf("01", "G1"), audited);
        QCOMPARE(stockOf("02", "G1"), QString("10.00 3.00 30.00"));
        QCOMPARE(post(table, "A1", "01", unaudit), 1);
        QCOMPARE(stockRows(), before);
    }

    // The transfer moves quantity and its cost from the out warehouse to the in warehouse on -1
    // and back on 1, creating the in row; one short line refuses it in both warehouses.
    void transferMovesBetweenWarehouses()
    {
        setStock("01", "G1", 10, 4);
        setStock("01", "G2", 2, 5);
        addLines("Mat_YKdt", "Y1", {{.matno = "G1", .hsnum = 4, .almoney = 1}, {.matno = "G2", .hsnum = 2, .almoney = 1}});
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", -1), 1);
        QCOMPARE(stockOf("01", "G1"), QString("6.00 4.00 24.00"));
        QCOMPARE(stockOf("02", "G1"), QString("4.00 4.00 16.00"));
        QCOMPARE(stockOf("01", "G2"), QString("0.00 5.00 0.00"));
        QCOMPARE(stockOf("02", "G2"), QString("2.00 5.00 10.00"));

        // Back again: 02 sold one G2 meanwhile, so the reversal is short and changes nothing.
        addLines("Mat_Xchudt", "X1", {{.matno = "G2", .hsnum = 1, .almoney = 9}});
        QCOMPARE(proc::p_matXS_update("X1", "02", "Mat_Xchudt", -1), 1);
        const QStringList before = stockRows();
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", "1"), -1);
        QCOMPARE(stockRows(), before);

        QCOMPARE(proc::p_matXS_update("X1", "02", "Mat_Xchudt", 1), 1);
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", "1"), 1);
        QCOMPARE(stockOf("01", "G1"), QString("10.00 4.00 40.00"));
        // The rows only the transfer made are gone, as in a shop that never audited it.
        QCOMPARE(stockOf("02", "G1"), QString("none"));
        QCOMPARE(stockOf("01", "G2"), QString("2.00 5.00 10.00"));
    }

    // A transfer never changes what its two warehouses hold together, whatever the sign of its
    // lines; the giving side (the in warehouse on a negative line) gives at its cost and the
    // other takes exactly that; each line keeps its share of what moved, and the un-audit leaves
    // both rows exactly as they were. 01 holds G1 10 worth 50.00, 02 10 worth 20.00; G2 3 pieces
    // worth 10.00 in 01 (3.3333 a piece), the uneven one.
    void transferKeepsTheTotalValue_data()
    {
        QTest::addColumn<QList<LineIn>>("lines");
        QTest::addColumn<QString>("from01");        // 01 and 02 after the audit
        QTest::addColumn<QString>("to02");
        QTest::addColumn<QStringList>("recorded");  // cbmoney of the lines, in order
        QTest::newRow("2 from 01") << QList<LineIn>{{"G1", 2, 9.99}} << "8.00 5.00 40.00" << "12.00 2.50 30.00"
                                   << QStringList{"10.00"};
        QTest::newRow("-2: 02 gives") << QList<LineIn>{{"G1", -2, -9.99}} << "12.00 4.50 54.00" << "8.00 2.00 16.00"
                                      << QStringList{"-4.00"};
        QTest::newRow("+5 and -2 on two lines") << QList<LineIn>{{"G1", 5, 1}, {"G1", -2, 1}} << "7.00 5.00 35.00"
                                                << "13.00 2.69 35.00" << QStringList{"25.00", "-10.00"};
        QTest::newRow("1 of 3 worth 10.00") << QList<LineIn>{{"G2", 1, 9.99}} << "2.00 3.34 6.67" << "2.00 2.67 5.33"
                                            << QStringList{"3.33"};
        QTest::newRow("all 3 worth 10.00") << QList<LineIn>{{"G2", 1.5, 1}, {"G2", 1.5, 1}} << "0.00 3.33 0.00"
                                           << "4.00 3.00 12.00" << QStringList{"5.00", "5.00"};
    }
    void transferKeepsTheTotalValue()
    {
        QFETCH(QList<LineIn>, lines);
        QFETCH(QString, from01);
        QFETCH(QString, to02);
        QFETCH(QStringList, recorded);
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                    "('01','G1',10,5,50),('02','G1',10,2,20),('01','G2',3,3.3333,10),('02','G2',1,2,2)");
        const QString matno = lines.first().matno;
        addLines("Mat_YKdt", "Y1", lines);
        const QStringList before = stockRows();
        const auto total = [&] {
            return Fixed::fromVariant(db::scalar("select sum(alMoney) from mat_kc where matno = :m", {{"m", matno}}));
        };
        const Fixed was = total();
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", -1), 1);
            QCOMPARE(stockOf("01", matno), from01);
            QCOMPARE(stockOf("02", matno), to02);
            QCOMPARE(total(), was);
            QStringList got;
            for (const QSqlRecord& r : db::records("select cbmoney from Mat_YKdt where lsh = 'Y1' order by ord"))
                got << Fixed::fromVariant(r.value(0)).toString(2);
            QCOMPARE(got, recorded);
            QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", 1), 1);
            QCOMPARE(stockRows(), before);
        }
    }

    // Between audit and un-audit 02 sold part of what it took and its cost moved on: the
    // un-audit gives back what the audit recorded, and the two still hold what they held.
    void transferBackAfterOtherMoves()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('01','G1',3,3.3333,10),"
                    "('02','G1',4,5,20)");
        addLines("Mat_YKdt", "Y1", {{"G1", 2, 0}});
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", -1), 1);   // 6.67 moved
        QCOMPARE(stockOf("02", "G1"), QString("6.00 4.45 26.67"));
        addLines("Mat_RKdt", "R1", {{"G1", 1, 9.99}});
        QCOMPARE(proc::p_matKC_update("R1", "02", "Mat_RKdt", "1"), 1);
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", 1), 1);
        QCOMPARE(stockOf("01", "G1"), QString("3.00 3.33 10.00"));
        QCOMPARE(stockOf("02", "G1"), QString("5.00 6.00 29.99"));
    }

    // Stock value is money: every amount an audit posts is whole cents, half away from zero, the
    // cost price keeps four places, and un-audits give back what their audits moved. Receipts of
    // 10 at 4.995 and 3 at 3.33 each, then sales, a member return and a requisition.
    void amountsArePostedInCents()
    {
        struct Step {
            const char* table;
            QVariant sllx;
            double qty, amount;
            const char* after;   // num price alMoney, four places
        };
        const QList<Step> steps = {
            {.table = "Mat_RKdt", .sllx = "1", .qty = 10, .amount = 49.95, .after = "10.0000 4.9950 49.9500"},
            {.table = "Mat_Xchudt", .sllx = -1, .qty = 3, .amount = 29.97, .after = "7.0000 4.9943 34.9600"},
            {.table = "Mat_RKdt", .sllx = "1", .qty = 3, .amount = 9.99, .after = "10.0000 4.4950 44.9500"},
            {.table = "Mat_Xthdt", .sllx = "1", .qty = 1, .amount = 9.99, .after = "11.0000 4.4955 49.4500"},
            {.table = "Mat_Xchudt", .sllx = -1, .qty = 1.5, .amount = 14.99, .after = "9.5000 4.4958 42.7100"},
            {.table = "Mat_LLdt", .sllx = -1, .qty = 2, .amount = 8.99, .after = "7.5000 4.4960 33.7200"},
        };
        const auto value = [] { return Fixed::fromVariant(db::scalar("select alMoney from mat_kc where matno = 'G1'")); };
        QList<Fixed> values{Fixed()};
        int n = 0;
        for (const Step& s : steps) {
            const QString lsh = "D" + QString::number(++n);
            addLines(s.table, lsh, {{.matno = "G1", .hsnum = s.qty, .almoney = s.amount}});
            QCOMPARE(post(s.table, lsh, "01", s.sllx), 1);
            const QList<QSqlRecord> r = db::records("select num, price, alMoney from mat_kc where matno = 'G1'");
            const QString row = Fixed::fromVariant(r[0].value(0)).toString(4) + " " + Fixed::fromVariant(r[0].value(1)).toString(4)
                + " " + Fixed::fromVariant(r[0].value(2)).toString(4);
            QVERIFY2(row == s.after, qPrintable(lsh + ": " + row));
            values << value();
        }
        // Back in the opposite order: each un-audit returns what its audit moved.
        for (int i = int(steps.size()) - 1; i >= 0; --i) {
            const Step& s = steps[i];
            QCOMPARE(post(s.table, "D" + QString::number(i + 1), "01", QString::number(-s.sllx.toString().toInt())), 1);
            QCOMPARE(value(), values[i]);
        }
        // The row only these documents made is gone with the first of them.
        QCOMPARE(stockOf("01", "G1"), QString("none"));
    }

    // A database of the last version holds half cents in its stock rows and its sales lines'
    // taken amounts: the upgrade rounds them once, half away from zero.
    void upgradeRoundsStockValueToCents()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                    "('01','G1',5,4.995,24.975),('01','G2',97,4.995,484.515),('02','G1',1,1.2349,1.2349),"
                    "('02','G2',0,3,0)");
        db::execute("insert into Mat_Xchudt(lsh, Matno, hsnum, num, almoney, cbmoney) values('X1','G1',3,3,29.97,14.985)");
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(4)");
        QVERIFY(schema::upgradeIfOlder());
        QCOMPARE(qrtest::rowsText("select matno, alMoney from mat_kc order by storeno, matno"),
                 (QStringList{"G1|24.98", "G2|484.52", "G1|1.23", "G2|0.00"}));
        QCOMPARE(Fixed::fromVariant(db::scalar("select cbmoney from Mat_Xchudt")), Fixed::fromString("14.99"));
    }

    // Names and directions outside the fixed lists never reach SQL.
    void refusesUnknownTablesAndDirections()
    {
        setStock("01", "G1", 1, 1);
        addLines("Mat_RKdt", "R1", {{.matno = "G1", .hsnum = 1, .almoney = 1}});
        const QStringList before = stockRows();
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matKC_update("R1", "01", "Mat_RKdt;drop table mat_kc", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matKC_update("R1", "01", "mat_kc", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matXS_update("R1", "01", "Mat_RKdt", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matKC_update("R1", "01", "Mat_Xchudt", 1));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matKC_update("R1", "01", "Mat_RKdt", 0));
        QVERIFY_THROWS_EXCEPTION(db::DbError, proc::p_matKC_update("R1", "01", "Mat_RKdt", "in"));
        QCOMPARE(stockRows(), before);
        QCOMPARE(proc::p_matKC_update("R1", "01", "mat_rkdt", " 1 "), 1);
        QCOMPARE(stockOf("01", "G1"), QString("2.00 1.00 2.00"));
    }

    // An in-move whose row another desk creates while it posts: the move lands on that row.
    void rowCreatedMeanwhile()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        addLines("Mat_RKdt", "R1", {{.matno = "G5", .hsnum = 5, .almoney = 10}});
        int result = 0;
        QString error;
        QThread* desk = QThread::create([&] {
            {
                QSqlDatabase c = qrtest::ownConnection("stock_meanwhile");
                try {
                    c.transaction();
                    result = proc::p_matKC_update(c, "R1", "01", "Mat_RKdt", "1");
                    c.commit();
                } catch (const db::DbError& e) {
                    c.rollback();
                    error = e.message();
                }
            }
            QSqlDatabase::removeDatabase("stock_meanwhile");
        });
        {
            db::Transaction t;
            setStock("01", "G5", 10, 1);
            desk->start();
            QThread::msleep(400);   // the desk found no row and now waits on this one
            t.commit();
        }
        desk->wait();
        delete desk;
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(result, 1);
        QCOMPARE(stockOf("01", "G5"), QString("15.00 1.33 20.00"));
    }

    // Rows asked by their keys are those rows and no other: a posting's keys go to SQLite as its
    // warehouses and its goods, which must not widen pairs that are not all of their product.
    void rowsAskedAreTheRowsFound_data()
    {
        QTest::addColumn<QStringList>("asked");   // "store/goods"
        QTest::addColumn<QStringList>("found");
        QTest::newRow("each warehouse with each goods item") << QStringList{"01/A", "01/B", "02/A", "02/B"}
                                                             << QStringList{"01/A", "01/B", "02/A", "02/B"};
        QTest::newRow("pairs across") << QStringList{"01/A", "02/B"} << QStringList{"01/A", "02/B"};
        QTest::newRow("pairs asked twice") << QStringList{"01/A", "01/A", "02/B", "02/B"} << QStringList{"01/A", "02/B"};
        QTest::newRow("three of a product of four") << QStringList{"01/A", "01/B", "02/A"}
                                                    << QStringList{"01/A", "01/B", "02/A"};
        QTest::newRow("letter case of a code") << QStringList{"01/a", "01/B"} << QStringList{"01/A", "01/B"};
        QTest::newRow("a row not there") << QStringList{"03/A", "01/C"} << QStringList{"01/C"};
    }
    void rowsAskedAreTheRowsFound()
    {
        QFETCH(QStringList, asked);
        QFETCH(QStringList, found);
        for (const char* s : {"01", "02"})
            for (const char* g : {"A", "B", "C"}) setStock(s, g, 1, 2);
        QList<proc::posting::Key> keys;
        for (const QString& k : asked) keys << proc::posting::keyOf(k.section('/', 0, 0), k.section('/', 1));
        QStringList got;
        for (const proc::posting::Key& k : proc::posting::rowsOf(db::On(), keys).keys()) got << k.store + "/" + k.matno;
        got.sort();
        QCOMPARE(got, found);
    }

    // No record beside the documents decides a figure. The transfer fills 02's emptied G1 row
    // (price 6, put in beside the documents) from 01 and leaves no record of that price; whatever
    // a record says, the un-audit leaves 02 as a shop that never audited the transfer: no
    // document ever moved 02's row, so it has none.
    void noRecordDecidesTheEmptiedRow_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as left") << QString();
        QTest::newRow("a price record made") << QString("insert into Mat_KCTZmt(lsh, orderdate, storeno, flag, srclsh, srctable, sllx) "
                                                        "values('Y1-02-A1', '2026-02-11', '02', '1', 'Y1', 'Mat_YKdt', -1)");
    }
    void noRecordDecidesTheEmptiedRow()
    {
        QFETCH(QString, change);
        setStock("01", "G1", 10, 4);
        setStock("02", "G1", 0, 6);
        addLines("Mat_YKdt", "Y1", {{.matno = "G1", .hsnum = 1.5, .almoney = 1}});
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", -1), 1);
        QCOMPARE(stockOf("02", "G1"), QString("1.50 4.00 6.00"));
        QCOMPARE(db::scalar("select count(*) from Mat_KCTZdt").toInt(), 0);
        if (!change.isEmpty()) {
            db::execute(change);
            db::execute("insert into Mat_KCTZdt(lsh, Matno, hsnum, num, price, almoney, flag) values('Y1-02-A1', 'G1', 0, 0, 7.5, 0, '1')");
        }
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", "1"), 1);
        QCOMPARE(stockOf("01", "G1"), QString("10.00 4.00 40.00"));
        QCOMPARE(stockOf("02", "G1"), QString("none"));
    }

    // Another document posting 02's row and taken back changes nothing of what the transfer's
    // un-audit then leaves: the row as a shop that audited neither has it.
    void anotherPostingTakenBackChangesNothing_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariant>("audit");
        QTest::addColumn<QVariant>("unAudit");
        QTest::newRow("transfer") << QString("Mat_YKdt") << QVariant(-1) << QVariant("1");
        QTest::newRow("receipt") << QString("Mat_RKdt") << QVariant("1") << QVariant("-1");
        QTest::newRow("sale") << QString("Mat_Xchudt") << QVariant(-1) << QVariant(1);
        QTest::newRow("loss") << QString("Mat_SYdt") << QVariant("1") << QVariant("-1");
    }
    void anotherPostingTakenBackChangesNothing()
    {
        QFETCH(QString, table);
        QFETCH(QVariant, audit);
        QFETCH(QVariant, unAudit);
        setStock("01", "G1", 10, 4);
        setStock("02", "G1", 0, 6);
        db::execute("insert into Mat_YKmt(lsh, orderdate, storeno, storeRno, flag) values('Y1', '2026-02-11', '01', '02', '1')");
        addLines("Mat_YKdt", "Y1", {{.matno = "G1", .hsnum = 1.5, .almoney = 1}});
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", -1), 1);
        QCOMPARE(stockOf("02", "G1"), QString("1.50 4.00 6.00"));
        const auto otherPosts = [&](const QVariant& sllx) {
            if (table == "Mat_YKdt") return proc::p_matYK_updatekc("O1", "01", "02", sllx);
            return post(table, "O1", "02", sllx);
        };
        addLines(table, "O1", {{.matno = "G1", .hsnum = 0.5, .almoney = 9.99}});
        QCOMPARE(otherPosts(audit), 1);
        QCOMPARE(otherPosts(unAudit), 1);
        QCOMPARE(stockOf("02", "G1"), QString("1.50 4.00 6.00"));
        QCOMPARE(proc::p_matYK_updatekc("Y1", "01", "02", "1"), 1);
        QCOMPARE(stockOf("02", "G1"), QString("none"));
        QCOMPARE(stockOf("01", "G1"), QString("10.00 4.00 40.00"));
    }

    // A posting finds the rows it writes by their keys, however many rows their tables hold:
    // 3 000 stock rows and 3 000 lines of other documents beside the two it moves, and no
    // statement of the posting reads either table whole (the server counts what its scans read
    // within the transaction). Each posting runs eight times first, so that the server keeps one
    // plan for its statements, as a desk's session does; the server's counts of the tables are
    // then brought up to date, as a shop's server keeps them.
    void postingReadsNoTableWhole_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::newRow("sale") << "Mat_Xchudt";
        QTest::newRow("receipt") << "Mat_RKdt";
        QTest::newRow("transfer") << "Mat_YKdt";
    }
    void postingReadsNoTableWhole()
    {
        if (!qrtest::onPostgres()) QSKIP("the server's plans: PostgreSQL round");
        QFETCH(QString, lines);
        const bool transfer = lines == "Mat_YKdt";
        const auto both = [&](const QString& lsh, int sign) {
            if (transfer) return proc::p_matYK_updatekc(lsh, "01", "02", -sign);
            return post(lines, lsh, "01", lines == "Mat_RKdt" ? sign : -sign);
        };
        setStock("01", "G1", 1000, 2.5);
        setStock("01", "G2", 1000, 3.3333);
        for (int i = 0; i < 8; ++i) {
            const QString lsh = QString("W%1").arg(i);
            addLines(lines, lsh, {{.matno = "G1", .hsnum = 1.5, .almoney = 9.99}, {.matno = "G2", .hsnum = 1, .almoney = 1}});
            QCOMPARE(both(lsh, 1), 1);
            QCOMPARE(both(lsh, -1), 1);
        }
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) select '01', 'X' || g, 1, 1, 1 "
                    "from generate_series(1, 3000) g");
        db::execute("insert into " + lines + "(lsh, Matno, hsnum, num, almoney) select 'OTHER', 'X' || g, 1, 1, 1 "
                    "from generate_series(1, 3000) g");
        // Counted as a shop's server counts its tables: the plans are made again from the counts.
        db::execute("analyze mat_kc, " + lines);
        addLines(lines, "Y1", {{.matno = "G1", .hsnum = 1.5, .almoney = 9.99}, {.matno = "G2", .hsnum = 1, .almoney = 1}});
        for (const int sign : {1, -1}) {
            db::Transaction t;
            QCOMPARE(both("Y1", sign), 1);
            for (const QString& table : {QStringLiteral("mat_kc"), lines})
                QVERIFY2(db::scalar("select pg_stat_get_xact_tuples_returned(cast(:t as regclass))", {{"t", table.toLower()}})
                                 .toInt()
                             < 100,
                         qPrintable(table));
            t.commit();
        }
    }

    // Cash desks on one server: sales of the same goods from several connections at once, with
    // receipts of a new item coming in meanwhile. Stock never goes below zero, every applied
    // document is in the final quantities, and no desk fails on a lock.
    void concurrentDesksLoseNothing()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        constexpr int Sellers = 6, Receivers = 2, Each = 15;
        constexpr int StartQty = 50;
        setStock("01", "G1", StartQty, 2);
        setStock("01", "G2", 1000, 1);
        for (int t = 0; t < Sellers; ++t)
            for (int i = 0; i < Each; ++i) {
                // Lines in both orders, so that a lock taken in line order would deadlock.
                const QString lsh = QString("S%1_%2").arg(t).arg(i);
                if (i % 2) addLines("Mat_Xchudt", lsh, {{.matno = "G2", .hsnum = 1, .almoney = 1}, {.matno = "G1", .hsnum = 1, .almoney = 1}});
                else addLines("Mat_Xchudt", lsh, {{.matno = "G1", .hsnum = 1, .almoney = 1}, {.matno = "G2", .hsnum = 1, .almoney = 1}});
            }
        for (int t = 0; t < Receivers; ++t)
            for (int i = 0; i < Each; ++i)
                addLines("Mat_RKdt", QString("R%1_%2").arg(t).arg(i),
                         {{.matno = "G3", .hsnum = 2, .almoney = 6}, {.matno = "G1", .hsnum = 1, .almoney = 2}});

        std::atomic<int> sold{0}, refused{0}, failures{0};
        QStringList errors;
        QMutex errorsLock;
        failures += qrtest::runDesks(Sellers + Receivers, [&](int t, QSqlDatabase& c) {
            for (int i = 0; i < Each; ++i) {
                try {
                    if (!c.transaction()) throw db::DbError(db::DbError::Other, c.lastError().text());
                    int r = 0;
                    if (t < Sellers)
                        r = proc::p_matXS_update(c, QString("S%1_%2").arg(t).arg(i), "01", "Mat_Xchudt", -1);
                    else
                        r = proc::p_matKC_update(c, QString("R%1_%2").arg(t - Sellers).arg(i), "01", "Mat_RKdt", "1");
                    if (!c.commit()) throw db::DbError(db::DbError::Other, c.lastError().text());
                    if (t < Sellers) ++(r == 1 ? sold : refused);
                    else if (r != 1) ++failures;
                } catch (const db::DbError& e) {
                    c.rollback();
                    ++failures;
                    QMutexLocker l(&errorsLock);
                    errors << e.message();
                }
            }
        });
        QVERIFY2(failures.load() == 0, qPrintable(errors.join('\n')));
        QCOMPARE(sold.load() + refused.load(), Sellers * Each);
        const int received = Receivers * Each;
        QVERIFY(sold.load() >= StartQty);   // refusals only once the stock was really gone
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G1'")),
                 Fixed(StartQty + received - sold.load()));
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G2'")), Fixed(1000 - sold.load()));
        QCOMPARE(stockOf("01", "G3"), QString("%1.00 3.00 %2.00").arg(2 * received).arg(6 * received));
        QCOMPARE(db::scalar("select count(*) from mat_kc where num < 0").toInt(), 0);
    }
};


QR_TEST_MAIN(TestStock)
#include "tst_stock.moc"
