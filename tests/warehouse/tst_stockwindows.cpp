#include "StockFixture.h"
#include "../common/WindowDriver.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/TreeChooser.h"
#include "families/query/QueryForm.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/StockReports.h"
#include "warehouse/StoreDoc.h"
#include "warehouse/UfrmMat_HistoryStoreQMx.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QToolButton>

// The stock report windows driven as a person uses them, over February's documents of every
// kind: the monthly report with its carry-over and the reversal window, the historical stock
// with its totals and detail, the analysis groupings, the stock query, and the print preview.
namespace {

using namespace stockfx;

void seedWindows()
{
    seed();
    february();
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                "('01','G1',11,2.5,27.5),('01','G2',0,2,0),('01','G3',1.5,7,10.5),('02','G1',19,2.5,47.5)");
}

template <class T = QWidget>
std::unique_ptr<T> open(const QString& cls)
{
    std::unique_ptr<T> w(qobject_cast<T*>(core::createWindow(cls)));
    if (w) {
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1200, 700);
        w->show();
        qrtest::settle();
    }
    return w;
}

void setDates(QWidget* w, const QDate& from, const QDate& to)
{
    w->findChild<QDateEdit*>("DTPorderdate")->setDate(from);
    w->findChild<QDateEdit*>("DTPorderDate2")->setDate(to);
}

// The main window as the reports use it: the detail window it makes, a stand-in for the others.
struct FakeDocument : QWidget, core::NumberedWindow {
    QStringList shown;
    bool editing() const override { return false; }
    void showNumber(const QString& lsh) override { shown << lsh; }
};
struct Host : core::WindowHost {
    QStringList asked;
    FakeDocument doc;
    std::unique_ptr<QWidget> detail;
    QWidget* showMdiForm(const QString& className) override
    {
        asked << className;
        if (className != "TfrmMat_HistoryStoreQMx") return &doc;
        if (!detail) detail.reset(core::createWindow(className));
        detail->setAttribute(Qt::WA_DeleteOnClose, false);
        detail->show();
        return detail.get();
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return false; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

QString cell(const ResultGrid* g, const QString& matno, const QString& field)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (db::text(g->value(r, "MatNo")) == matno) return Fixed::fromVariant(g->value(r, field)).toString();
    return "missing";
}

void shoot(QWidget* w, const QString& name)
{
    if (const QString dir = qEnvironmentVariable("QR_SHOTS"); !dir.isEmpty()) {
        qrtest::settle();
        w->grab().save(dir + "/" + name + ".png");
    }
}

} // namespace

class TestStockWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seedWindows);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        core::session().host = nullptr;
    }

    // The monthly report: refused without a warehouse; then the warehouse typed, the period
    // proposed from the last carry-over when the start date is left, the figures; 结转 closes the
    // month once, and the reversal window opens it again.
    void monthReportCarryOverAndReversal()
    {
        qrtest::ScriptedAnswerer a;
        auto w = open<TQueryForm>("TfrmMat_MonthReport");
        QVERIFY(w);
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.lastText(), QStringLiteral("  请输入仓库代码！ "));
        QCOMPARE(a.shown.last().caption, QStringLiteral("提示信息"));

        FIND(QLineEdit, store, w.get(), "Edt_StoreNo");
        qrtest::typeKeysInto(store, "01");
        QCOMPARE(w->findChild<QLineEdit*>("Edt_Storename")->text(), QStringLiteral("总仓"));
        auto* from = w->findChild<QDateEdit*>("DTPorderdate");
        from->setFocus();
        from->setDate(QDate(2026, 2, 20));
        QTest::keyClick(from, Qt::Key_Return);
        QCOMPARE(from->date(), QDate(2026, 2, 1));
        QCOMPARE(w->findChild<QDateEdit*>("DTPorderDate2")->date(), QDate(2026, 2, 28));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->rowCount(), 3);
        QCOMPARE(cell(w->grid(), "G1", "Num_c"), Fixed::fromString("6.5").toString());
        QCOMPARE(cell(w->grid(), "G1", "money_c"), Fixed::fromString("16.25").toString());
        QCOMPARE(cell(w->grid(), "G1", "Num"), Fixed(11).toString());
        QCOMPARE(w->grid()->footerText(w->grid()->columnOf("Num")), QStringLiteral("12.5"));
        shoot(w.get(), "month_report");

        a.clear();
        // The busy panel is up while the carry-over runs, and gone when it says so.
        FIND(QLabel, busy, w.get(), "PnlShow");
        QCOMPARE(busy->text(), QStringLiteral("正在处理数据，请稍等......"));
        ShowCounter shown;
        busy->installEventFilter(&shown);
        qrtest::clickTool(w.get(), "Tbtn_JZ");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("结转成功！ ")});
        QCOMPARE(shown.n, 1);
        QVERIFY(!busy->isVisible());
        QCOMPARE(qrtest::rowsText("select BeginDate, EndDate, Man from Mat_jzmt where StoreNo = '01' order by EndDate"),
                 (QStringList{"2026-01-01|2026-01-31|Admin", "2026-02-01|2026-02-28|Admin"}));
        qrtest::clickTool(w.get(), "Tbtn_JZ");
        QCOMPARE(a.lastText(), QStringLiteral("该时间段存在已结转，请先反结转！ "));
        QCOMPARE(db::scalar("select count(*) from Mat_jzmt").toInt(), 3);

        auto r = open("TFrmJZ_NO");
        QVERIFY(r);
        FIND(QLineEdit, code, r.get(), "EdtStoreNO");
        qrtest::typeKeysInto(code, "01");
        QCOMPARE(r->findChild<QDateEdit*>("DTPorderdate")->date(), QDate(2026, 2, 1));
        QCOMPARE(r->findChild<QDateEdit*>("DTPorderDate2")->date(), QDate(2026, 2, 28));
        shoot(r.get(), "carry_over_reversal");
        a.clear();
        qrtest::clickTool(r.get(), "SpeedButtonsave");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("反审成功！ ")});
        QVERIFY(code->text().isEmpty());
        QCOMPARE(db::scalar("select count(*) from Mat_jzmt").toInt(), 2);
        qrtest::clickTool(r.get(), "SpeedButtonsave");
        QCOMPARE(a.lastText(), QStringLiteral("  请输入代码！ "));
    }

    // A period goes back only where it is the latest of every warehouse carried over for it:
    // from 02, whose latest is January, the reversal would take January from under 01's
    // February. It is refused naming 01 and its later period, and nothing is removed; once
    // February is reversed, January goes for both.
    void reversalUnderALaterPeriod()
    {
        QVERIFY(warehouse::carryOver("01", "总仓", QDate(2026, 2, 1), QDate(2026, 2, 28),
                                     {.code = "Admin", .name = "Admin"}).done);
        const QStringList before = qrtest::rowsText("select lsh, StoreNo, EndDate from Mat_jzmt order by lsh");
        const int lines = db::scalar("select count(*) from Mat_JZDT").toInt();
        qrtest::ScriptedAnswerer a;
        auto r = open("TFrmJZ_NO");
        QVERIFY(r);
        FIND(QLineEdit, code, r.get(), "EdtStoreNO");
        qrtest::typeKeysInto(code, "02");
        QCOMPARE(r->findChild<QDateEdit*>("DTPorderDate2")->date(), QDate(2026, 1, 31));
        qrtest::clickTool(r.get(), "SpeedButtonsave");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("  仓库 01(总仓) 还有 2026-02-01 至 2026-02-28 的结转,请先反结转该期！ ")});
        QCOMPARE(code->text(), QStringLiteral("02"));
        QCOMPARE(qrtest::rowsText("select lsh, StoreNo, EndDate from Mat_jzmt order by lsh"), before);
        QCOMPARE(db::scalar("select count(*) from Mat_JZDT").toInt(), lines);

        a.clear();
        qrtest::retype(code, "01");
        qrtest::clickTool(r.get(), "SpeedButtonsave");
        qrtest::typeKeysInto(code, "02");
        qrtest::clickTool(r.get(), "SpeedButtonsave");
        QCOMPARE(a.texts(), (QStringList{QStringLiteral("反审成功！ "), QStringLiteral("反审成功！ ")}));
        QCOMPARE(db::scalar("select count(*) from Mat_jzmt").toInt(), 0);
    }

    // Dates typed into the report as a clerk does, the warehouse chosen first: a start date left
    // by Tab takes the period the warehouse's carry-over proposes, an end date typed after it is
    // kept, a start date not left before 查询 is searched as typed. Every 查询 runs at once,
    // without a word, over the dates shown; twice, the second time over filled boxes.
    void monthReportTypedDates_data()
    {
        QTest::addColumn<QStringList>("steps");   // box name, then what is typed; "tab" leaves it
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("goods");
        const QStringList all{"G1", "G2", "G3"};
        QTest::newRow("start, Tab") << QStringList{"DTPorderdate", "20260220", "tab"} << QDate(2026, 2, 1)
                                    << QDate(2026, 2, 28) << all;
        QTest::newRow("start, Tab, end, Tab")
            << QStringList{"DTPorderdate", "20260220", "tab", "DTPorderDate2", "20260225", "tab"} << QDate(2026, 2, 1)
            << QDate(2026, 2, 25) << all;
        QTest::newRow("end, then start not left")
            << QStringList{"DTPorderDate2", "2026-02-25", "tab", "DTPorderdate", "2026-02-20"} << QDate(2026, 2, 20)
            << QDate(2026, 2, 25) << QStringList{"G1", "G2"};
    }
    void monthReportTypedDates()
    {
        QFETCH(QStringList, steps);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, goods);
        qrtest::ScriptedAnswerer a;
        auto w = open<TQueryForm>("TfrmMat_MonthReport");
        QVERIFY(w);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        FIND(QLineEdit, store, w.get(), "Edt_StoreNo");
        qrtest::typeKeysInto(store, "01");
        for (int round = 0; round < 2; ++round) {
            QDateEdit* box = nullptr;
            for (const QString& step : steps) {
                if (step == "tab") {
                    QTest::keyClick(box, Qt::Key_Tab);
                    QVERIFY(!box->hasFocus());
                } else if (step.startsWith("DTP")) {
                    box = w->findChild<QDateEdit*>(step);
                    // Clicked into, the whole date selected as on arrival by Tab.
                    box->setFocus(Qt::MouseFocusReason);
                    box->findChild<QLineEdit*>()->selectAll();
                } else {
                    QTest::keyClicks(box, step);
                }
            }
            QWidget* focus = QApplication::focusWidget();
            qrtest::clickTool(w.get(), "BtnQuery");
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join(",")));
            QCOMPARE(w->findChild<QDateEdit*>("DTPorderdate")->date(), from);
            QCOMPARE(w->findChild<QDateEdit*>("DTPorderDate2")->date(), to);
            QCOMPARE(qrtest::columnTexts(w->grid(), "MatNo"), goods);
            // The clerk's field keeps the keyboard through the search.
            QCOMPARE(QApplication::focusWidget(), focus);
        }
        // Torn down with the focus still in the start date.
        w->findChild<QDateEdit*>("DTPorderdate")->setFocus();
        w.reset();
    }

    // Historical stock to February 28 from the 10th: the stock per row, the bottom totals in the
    // program's formats; a double-click opens the detail of the row, whose double-click opens
    // the document of a line in its own window, and a retail bill's line nothing.
    void historyTotalsAndDetail()
    {
        Host host;
        core::session().host = &host;
        qrtest::ScriptedAnswerer a;
        auto w = open<TQueryForm>("TfrmMat_HistoryStoreQ");
        QVERIFY(w);
        qrtest::typeKeysInto(w->findChild<QLineEdit*>("Edt_StoreNo"), "01");
        setDates(w.get(), QDate(2026, 2, 28), QDate(2026, 2, 10));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.lastText(), QStringLiteral("时间不对,结束时间要大于等于开始时间"));
        setDates(w.get(), QDate(2026, 2, 10), QDate(2026, 2, 28));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w->grid(), "MatNo"), (QStringList{"G1", "G2", "G3"}));
        auto text = [&](const char* name) { return w->findChild<QLineEdit*>(name)->text(); };
        QCOMPARE(text("EdtRecord"), QStringLiteral("3"));
        QCOMPARE(text("Edtnum"), QStringLiteral("12.5"));
        QCOMPARE(text("Edt_qcNum"), QStringLiteral("16.5"));
        QCOMPARE(text("Edt_qcMoney"), QStringLiteral("46.00"));
        QCOMPARE(text("Edt_trNum"), QString());
        QCOMPARE(text("Edt_tcNum"), QStringLiteral("3.5"));
        QCOMPARE(text("Edt_tcMoney"), QStringLiteral("7.25"));
        QCOMPARE(text("Edt_SYNum"), QStringLiteral("-0.5"));
        QCOMPARE(text("Edt_SYMoney"), QStringLiteral("-0.75"));
        w->resize(1100, 600);
        shoot(w.get(), "history");

        qrtest::doubleClick(w->grid(), w->grid()->model()->index(0, 2));
        QCOMPARE(host.asked, QStringList{"TfrmMat_HistoryStoreQMx"});
        auto* detail = qobject_cast<TfrmMat_HistoryStoreQMx*>(host.detail.get());
        QVERIFY(detail);
        detail->resize(1100, 600);
        const QStringList types = qrtest::columnTexts(detail->grid(), "stype");
        QCOMPARE(types, (QStringList{QStringLiteral("期初数据"), QStringLiteral("pos零售"), QStringLiteral("退库"),
                                     QStringLiteral("损益")}));
        QCOMPARE(detail->grid()->footerText(detail->grid()->columnOf("num")), QStringLiteral("11"));
        shoot(detail, "history_detail");
        qrtest::doubleClick(detail->grid(), detail->grid()->model()->index(1, 1));
        qrtest::doubleClick(detail->grid(), detail->grid()->model()->index(2, 1));
        QCOMPARE(host.asked, (QStringList{"TfrmMat_HistoryStoreQMx", "TfrmMat_Xth"}));
        QCOMPARE(host.doc.shown, QStringList{"XT1"});
        core::session().host = nullptr;
    }

    // A requisition that takes 01's G1 (11 pieces, 27.50) at 30.00 leaves a stock value
    // adjustment of 2.50. The monthly report counts it under 损益, says so in its status bar and
    // sums the closing money in its footer; the history detail lists it as 成本调整, and a
    // double-click on it opens the requisition in its own window.
    void adjustmentInTheReports()
    {
        doc(Doc::Requisition, "LL9", QDate(2026, 2, 20), "01", {{"G1", "11", "30"}}, "0");
        QVERIFY(warehouse::auditStoreDoc(warehouse::StoreDocKind::Requisition, "LL9").ok());
        auto month = open<TQueryForm>("TfrmMat_MonthReport");
        QVERIFY(month);
        qrtest::typeKeysInto(month->findChild<QLineEdit*>("Edt_StoreNo"), "01");
        setDates(month.get(), QDate(2026, 2, 1), QDate(2026, 2, 28));
        qrtest::clickTool(month.get(), "BtnQuery");
        QVERIFY(month->findChild<QLabel*>("StatusBar1")->text().contains(QStringLiteral("损益=仓库损益+成本调整")));
        QCOMPARE(cell(month->grid(), "G1", "money"), Fixed().toString());
        QCOMPARE(month->grid()->footerText(month->grid()->columnOf("money")), QStringLiteral("10.50"));
        month.reset();

        Host host;
        core::session().host = &host;
        auto w = open<TQueryForm>("TfrmMat_HistoryStoreQ");
        QVERIFY(w);
        qrtest::typeKeysInto(w->findChild<QLineEdit*>("Edt_StoreNo"), "01");
        setDates(w.get(), QDate(2026, 2, 10), QDate(2026, 2, 28));
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::doubleClick(w->grid(), w->grid()->model()->index(0, 2));
        auto* detail = qobject_cast<TfrmMat_HistoryStoreQMx*>(host.detail.get());
        QVERIFY(detail);
        const int line = int(qrtest::columnTexts(detail->grid(), "stype").indexOf(QStringLiteral("成本调整")));
        QVERIFY(line >= 0);
        QCOMPARE(db::text(detail->grid()->value(line, "lsh")), QStringLiteral("LL9-01-A1"));
        QCOMPARE(Fixed::fromVariant(detail->grid()->value(line, "almoney")).toString(2), QStringLiteral("2.50"));
        qrtest::doubleClick(detail->grid(), detail->grid()->model()->index(line, 1));
        QCOMPARE(host.asked, (QStringList{"TfrmMat_HistoryStoreQMx", "TfrmMat_LL"}));
        QCOMPARE(host.doc.shown, QStringList{"LL9"});
        core::session().host = nullptr;
    }

    // The analysis: opening at the start date; by category the first titles read 类别 and 名称.
    void analysisGroupings()
    {
        auto w = open<TQueryForm>("TfrmMat_MonthReportFX");
        QVERIFY(w);
        qrtest::typeKeysInto(w->findChild<QLineEdit*>("Edt_StoreNo"), "01");
        setDates(w.get(), QDate(2026, 2, 10), QDate(2026, 2, 28));
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(cell(w->grid(), "G1", "Num_L"), Fixed(11).toString());
        QCOMPARE(cell(w->grid(), "G1", "ALMoney"), Fixed::fromString("27.5").toString());
        auto* byCategory = w->findChild<QRadioButton*>("RadioButton2");
        QTest::mouseClick(byCategory, Qt::LeftButton, {}, QPoint(8, byCategory->height() / 2));   // on its circle
        QVERIFY(byCategory->isChecked());
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(w->grid()->column(0).title, QStringLiteral("类别"));
        QCOMPARE(w->grid()->column(1).title, QStringLiteral("名称"));
        QCOMPARE(qrtest::columnTexts(w->grid(), "MatNo"), (QStringList{QStringLiteral("饮料"), QStringLiteral("饮料"),
                                                                      QStringLiteral("日用")}));
    }

    // The stock query: a part of a code finds every code containing it; the barcode of a
    // further unit finds its goods and shows the base unit's; zero stock is listed; opened with
    // a goods code (the desk's F12) it searches at once; without the price right no prices.
    void stockQuery()
    {
        auto w = open<TQueryForm>("TfrmMat_kcDuoQ");
        QVERIFY(w);
        FIND(QLineEdit, code, w.get(), "EdtMatno");
        qrtest::typeKeysInto(code, "g");
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(qrtest::columnTexts(w->grid(), "MatNo"), (QStringList{"G1", "G1", "G2", "G3"}));

        QCOMPARE(qrtest::columnTexts(w->grid(), "storename"), (QStringList{"总仓", "分仓", "总仓", "总仓"}));
        code->clear();
        qrtest::typeKeysInto(w->findChild<QLineEdit*>("Edt_barcode"), "6902");
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w->grid(), "barcode"), (QStringList{"6901", "6901"}));
        QVERIFY(w->grid()->isColumnVisible(w->grid()->columnOf("Price")));

        // A clerk given the menu entry, without the price right.
        db::execute("insert into Operator(Emp_Code, SN, syscode, APriceNo) select 'E7', SN, '1', '0' from Modules "
                    "where Frm_ID = 'TfrmMat_kcDuoQ'");
        core::setOperator(TCurrUser{.Emp_Code = "E7", .Emp_Name = QStringLiteral("店员")});
        std::unique_ptr<QWidget> f12(core::createWindow("TfrmMat_kcDuoQ"));
        QVERIFY(f12);
        QVERIFY(f12->findChild<QLineEdit*>("EdtMatno"));
        f12->findChild<QLineEdit*>("EdtMatno")->setText("G3");
        f12->show();
        qrtest::settle();
        auto* g = f12->findChild<ResultGrid*>("DBGridEh2");
        QVERIFY(g);
        QCOMPARE(qrtest::columnTexts(g, "MatNo"), QStringList{"G3"});
        for (const char* col : {"Price", "alMoney"}) QVERIFY(!g->isColumnVisible(g->columnOf(col)));
        QVERIFY(g->isColumnVisible(g->columnOf("num")));
    }

    // The category boxes of the monthly report, its analysis, the historical stock and the stock
    // query: a double-click opens the category tree three levels deep and takes the node picked,
    // a cancel leaves the box. The monthly report's box refuses what is typed aloud and Backspace
    // empties it; the others are still typed, the analysis and the stock query naming the category.
    void categoryChoosers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<bool>("typed");
        QTest::newRow("商品月报表") << "TfrmMat_MonthReport" << "Edt_lb" << "" << false;
        QTest::newRow("商品月报分析表") << "TfrmMat_MonthReportFX" << "Edtmat_lb" << "Edtmat_lbname" << true;
        QTest::newRow("商品历史库存表") << "TfrmMat_HistoryStoreQ" << "Edt_lb" << "" << true;
        QTest::newRow("商品库存查询") << "TfrmMat_kcDuoQ" << "Edtmat_lb" << "Edtmat_lbname" << true;
    }
    void categoryChoosers()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, nameBox);
        QFETCH(bool, typed);
        auto w = open<TQueryForm>(window);
        QVERIFY(w);
        auto* edit = qrtest::find<QLineEdit>(w.get(), box);
        QVERIFY2(edit, qPrintable("missing widget " + box));
        qrtest::ScriptedAnswerer a;
        qrtest::typeKeysInto(edit, "B");
        QCOMPARE(edit->text(), typed ? QStringLiteral("B") : QString());
        QCOMPARE(a.texts(), typed ? QStringList() : QStringList{QStringLiteral("商品类别只能双击选择,不能输入！")});
        a.clear();
        int depth = 0;
        const auto pick = [&](const QString& code) {
            return [&depth, code](QDialog* d) {
                auto* c = qobject_cast<TTreeChooser*>(d);
                if (!c) return int(QDialog::Rejected);
                depth = c->TreeDepth;
                c->show();
                qrtest::settle();
                if (code.isEmpty()) return int(QDialog::Rejected);
                qrtest::clickNode(c->TreeView1, code);
                c->BitBtn5Click();
                return int(QDialog::Accepted);
            };
        };
        a.dialogs << pick("A") << pick({});
        QTest::mouseDClick(edit, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(depth, 3);
        QCOMPARE(edit->text(), QStringLiteral("A"));
        if (!nameBox.isEmpty()) QCOMPARE(w->findChild<QLineEdit*>(nameBox)->text(), QStringLiteral("饮料"));
        QTest::mouseDClick(edit, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(edit->text(), QStringLiteral("A"));
        if (!typed) {
            QTest::keyClick(edit, Qt::Key_Backspace);
            QVERIFY(edit->text().isEmpty());
        }
    }

    // 商品领、退料统计: on "辅助条件" a double-click on 生管号 picks a production number and brings
    // its item number into 货号; a double-click on 货号 lists only the item numbers in use.
    void requisitionStatisticsChoosers()
    {
        db::execute("insert into basesghmt(sgh, hh, orderdate, hjsl, flag) values('S1', 'H1', :d, 10, '1')",
                    {{"d", db::serverNow().addDays(-1)}});
        db::execute("insert into basesizes(group_id, static) values('H1', '0'), ('H2', '0'), ('H9', '1')");
        auto w = open<TQueryForm>("TfrmMat_TLQ");
        QVERIFY(w);
        FIND(QLineEdit, sgh, w.get(), "Edtsgh");
        FIND(QLineEdit, hh, w.get(), "EdtHH");
        QCOMPARE(w->PageControl1->tabText(1), QStringLiteral("辅助条件"));
        QVERIFY(w->PageControl1->widget(1)->isAncestorOf(sgh) && w->PageControl1->widget(1)->isAncestorOf(hh));
        w->PageControl1->setCurrentIndex(1);
        qrtest::ScriptedAnswerer a;
        QStringList listed;
        const auto pickRow = [&listed](const QString& field, const QString& value) {
            return [&listed, field, value](QDialog* d) {
                auto* c = qobject_cast<TListChooser*>(d);
                if (!c) return int(QDialog::Rejected);
                c->show();
                qrtest::settle();
                listed = qrtest::columnTexts(c->grid(), field);
                const int row = int(listed.indexOf(value));
                if (row < 0) return int(QDialog::Rejected);
                qrtest::doubleClick(c->grid(), c->grid()->model()->index(row, c->grid()->columnOf(field)));
                return int(QDialog::Accepted);
            };
        };
        a.dialogs << pickRow("sgh", "S1") << pickRow("item", "H2");
        QTest::mouseDClick(sgh, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(sgh->text(), QStringLiteral("S1"));
        QCOMPARE(hh->text(), QStringLiteral("H1"));
        QTest::mouseDClick(hh, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(listed, (QStringList{"H1", "H2"}));
        QCOMPARE(hh->text(), QStringLiteral("H2"));
        QCOMPARE(sgh->text(), QStringLiteral("S1"));
        shoot(w.get(), "requisition_statistics_choosers");
    }

    // The stock query has no "辅助条件" page (the other queries keep theirs); with purchase units
    // shown, "多单位显示" spells each stock in the goods item's units after 采购单位|单价.
    void stockQueryPagesAndUnits()
    {
        auto month = open<TQueryForm>("TfrmMat_MonthReport");
        QVERIFY(month->PageControl1->isTabVisible(1));
        auto plain = open<TQueryForm>("TfrmMat_kcDuoQ");
        QVERIFY(!plain->PageControl1->isTabVisible(1));
        QVERIFY(!plain->grid()->isColumnVisible(plain->grid()->columnOf("JlUnit")));

        core::session().UserMode.UseCgUnit = true;
        auto restore = qScopeGuard([] { core::session().UserMode.UseCgUnit = false; });
        db::execute("update mat_kc set num = 50 where storeno = '02' and matno = 'G1'");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values('02','G2',-1.5,2,-3)");
        auto w = open<TQueryForm>("TfrmMat_kcDuoQ");
        const ResultGrid* g = w->grid();
        QVERIFY(g->isColumnVisible(g->columnOf("JlUnit")));
        QCOMPARE(g->columnOf("JlUnit"), g->columnOf("cgPrice") + 1);
        QCOMPARE(g->columnOf("alMoney"), g->columnOf("JlUnit") + 1);
        qrtest::clickTool(w.get(), "BtnQuery");
        QStringList spelled;
        for (int r = 0; r < g->rowCount(); ++r)
            spelled << db::text(g->value(r, "MatNo")) + " " + db::text(g->value(r, "storeno")) + " "
                    + db::text(g->value(r, "JlUnit"));
        QCOMPARE(spelled, (QStringList{"G1 01 11个", "G1 02 2箱2个", "G2 01 0个", "G2 02 -1.5个", "G3 01 1.5条"}));
        shoot(w.get(), "stock_query_units");
    }

    // "打印" writes what the grid shows, two-level titles included, and hands it to the viewer.
    void printPreview()
    {
        QString previewed;
        office::setOpenHook([&](const QString& path) {
            previewed = path;
            return true;
        });
        auto w = open<TQueryForm>("TfrmMat_MonthReport");
        qrtest::typeKeysInto(w->findChild<QLineEdit*>("Edt_StoreNo"), "01");
        setDates(w.get(), QDate(2026, 2, 1), QDate(2026, 2, 28));
        qrtest::clickTool(w.get(), "BtnQuery");
        qrtest::clickTool(w.get(), "BtnPrint");
        office::setOpenHook({});
        QVERIFY(QFile::exists(previewed));
        office::XlsxBook book;
        QVERIFY(office::readXlsx(previewed, book));
        QStringList all;
        for (const QVariant& v : book.sheets.value(0).cells) all << v.toString();
        QVERIFY2(all.contains(QStringLiteral("上月结存")) && all.contains(QStringLiteral("结存")) && all.contains("G3"),
                 qPrintable(all.join(',')));
    }
};

QR_TEST_MAIN(TestStockWindows)
#include "tst_stockwindows.moc"
