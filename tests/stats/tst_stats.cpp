#include "StatsFixture.h"
#include "StatsTestKit.h"
#include "../common/DateKeys.h"
#include "../common/Shop.h"
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/WindowHost.h"
#include "core/powerCK.h"
#include "db/procedures/Stock.h"
#include "families/stats/StatsForm.h"
#include "platform/db/Fixed.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableWidget>

// The statistics frame and its members over a shop of audited and held documents: what each
// member sums against a direct sum of the audited lines, detail against summary, the union kinds,
// the columns an operator may not see, and the site scope.
namespace {

using namespace statstest;

Fixed direct(const QString& sql) { return Fixed::fromVariant(db::scalar(sql)); }

// A main window that records which windows it was asked to show.
struct RecordingHost : core::WindowHost {
    QStringList shown;
    QWidget* showMdiForm(const QString& className) override { return shown << className, nullptr; }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return false; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

} // namespace

namespace {
// A point-of-sale statistics window opened at a server time, with its two minute bounds.
struct BoundsWindow {
    std::unique_ptr<TStatForm> w;
    QDateTimeEdit* from;
    QDateTimeEdit* to;
    BoundsWindow(const QString& cls, const QDateTime& serverTime)
        : w((core::session().ServerTime = serverTime, open(cls))), from(w->box<QDateTimeEdit>("DTPorderdate")),
          to(w->box<QDateTimeEdit>("DTPorderDate2"))
    {
    }
    bool active() const
    {
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }
    Fixed sum(const QString& field) const
    {
        qrtest::clickTool(w.get(), "BtnQuery");
        return footer(w->grid(), field);
    }
};
}

class TestStats : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedDocuments();
    }

    // Every member with its start criteria: the summary sums what a direct sum of the audited
    // lines it counts gives, and its detail list gives the same totals.
    void membersTable_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("detailBox");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sql");
        const QString sum = "select sum(b.%1) from %2 a, %3 b where a.lsh = b.lsh and a.flag = '1'";
        const auto lines = [&](const char* name, const char* cls, const char* detail, const char* field, const char* head,
                               const char* line) {
            QTest::newRow(name) << cls << detail << field << sum.arg(field, head, line);
        };
        lines("商品订单统计", "TfrmMat_CGQ", "ckb3", "alMoney", "Mat_CGmt", "Mat_CGdt");
        lines("商品入退损统计", "TfrmMat_RTSQ", "ckb3", "alMoney", "Mat_RKmt", "Mat_RKdt");
        lines("商品入库统计", "TfrmMat_RKQ", "ckb3", "alMoney", "Mat_RKmt", "Mat_RKdt");
        lines("商品申请统计", "TfrmMat_sqQ", "ckb3", "num", "Mat_Sqmt", "Mat_Sqdt");
        lines("商品调拨统计", "TfrmMat_YkQ", "ckb3", "alMoney", "Mat_YKmt", "Mat_YKdt");
        lines("商品领、退料统计", "TfrmMat_TLQ", "ckb3", "alMoney", "Mat_LLmt", "Mat_LLdt");
        lines("商品盘点统计", "TfrmMat_PDQ", "ckb3", "alMoney", "Mat_PDmt", "Mat_PDdt");
        QTest::newRow("会员销售统计") << "TfrmMat_XsQ" << "ckb3" << "alMoney"
                                << sum.arg("almoney", "mat_xchumt", "mat_xchudt") + " and a.mark = '0'";
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << "ckb_Mx" << "alMoney"
                                 << sum.arg("almoney", "mat_xchumt", "mat_xchudt") + " and a.mark = '3'";
        QTest::newRow("Pos销售统计") << "TfrmVip_JzQ" << "ckb_Mx" << "alMoney"
                                 << sum.arg("almoney", "vip_jzmt", "vip_jzdt");
        const QString ledger = "select sum(salemoney + fymoney - inmoney - yhmoney) from %1 where flag = '1'";
        QTest::newRow("供应商付款统计") << "TfrmSup_inmoneyQ" << "ckb3" << "almoney" << ledger.arg("sup_imoney");
        QTest::newRow("客户收款统计") << "TfrmCust_inmoneyQ" << "ckb3" << "almoney" << ledger.arg("cust_imoney");
        QTest::newRow("挂单客户收款统计") << "TfrmCust_inmoneyQ_Gz" << "ckb3" << "almoney" << ledger.arg("cust_imoney_Gz");
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << "" << "totalM"
                               << "select (select sum(totalM) from vip_jzmt where flag = '1') + "
                                  "(select sum(totalM) from mat_xchumt where flag = '1' and mark = '3')";
    }
    void membersTable()
    {
        QFETCH(QString, cls);
        QFETCH(QString, detailBox);
        QFETCH(QString, field);
        QFETCH(QString, sql);
        auto w = open(cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        const Fixed want = direct(sql);
        QVERIFY(want != Fixed());
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        QVERIFY(w->grid()->rowCount() > 0);
        QCOMPARE(footer(w->grid(), field), want);
        QVERIFY2(unfooted(w->grid()).isEmpty(), qPrintable(unfooted(w->grid())));
        if (!detailBox.isEmpty()) {
            setBox(w->option(detailBox), true);
            qrtest::clickTool(w.get(), "BtnQuery");
            QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
            QCOMPARE(footer(w->grid(), field), want);
            QVERIFY2(unfooted(w->grid()).isEmpty(), qPrintable(unfooted(w->grid())));
        }
    }

    // A retail bill's cost is what its audit took from stock: S2 holds G2 3 pieces worth 10.00
    // (3.3333 a piece) and one bill sells all three on lines of their own prices. The audit
    // records 3.33, 3.33 and 3.34; the detail rows show those, and the cost and profit footers
    // are the sums of the rows.
    void retailCostIsWhatTheAuditTook()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('S2', 'G2', 3, 3.3333, 10)");
        doc("mat_xchumt", "mat_xchudt", "XR9", "0",
            {{"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 12:30:00"}, {"storeno", "S2"}, {"custno", "C1"},
             {"mark", "3"}, {"totalM", "29.94"}, {"paidM", "29.94"}},
            {{.matno = "G2", .num = "1", .price = "9.99", .amount = "9.99"},
             {.matno = "G2", .num = "1", .price = "9.98", .amount = "9.98"},
             {.matno = "G2", .num = "1", .price = "9.97", .amount = "9.97"}});
        QCOMPARE(proc::p_matXS_update("XR9", "S2", "mat_xchudt", -1), 1);
        db::execute("update mat_xchumt set flag = '1' where lsh = 'XR9'");
        QCOMPARE(qrtest::rowsText("select cbmoney from mat_xchudt where lsh = 'XR9' order by price desc"),
                 (QStringList{"3.33", "3.33", "3.34"}));

        auto w = open("TfrmMat_xchuPosQ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        setBox(w->option("ckb_Mx"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        const ResultGrid* g = w->grid();
        QStringList costs;
        for (int r = 0; r < g->rowCount(); ++r)
            if (db::text(g->value(r, "lsh")) == "XR9")
                costs << g->column(g->columnOf("cbMoney")).display(g->value(r, "cbMoney")) + " "
                        + g->column(g->columnOf("value")).display(g->value(r, "value"));
        costs.sort();
        QCOMPARE(costs, (QStringList{"3.33 6.65", "3.33 6.66", "3.34 6.63"}));
        QVERIFY2(unfooted(g).isEmpty(), qPrintable(unfooted(g)));
    }

    // 会员销售统计 reads the cost the audit recorded, as Pos零售统计 does: a sales note sells all
    // 3 of GX (worth 10.00) on three lines whose cost price says 4.3333. The audit records 3.33,
    // 3.33 and 3.34, and those are the costs shown, with 显示明细 and without.
    void salesCostIsWhatTheAuditTook()
    {
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('S2', 'GX', 3, 3.3333, 10)");
        doc("mat_xchumt", "mat_xchudt", "XN9", "0",
            {{"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 12:30:00"}, {"storeno", "S2"}, {"custno", "C1"},
             {"mark", "0"}},
            {{.matno = "GX", .num = "1", .price = "9.99", .amount = "9.99"},
             {.matno = "GX", .num = "1", .price = "9.98", .amount = "9.98"},
             {.matno = "GX", .num = "1", .price = "9.97", .amount = "9.97"}});
        QCOMPARE(proc::p_matXS_update("XN9", "S2", "mat_xchudt", -1), 1);
        db::execute("update mat_xchumt set flag = '1' where lsh = 'XN9'");

        auto w = open("TfrmMat_XsQ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        for (const bool detail : {true, false}) {
            setBox(w->option("ckb3"), detail);
            qrtest::clickTool(w.get(), "BtnQuery");
            QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
            const ResultGrid* g = w->grid();
            QStringList costs;
            for (int r = 0; r < g->rowCount(); ++r)
                if (db::text(g->value(r, "MatNo")) == "GX")
                    costs << g->column(g->columnOf("cbMoney")).display(g->value(r, "cbMoney")) + " "
                            + g->column(g->columnOf("value")).display(g->value(r, "value"));
            costs.sort();
            QCOMPARE(costs, (QStringList{"3.33 6.65", "3.33 6.66", "3.34 6.63"}));
            QVERIFY2(unfooted(g).isEmpty(), qPrintable(unfooted(g)));
        }
    }

    // A footer adds the figures its rows hold and rounds once. Costs between the cents: 0.5 and
    // 1.5 pieces at a cost price of 0.01 cost 0.0050 and 0.0150, shown 0.01 and 0.02, summed
    // 0.02 (not 0.03), their profits 4.995 and 14.975 summed 19.97 (not 19.98); two lines of 1.5
    // pieces at 456 378 230 415.635 cost 684 567 345 623.4525 each, 1 369 134 691 246.91 together
    // (not .90). The same lines in a member's sales note and in a site's retail bill.
    void footersRoundTheHeldSumOnce_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("detailBox");
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("party");     // typed into Edt_custno
        QTest::addColumn<QString>("cost");
        // Empty: not asked. The large lines' profit (0.0075 each) is the difference of two
        // figures of sixteen digits, which SQLite works out in a double (0.0074).
        QTest::addColumn<QString>("profit");
        QTest::addColumn<QString>("charged");
        for (const bool detail : {false, true}) {
            const char* mode = detail ? "明细" : "汇总";
            for (const auto& [name, cls, box, centsParty, largeParty] :
                 {std::tuple{"会员销售统计", "TfrmMat_XsQ", "ckb3", "M8", "M9"},
                  std::tuple{"Pos零售统计", "TfrmMat_xchuPosQ", "ckb_Mx", "C8", "C9"}}) {
                QTest::addRow("%s %s, cents", name, mode) << cls << box << detail << centsParty << "0.02" << "19.97" << "19.99";
                QTest::addRow("%s %s, large", name, mode) << cls << box << detail << largeParty << "1369134691246.91" << ""
                                                          << "1369134691246.92";
            }
        }
    }
    void footersRoundTheHeldSumOnce()
    {
        QFETCH(QString, cls);
        QFETCH(QString, detailBox);
        QFETCH(bool, detail);
        QFETCH(QString, party);
        QFETCH(QString, cost);
        QFETCH(QString, profit);
        QFETCH(QString, charged);
        const QString big = "456378230415.635";
        const QList<std::tuple<QString, QString, QString, QString>> cents{
            {"G1", "0.5", "5.00", "0.01"}, {"G2", "1.5", "14.99", "0.01"}};
        const QList<std::tuple<QString, QString, QString, QString>> large{
            {"G1", "1.5", "684567345623.46", big}, {"G2", "1.5", "684567345623.46", big}};
        // A member's sales notes (M8, M9) and a site's retail bills (C8, C9), the cents and the
        // large figure each; the party typed picks one.
        for (const QString& p : {"M8", "M9", "C8", "C9"}) {
            const bool site = p.startsWith('C');
            row("BaseCounter", {{"CounterNo", p}, {"CounterName", p + (site ? "店" : "会员")}, {"Stype", site ? "1" : "4"}});
            const QString lsh = "XF" + p;
            row("mat_xchumt", {{"lsh", lsh}, {"flag", "1"}, {"orderdate", "2026-03-05"},
                               {"checkdate", "2026-03-05 10:00:00"}, {"storeno", "S1"}, {"storename", "一号仓"},
                               {"custno", p}, {"custname", p}, {"mark", site ? "3" : "0"}});
            for (const auto& [matno, num, amount, cbprice] : (p.endsWith('8') ? cents : large))
                row("mat_xchudt", {{"lsh", lsh}, {"Matno", matno}, {"Matname", matno == "G1" ? "可乐" : "雪碧"},
                                   {"zUnit", "个"}, {"Unit", "个"}, {"hsl", 1}, {"num", num}, {"hsnum", num},
                                   {"price", amount}, {"almoney", amount}, {"zkMoney", "0"}, {"cbprice", cbprice}});
        }

        auto w = open(cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        qrtest::retype(w->box<QLineEdit>("Edt_custno"), party);
        setBox(w->option(detailBox), detail);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join('\n')));
        const ResultGrid* g = w->grid();
        QCOMPARE(g->rowCount(), 2);
        QCOMPARE(g->footerText(g->columnOf("cbMoney")), cost);
        if (!profit.isEmpty()) QCOMPARE(g->footerText(g->columnOf("value")), profit);
        QCOMPARE(g->footerText(g->columnOf("alMoney")), charged);
        QVERIFY2(unfooted(g).isEmpty(), qPrintable(unfooted(g)));
    }

    // The model: its options, the detail box that greys the others, the columns of each mode,
    // and 清空.
    void orderStatistics()
    {
        auto w = open("TfrmMat_CGQ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        QCheckBox *date = w->option("ckb1"), *sup = w->option("ckb2"), *detail = w->option("ckb3");
        QVERIFY(!date->isChecked() && sup->isChecked() && !detail->isChecked());
        // Without the discount and purchase-unit switches those columns are not there at all.
        for (const char* f : {"ColorID", "DisCount", "zkMoney", "Unit", "hsl"}) QCOMPARE(g->columnOf(f), -1);

        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "Sup_Name"), (QStringList{"A供应", "A供应", "B供应"}));
        QCOMPARE(qrtest::columnTexts(g, "MatNo"), (QStringList{"G1", "G2", "G1"}));
        QCOMPARE(Fixed::fromVariant(g->value(0, "num")), Fixed::fromString("1.5"));
        QVERIFY(!g->isColumnVisible(g->columnOf("lsh")) && !g->isColumnVisible(g->columnOf("orderdate")));
        QVERIFY(g->isColumnVisible(g->columnOf("Sup_Name")));
        QCOMPARE(g->footerText(g->columnOf("ZUnit")), QStringLiteral("记录数："));

        setBox(detail, true);
        QVERIFY(!date->isEnabled() && !sup->isEnabled());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "lsh"), (QStringList{"CG1", "CG1", "CG2"}));
        QVERIFY(g->isColumnVisible(g->columnOf("lsh")) && g->isColumnVisible(g->columnOf("Price")));
        shot(w.get(), "TfrmMat_CGQ-detail");

        // Off again: the boxes count with the marks they kept; per goods item over both suppliers.
        setBox(detail, false);
        QVERIFY(date->isEnabled() && sup->isEnabled());
        setBox(sup, false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "MatNo"), (QStringList{"G1", "G2"}));
        QCOMPARE(Fixed::fromVariant(g->value(0, "alMoney")), Fixed::fromString("34.97"));
        QVERIFY(!g->isColumnVisible(g->columnOf("Sup_Name")));

        // A typed supplier shows its name and limits the rows.
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_Supno"), "P2");
        QCOMPARE(w->box<QLineEdit>("Edt_SupName")->text(), QStringLiteral("B供应"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(Fixed::fromVariant(g->value(0, "num")), Fixed(2));

        // 清空: supplier back on, detail off, the date box keeps its mark; the result stays.
        setBox(date, true);
        setBox(detail, true);
        qrtest::clickTool(w.get(), "BtnClear");
        QVERIFY(sup->isChecked() && !detail->isChecked() && date->isChecked() && date->isEnabled());
        QVERIFY(w->box<QLineEdit>("Edt_Supno")->text().isEmpty());
        QCOMPARE(g->rowCount(), 1);
        QVERIFY(a.texts().isEmpty());
    }

    // The union kinds: returns count negative in the summary and stand as negative lines in the
    // detail list.
    void unionKinds_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("pairs");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("want");
        QTest::newRow("入退") << "TfrmMat_RTSQ" << "Mat_RKmt|Mat_RKdt|Mat_THmt|Mat_THdt" << "10" << "3" << "7";
        QTest::newRow("退领") << "TfrmMat_TLQ" << "Mat_LLmt|Mat_LLdt|Mat_TLmt|Mat_TLdt" << "10" << "4" << "6";
        QTest::newRow("退销") << "TfrmMat_XsQ" << "mat_xchumt|mat_xchudt|Mat_Xthmt|Mat_Xthdt" << "10" << "2.5" << "7.5";
    }
    void unionKinds()
    {
        QFETCH(QString, cls);
        QFETCH(QString, pairs);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, want);
        const QStringList t = pairs.split('|');
        const auto amount = [](const QString& n) { return (Fixed::fromString(n) * Fixed::fromString("9.99")).toString(2); };
        doc(t[0], t[1], "U1", "1", headOf(t[0], 1), {{.matno = "G9", .num = first, .price = "9.99", .amount = amount(first)}});
        doc(t[2], t[3], "U2", "1", headOf(t[2], 1), {{.matno = "G9", .num = second, .price = "9.99", .amount = amount(second)}});
        doc(t[2], t[3], "U3", "0", headOf(t[2], 1), {{.matno = "G9", .num = "1", .price = "9.99", .amount = "9.99"}});
        auto w = open(cls);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        QTest::mouseClick(w->kind("RadioButton4"), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(w->kind("RadioButton4")->isChecked());
        QLineEdit* goodsBox = w->findChild<QLineEdit*>(cls == "TfrmMat_RTSQ" ? "Edt_Matno" : "Edt_MatNo");
        QVERIFY(goodsBox);
        qrtest::typeKeysInto(goodsBox, "G9");
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(Fixed::fromVariant(g->value(0, "num")), Fixed::fromString(want));
        QCOMPARE(Fixed::fromVariant(g->value(0, "alMoney")), Fixed::fromString(amount(first)) - Fixed::fromString(amount(second)));

        setBox(w->option("ckb3"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QList<Fixed> nums;
        for (int r = 0; r < g->rowCount(); ++r) nums << Fixed::fromVariant(g->value(r, "num"));
        std::sort(nums.begin(), nums.end());
        QCOMPARE(nums, (QList<Fixed>{-Fixed::fromString(second), Fixed::fromString(first)}));
        QCOMPARE(footer(g, "num"), Fixed::fromString(want));
        // The lines of two documents have no one number or date.
        QVERIFY(!g->isColumnVisible(g->columnOf("lsh")));
        QVERIFY(a.texts().isEmpty());
    }

    // The ranking: a day's checkout and retail bills of one site in one row, per site when the
    // box asks; a click on 总销售 ranks the highest first.
    void ranking()
    {
        auto w = open("TfrmVip_JzQday");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(Fixed::fromVariant(g->value(0, "totalM")), Fixed::fromString("94.91"));
        QCOMPARE(Fixed::fromVariant(g->value(0, "RenCi")), Fixed(6));

        setBox(w->option("ckb_zg"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "Counterno"), (QStringList{"C1", "C2"}));
        QCOMPARE(Fixed::fromVariant(g->value(0, "totalM")), Fixed::fromString("54.95"));
        QCOMPARE(Fixed::fromVariant(g->value(0, "Shishou")), Fixed::fromString("54.87"));
        QCOMPARE(Fixed::fromVariant(g->value(1, "totalM")), Fixed::fromString("39.96"));
        QVERIFY(g->isColumnVisible(g->columnOf("Countername")));

        g->toggleSort(g->columnOf("totalM"));
        QCOMPARE(qrtest::columnTexts(g, "Counterno"), (QStringList{"C1", "C2"}));
        g->toggleSort(g->columnOf("totalM"));
        QCOMPARE(qrtest::columnTexts(g, "Counterno"), (QStringList{"C2", "C1"}));
        QVERIFY(a.texts().isEmpty());
    }

    // An operator without APriceNo: no cost or profit column in the grid, and so none in the
    // export; Admin sees both, and cost and profit make up the amount.
    void costNeedsTheRight_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("会员销售统计") << "TfrmMat_XsQ";
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ";
    }
    void costNeedsTheRight()
    {
        QFETCH(QString, cls);
        {
            auto w = open(cls);
            qrtest::ScriptedAnswerer a;
            qrtest::clickTool(w.get(), "BtnQuery");
            ResultGrid* g = w->grid();
            QVERIFY(g->columnOf("cbMoney") >= 0 && g->columnOf("value") >= 0);
            QVERIFY(footer(g, "cbMoney") > Fixed());
            // Each row's cost and profit are kept to four places.
            const Fixed slack = Fixed::fromString("0.0001") * Fixed(g->rowCount());
            QVERIFY((footer(g, "cbMoney") + footer(g, "value") - footer(g, "alMoney")).abs() <= slack);
        }
        loginClerk({"C1", "C2"});
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        QCOMPARE(g->columnOf("cbMoney"), -1);
        QCOMPARE(g->columnOf("value"), -1);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY(g->rowCount() > 0);
        const QString path = qrtest::programDir() + "/stats.xlsx";
        office::setOpenHook([](const QString&) { return true; });
        a.files << path;
        qrtest::clickTool(w.get(), "BtnExport");
        office::setOpenHook({});
        office::XlsxBook book;
        QVERIFY(office::readXlsx(path, book));
        QStringList titles;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < book.sheets[0].columnCount; ++c) titles << book.sheets[0].text(r, c);
        QVERIFY2(titles.contains(QStringLiteral("数量")), qPrintable(titles.join(',')));
        QVERIFY(!titles.contains(QStringLiteral("成本额")) && !titles.contains(QStringLiteral("利润")));
    }

    // A site typed outside the operator's sites gives no rows; without one only his sites count.
    void siteScope_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("siteBox");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("own");
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << "EdtDept_no" << "totalM" << "54.95";
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << "Edt_custno" << "alMoney" << "24.98";
    }
    void siteScope()
    {
        QFETCH(QString, cls);
        QFETCH(QString, siteBox);
        QFETCH(QString, field);
        QFETCH(QString, own);
        loginClerk({"C1"});
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), field), Fixed::fromString(own));
        // The ranking's sites come from their multi-chooser only.
        auto* box = w->box<QLineEdit>(siteBox);
        const core::Picker<core::SitesPick> kept = core::providedPicker<core::SitesPick>();
        core::providePicker<core::SitesPick>([](const core::SitesPick&, QWidget*) -> std::optional<core::Picked> {
            return core::Picked{.code = "'C2'", .codes = {"C2"}};
        });
        if (box->isReadOnly()) QTest::mouseDClick(box, Qt::LeftButton);
        else qrtest::typeKeysInto(box, "C2");
        core::providePicker<core::SitesPick>(kept);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 0);
        QVERIFY(a.texts().isEmpty());
    }

    // The stock mode of the retail statistics: sales beside the stock, only goods that have a
    // stock row, both limited to the warehouse asked for.
    void retailStock()
    {
        auto w = open("TfrmMat_xchuPosQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        setBox(w->option("ckb_ckkc"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "matNo"), QStringList{"G1"});
        QCOMPARE(Fixed::fromVariant(g->value(0, "kcNum")), Fixed(12));
        QCOMPARE(Fixed::fromVariant(g->value(0, "num")), Fixed(3));
        QVERIFY(g->isColumnVisible(g->columnOf("kcNum")) && !g->isColumnVisible(g->columnOf("countername")));
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_storeno"), "S1");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(Fixed::fromVariant(g->value(0, "kcNum")), Fixed(7));

        setBox(w->option("ckb_ckkc"), false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY(!g->isColumnVisible(g->columnOf("kcNum")) && g->isColumnVisible(g->columnOf("countername")));
        shot(w.get(), "TfrmMat_xchuPosQ");
        QVERIFY(a.texts().isEmpty());
    }

    // The ledger statistics: all options off gives one row per type and kind; 类别 narrows to one.
    void supplierLedger()
    {
        auto w = open("TfrmSup_inmoneyQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        setBox(w->option("ckb2"), true);
        QVERIFY(!w->option("ckb1")->isChecked());
        setBox(w->option("ckb2"), false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 2);
        QVERIFY(!g->isColumnVisible(g->columnOf("sup_name")));
        w->box<QComboBox>("cmbb_lb")->setCurrentText(QStringLiteral("收款单"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(db::text(g->value(0, "Mark")), QStringLiteral("付款单"));
        QCOMPARE(Fixed::fromVariant(g->value(0, "almoney")), Fixed::fromString("-21"));
        QVERIFY(a.texts().isEmpty());
    }

    // A double-click on a line of the detail list opens its document; a summed row has none.
    void doubleClickOpensTheDocument()
    {
        RecordingHost host;
        core::session().host = &host;
        auto w = open("TfrmMat_RTSQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("MatNo")));
        QVERIFY(host.shown.isEmpty());
        QTest::mouseClick(w->kind("RadioButton2"), Qt::LeftButton, {}, QPoint(5, 5));
        setBox(w->option("ckb3"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("MatNo")));
        core::session().host = nullptr;
        QCOMPARE(host.shown, QStringList{"TfrmMat_TH"});
        QVERIFY(a.texts().isEmpty());
    }

    // A settlement customer's code takes in the members billed to it; a member's code only his.
    void settlementCustomerTakesItsMembers()
    {
        row("BaseCounter", {{"CounterNo", "K5"}, {"CounterName", "结算乙"}, {"Stype", "5"}});
        row("BaseCounter", {{"CounterNo", "M2"}, {"CounterName", "会员乙"}, {"Stype", "4"}, {"Fkno", "K5"}});
        row("cust_imoney", {{"lsh", "L5"}, {"cust_no", "K5"}, {"orderdate", "2026-03-02"}, {"salemoney", "5.55"},
                            {"flag", "1"}, {"mark", "1"}});
        row("cust_imoney", {{"lsh", "L6"}, {"cust_no", "M2"}, {"orderdate", "2026-03-02"}, {"salemoney", "10.01"},
                            {"flag", "1"}, {"mark", "1"}});
        auto w = open("TfrmCust_inmoneyQ");
        qrtest::ScriptedAnswerer a;
        QLineEdit* code = w->box<QLineEdit>("EdtCust_no");
        qrtest::typeKeysInto(code, "K5");
        QCOMPARE(w->box<QLineEdit>("EdtCust_name")->text(), QStringLiteral("结算乙"));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), "Salemoney"), Fixed::fromString("15.56"));
        code->clear();
        qrtest::typeKeysInto(code, "M2");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), "Salemoney"), Fixed::fromString("10.01"));
        QVERIFY(a.texts().isEmpty());
    }

    // Without APriceNo the column dialog of 保存 does not offer cost or profit either.
    void columnDialogWithoutCost()
    {
        loginClerk({"C1", "C2"});
        auto w = open("TfrmMat_XsQ");
        qrtest::ScriptedAnswerer a;
        QStringList listed;
        a.dialogs << [&](QDialog* d) {
            auto* list = d->findChild<QTableWidget*>("ColumnList");
            for (int r = 0; list && r < list->rowCount(); ++r) listed << list->item(r, 1)->text();
            return int(QDialog::Rejected);
        };
        qrtest::clickTool(w.get(), "Sbtn_Save");
        QVERIFY(listed.contains(QStringLiteral("实收金额")));
        QVERIFY(!listed.contains(QStringLiteral("成本额")) && !listed.contains(QStringLiteral("利润")));
    }

    // The cost right of Pos零售统计 is given on its own entry: the retail desk's does not decide
    // it, and giving it changes neither who may open the window nor the desk's own right.
    void retailCostRightOfItsEntry_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("cost");
        QTest::newRow("on the statistics entry") << "TfrmMat_xchuPosQ" << true;
        QTest::newRow("on the desk entry") << "TfrmMat_XchuPos" << false;
    }
    void retailCostRightOfItsEntry()
    {
        QFETCH(QString, entry);
        QFETCH(bool, cost);
        loginClerk({"C1", "C2"});
        db::execute("update Operator set APriceNo = '1' where Emp_Code = 'clerk' and SN in "
                    "(select SN from Modules where Frm_ID = :f)",
                    {{"f", entry}});
        QVERIFY(WindowGranted("clerk", "TfrmMat_xchuPosQ"));
        QCOMPARE(CheckPower("clerk", WindowRightsId("TfrmMat_XchuPos"), "APriceNo"), !cost);
        auto w = open("TfrmMat_xchuPosQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        QCOMPARE(g->columnOf("cbMoney") >= 0, cost);
        QCOMPARE(g->columnOf("value") >= 0, cost);
        qrtest::clickTool(w.get(), "BtnQuery");
        if (cost) QVERIFY(footer(g, "cbMoney") > Fixed());
        QVERIFY(a.texts().isEmpty());
        // An operator without the statistics entry may not open it, whatever the desk's rights.
        db::execute("delete from Operator where Emp_Code = 'clerk' and SN in "
                    "(select SN from Modules where Frm_ID = 'TfrmMat_xchuPosQ')");
        QVERIFY(!WindowGranted("clerk", "TfrmMat_xchuPosQ"));
        QVERIFY(WindowGranted("clerk", "TfrmMat_XchuPos"));
    }

    // The rows on screen open documents of the kind they were searched with, even after another
    // kind has been ticked.
    void doubleClickOpensTheSearchedKind()
    {
        RecordingHost host;
        core::session().host = &host;
        auto w = open("TfrmMat_RTSQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        setBox(w->option("ckb3"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(db::text(g->value(0, "lsh")), QString("RK1"));
        QTest::mouseClick(w->kind("RadioButton2"), Qt::LeftButton, {}, QPoint(5, 5));
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("MatNo")));
        QCOMPARE(host.shown, QStringList{"TfrmMat_RK"});
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("MatNo")));
        QCOMPARE(host.shown, (QStringList{"TfrmMat_RK", "TfrmMat_TH"}));
        QVERIFY(a.texts().isEmpty());
        // A search that fails leaves the rows shown, and what they open.
        QTest::mouseClick(w->kind("RadioButton1"), Qt::LeftButton, {}, QPoint(5, 5));
        db::execute("alter table Mat_RKmt rename to Mat_RKmt_gone");
        qrtest::clickTool(w.get(), "BtnQuery");
        db::execute("alter table Mat_RKmt_gone rename to Mat_RKmt");
        QCOMPARE(a.shown.size(), 1);
        QCOMPARE(db::text(g->value(0, "lsh")), QString("TH1"));
        qrtest::doubleClick(g, g->model()->index(0, g->columnOf("MatNo")));
        core::session().host = nullptr;
        QCOMPARE(host.shown, (QStringList{"TfrmMat_RK", "TfrmMat_TH", "TfrmMat_TH"}));
    }

    // The daily ranking has no second criteria page; the other point-of-sale statistics have.
    void secondCriteriaPage_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<bool>("shown");
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << false;
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << true;
        QTest::newRow("Pos销售统计") << "TfrmVip_JzQ" << true;
    }
    void secondCriteriaPage()
    {
        QFETCH(QString, cls);
        QFETCH(bool, shown);
        auto w = open(cls);
        QCOMPARE(w->PageControl1->isTabVisible(1), shown);
    }

    // 显示明细 greys 显示日期, 显示收银台 and 显示会员 only; with 显示仓库库存 the stock mode wins,
    // whichever box was ticked first.
    void retailStockWinsOverDetail_data()
    {
        QTest::addColumn<bool>("stockFirst");
        QTest::newRow("stock, then detail") << true;
        QTest::newRow("detail, then stock") << false;
    }
    void retailStockWinsOverDetail()
    {
        QFETCH(bool, stockFirst);
        auto w = open("TfrmMat_xchuPosQ");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        QCheckBox *stock = w->option("ckb_ckkc"), *detail = w->option("ckb_Mx");
        setBox(stockFirst ? stock : detail, true);
        setBox(stockFirst ? detail : stock, true);
        QVERIFY(stock->isEnabled() && stock->isChecked() && detail->isChecked());
        for (const char* b : {"ckb_rq", "ckb_cd", "ckb_hy"}) QVERIFY2(!w->option(b)->isEnabled(), b);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "matNo"), QStringList{"G1"});
        QCOMPARE(Fixed::fromVariant(g->value(0, "kcNum")), Fixed(12));
        QVERIFY(g->isColumnVisible(g->columnOf("kcNum")));
        for (const char* f : {"lsh", "price", "remarks", "storename"}) QVERIFY2(!g->isColumnVisible(g->columnOf(f)), f);
        // Stock off: the detail list again.
        setBox(stock, false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY(g->isColumnVisible(g->columnOf("lsh")) && !g->isColumnVisible(g->columnOf("kcNum")));
        QVERIFY(a.texts().isEmpty());
    }

    // The point-of-sale statistics ask the audit time to the minute, both ends taking their
    // whole minute: a shift from 14:00 leaves out the bill audited at 13:59.
    void auditTimeToTheMinute_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("field");
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << "alMoney";
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << "totalM";
    }
    void auditTimeToTheMinute()
    {
        QFETCH(QString, cls);
        QFETCH(QString, field);
        for (const auto& [lsh, at, amount] : {std::tuple{"XR8", "2026-03-05 13:59:30", "9.99"},
                                             std::tuple{"XR9", "2026-03-05 14:00:00", "14.99"}})
            doc("mat_xchumt", "mat_xchudt", lsh, "1",
                {{"orderdate", "2026-03-05"}, {"checkdate", at}, {"storeno", "S1"}, {"custno", "C1"}, {"mark", "3"},
                 {"totalM", amount}, {"paidM", amount}},
                {{.matno = "G1", .num = "1", .price = amount, .amount = amount}});
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        auto* from = w->box<QDateTimeEdit>("DTPorderdate");
        auto* to = w->box<QDateTimeEdit>("DTPorderDate2");
        QCOMPARE(from->displayFormat(), QString("yyyy-MM-dd HH:mm"));
        const QDate day(2026, 3, 5);
        from->setDateTime(QDateTime(day, QTime(14, 0)));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), field), Fixed::fromString("14.99"));
        from->setDateTime(QDateTime(day, QTime(13, 0)));
        to->setDateTime(QDateTime(day, QTime(13, 59)));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), field), Fixed::fromString("9.99"));
        to->setDateTime(QDateTime(day, QTime(14, 0)));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(footer(w->grid(), field), Fixed::fromString("24.98"));
        QVERIFY(a.texts().isEmpty());
    }

    // The clerk picks or types the days and types the hours into both bounds: a day given
    // without a time covers the whole day (today to today lists today's bills), and a shift is
    // cut at its minutes. Bills on 03-05 at 13:59:30 (9.99) and 14:00 (14.99) and one just
    // after midnight (5.01), each as a retail and as a checkout bill; the ranking sees both.
    void shiftTypedAndDayPicked_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("desks");     // how many of the two desks' bills the window adds
        QTest::newRow("Pos零售统计") << "TfrmMat_xchuPosQ" << "alMoney" << 1;
        QTest::newRow("Pos销售统计") << "TfrmVip_JzQ" << "alMoney" << 1;
        QTest::newRow("日销售排行") << "TfrmVip_JzQday" << "totalM" << 2;
    }
    void shiftTypedAndDayPicked()
    {
        QFETCH(QString, cls);
        QFETCH(QString, field);
        QFETCH(int, desks);
        for (const auto& [n, at, amount] : {std::tuple{7, "2026-03-05 13:59:30", "9.99"},
                                           std::tuple{8, "2026-03-05 14:00:00", "14.99"},
                                           std::tuple{9, "2026-03-06 00:00:30", "5.01"}}) {
            const QString day = QString(at).left(10);
            doc("mat_xchumt", "mat_xchudt", "XR" + QString::number(n), "1",
                {{"orderdate", day}, {"checkdate", at}, {"storeno", "S1"}, {"custno", "C1"}, {"mark", "3"},
                 {"totalM", amount}, {"paidM", amount}},
                {{.matno = "G1", .num = "1", .price = amount, .amount = amount}});
            const QString jz = "JZ" + QString::number(n);
            row("vip_jzmt", {{"lsh", jz}, {"orderdate", day}, {"checkdate", at}, {"counterno", "C1"}, {"flag", "1"},
                             {"totalM", amount}, {"paidM", amount}, {"RenCi", 1}});
            row("vip_jzdt", {{"lsh", jz}, {"XM_no", "X1"}, {"num", "1"}, {"dj", amount}, {"alMoney", amount}});
        }
        BoundsWindow b(cls, QDateTime(QDate(2026, 3, 5), QTime(16, 20)));
        QVERIFY(b.active());
        qrtest::ScriptedAnswerer a;
        auto* from = b.from;
        auto* to = b.to;
        auto& w = b.w;
        const auto sum = [&] { return b.sum(field); };
        const auto times = [desks](const char* v) { return Fixed::fromString(v) * Fixed(desks); };
        // Today typed into the lower bound, today picked in the upper bound's calendar.
        typeDate(from, "20260305");
        pickDay(to, 5);
        QCOMPARE(to->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(23, 59)));
        QCOMPARE(sum(), times("24.98"));
        // The next day typed into the upper bound covers it whole too.
        qrtest::clickTool(w.get(), "BtnClear");
        typeDate(from, "20260305");
        typeDate(to, "20260306");
        QCOMPARE(sum(), times("29.99"));
        // A shift: 14:00 to 14:59, then 13:00 to 13:59, typed into the hours.
        typeDate(from, "\t\t\t1400");
        typeDate(to, "2026\t03\t05\t1459");
        QCOMPARE(sum(), times("14.99"));
        typeDate(from, "\t\t\t13");
        typeDate(to, "\t\t\t1359");
        QCOMPARE(sum(), times("9.99"));
        QCOMPARE(from->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(13, 0)));
        QVERIFY(a.texts().isEmpty());
    }

    // Pos零售统计's bounds as a clerk fills them: the whole text selected and a date with its
    // time typed (the colon with Shift), or a date pasted with its line end. Bills on 03-05 at
    // 14:00 (14.99), 14:45 (9.99), 21:24:30 (5.01) and 21:40 (20.13).
    void boundsTypedWithTimesAndPasted()
    {
        for (const auto& [n, at, amount] : {std::tuple{1, "2026-03-05 14:00:00", "14.99"},
                                           std::tuple{2, "2026-03-05 14:45:00", "9.99"},
                                           std::tuple{3, "2026-03-05 21:24:30", "5.01"},
                                           std::tuple{4, "2026-03-05 21:40:00", "20.13"}})
            doc("mat_xchumt", "mat_xchudt", "XT" + QString::number(n), "1",
                {{"orderdate", "2026-03-05"}, {"checkdate", at}, {"storeno", "S1"}, {"custno", "C1"}, {"mark", "3"},
                 {"totalM", amount}, {"paidM", amount}},
                {{.matno = "G1", .num = "1", .price = amount, .amount = amount}});
        BoundsWindow b("TfrmMat_xchuPosQ", QDateTime(QDate(2026, 3, 5), QTime(22, 0)));
        QVERIFY(b.active());
        qrtest::ScriptedAnswerer a;
        auto* from = b.from;
        auto* to = b.to;
        auto& w = b.w;
        const auto sum = [&] { return b.sum("alMoney"); };
        const auto typed = [](QDateTimeEdit* box, const QString& keys) {
            qrtest::clickIntoDate(box);
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
            qrtest::typeIntoDate(keys);
        };
        const auto pasted = [](QDateTimeEdit* box, const QString& text) {
            qrtest::clickIntoDate(box);
            qrtest::pasteIntoDate(text);
        };
        typed(from, "2026-03-05 14:30");
        typed(to, "2026-03-05 21:24\t");
        QCOMPARE(from->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(14, 30)));
        QCOMPARE(to->dateTime(), QDateTime(QDate(2026, 3, 5), QTime(21, 24)));
        QCOMPARE(sum(), Fixed::fromString("15.00"));
        // Pasted into the emptied bounds: a day alone covers the whole day.
        qrtest::clickTool(w.get(), "BtnClear");
        pasted(from, "2026-03-05\n");
        pasted(to, " 2026-03-05 14:45\r\n");
        QCOMPARE(sum(), Fixed::fromString("24.98"));
        qrtest::clickTool(w.get(), "BtnClear");
        pasted(from, "2026-03-05 21:00\n");
        pasted(to, "2026-03-05\n");
        QCOMPARE(sum(), Fixed::fromString("25.14"));
        QVERIFY2(a.texts().isEmpty(), qPrintable(a.texts().join(",")));
    }

    // 人次 shows the rows' average under the ranking. A retail bill counts its own 人次 (1 when
    // the desk wrote none): C1 has JZ1's 2 and XR1's 1, C2 JZ2's 2, XR2's 1 and JZ4's 3.
    void rankingVisitsAverage()
    {
        row("vip_jzmt", {{"lsh", "JZ4"}, {"orderdate", "2026-03-02"}, {"checkdate", "2026-03-02 16:00:00"},
                         {"counterno", "C2"}, {"flag", "1"}, {"totalM", "9.99"}, {"paidM", "9.99"}, {"RenCi", 3}});
        auto w = open("TfrmVip_JzQday");
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        setBox(w->option("ckb_zg"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        const int visits = g->columnOf("RenCi");
        QCOMPARE(g->model()->index(0, visits).data().toString() + " " + g->model()->index(1, visits).data().toString(),
                 QString("3 6"));
        QCOMPARE(g->footerText(g->columnOf("RenCi")), QString("5"));   // 4.5
        setBox(w->option("ckb_zg"), false);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->footerText(g->columnOf("RenCi")), QString("9"));
        QVERIFY(a.texts().isEmpty());
    }

    // The ledger statistics: "记录数:" under the party and the count under 类别, which still
    // counts while the party column is hidden.
    void ledgerStatisticsFooter_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("party");
        QTest::newRow("供应商付款统计") << "TfrmSup_inmoneyQ" << "sup_name";
        QTest::newRow("客户收款统计") << "TfrmCust_inmoneyQ" << "Cust_name";
    }
    void ledgerStatisticsFooter()
    {
        QFETCH(QString, cls);
        QFETCH(QString, party);
        auto w = open(cls);
        qrtest::ScriptedAnswerer a;
        ResultGrid* g = w->grid();
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->footerText(g->columnOf(party)), QString("记录数:"));
        QCOMPARE(g->footerText(g->columnOf("Mark")), QString::number(g->rowCount()));
        setBox(w->option("ckb3"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(g->footerText(g->columnOf("Mark")), QString("2"));
        setBox(w->option("ckb2"), true);
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY(!g->isColumnVisible(g->columnOf(party)));
        QCOMPARE(g->footerText(g->columnOf("Mark")), QString::number(g->rowCount()));
        QVERIFY(a.texts().isEmpty());
    }

    // On a 1366×768 screen the retail statistics fit: the criteria scroll on their own and the
    // grid with its footer stays in view.
    void retailFitsTheScreen()
    {
        auto w = open("TfrmMat_xchuPosQ");
        qrtest::ScriptedAnswerer a;
        // The main window's work area under its menu, bars and the title strip.
        const QSize area(1366, 600);
        QVERIFY2(w->minimumSizeHint().height() <= area.height(), qPrintable(QString::number(w->minimumSizeHint().height())));
        w->resize(area);
        qrtest::clickTool(w.get(), "BtnQuery");
        QTest::qWait(20);
        ResultGrid* g = w->grid();
        const QRect grid(g->mapTo(w.get(), QPoint(0, 0)), g->size());
        QVERIFY(w->rect().contains(grid));
        // The last option box is reached by scrolling the criteria.
        auto* scroll = w->findChild<QScrollArea*>("CriteriaScroll");
        QVERIFY(scroll);
        scroll->ensureWidgetVisible(w->option("ckb_hy"));
        QVERIFY(!w->option("ckb_hy")->visibleRegion().isEmpty());
        shot(w.get(), "TfrmMat_xchuPosQ-1366");
    }

    // The purchase-unit and discount switches declare their columns; off, the columns do not exist.
    void switchesDeclareColumns()
    {
        core::session().UserMode.UseCgUnit = true;
        core::session().UserMode.CgDiscount = true;
        auto on = open("TfrmMat_RKQ");
        core::session().UserMode.UseCgUnit = false;
        core::session().UserMode.CgDiscount = false;
        auto off = open("TfrmMat_RKQ");
        for (const char* f : {"Unit", "hsl", "Hsnum", "ColorID", "DisCount", "zkMoney"}) {
            QVERIFY2(on->grid()->columnOf(f) >= 0, f);
            QVERIFY2(off->grid()->columnOf(f) < 0, f);
        }
        // The colour criterion goes with the discount switch.
        QVERIFY(!on->box<QLineEdit>("Edt_ColorID")->isHidden());
        QVERIFY(off->box<QLineEdit>("Edt_ColorID")->isHidden());
    }
};

QR_TEST_MAIN(TestStats)
#include "tst_stats.moc"
