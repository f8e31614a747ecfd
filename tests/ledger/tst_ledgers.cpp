/*
 * Fills a fresh database with a small set of customer, on-account and supplier ledger rows, then
 * checks the same balances at two levels. The first tests call the ledger functions directly and
 * compare summaries and running details as text; the later ones drive the analysis windows, sort
 * their grids and double-click through to the detail and its documents. Since init rebuilds the
 * data before each test and each data row, a test may add parties or rows of its own without
 * disturbing the others. Expected figures are worked out by hand from the seeded rows, so a change
 * to a seeded row changes expectations in many tests.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "platform/ui/ResultGrid.h"
#include "purchasing/Payables.h"
#include "purchasing/UfrmSup_SKtj.h"
#include "sales/ReceivablesAnalysis.h"
#include "sales/UfrmCust_SKtj.h"
#include "sales/UfrmCust_SKtj_Gz.h"
#include "core/WindowHost.h"
#include "core/Session.h"
#include "shell/UFrmMain.h"
#include "families/ledger/LedgerDetailForm.h"
#include <QCheckBox>
#include <QHeaderView>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>

// The receivables and payables analyses over three days of ledger rows: opening, period figures
// and closing per party (rolled up to settlement customers or not), and for every party and
// period the detail's running balance ending on the analysis's closing balance.
namespace {

using sales::receivables::Book;

// Most periods below start on D2, which turns the D1 rows into the opening balance and leaves
// those of D2 and D3 as the period's movements.
const QDate D1(2026, 5, 1), D2(2026, 5, 2), D3(2026, 5, 3);

// One ledger line of any of the three books. The defaults, stype 0 and flag 1, describe a row that
// counts in the balances, so a seeded row names these fields only when it is meant to stay out.
// Amounts are kept as text and reach the database as written, 9.99 without a trip through a
// double.
struct Row {
    QString table, lsh, party, mark;
    QDate day;
    QString sale = "0", fee = "0", discount = "0", in = "0";
    QString stype = "0", flag = "1";
};

void ledgerRow(const Row& r)
{
    // The supplier book names its party and fee columns differently from the two customer books,
    // which share one layout. The table and column names are joined into the statement because SQL
    // cannot bind names; the values are bound. The number is written twice, as lsh and as remarks.
    const QString partyColumn = r.table == "sup_imoney" ? "sup_no" : "cust_no";
    const QString feeColumn = r.table == "sup_imoney" ? "fyMoney" : "fymoney";
    db::execute("insert into " + r.table + "(lsh, " + partyColumn + ", orderdate, mark, salemoney, " + feeColumn +
                    ", yhmoney, inmoney, stype, flag, man_na, remarks) "
                    "values(:l, :p, :d, :m, :s, :f, :y, :i, :t, :g, '小王', :l)",
                {{"l", r.lsh}, {"p", r.party}, {"d", db::dateText(r.day)}, {"m", r.mark}, {"s", r.sale},
                 {"f", r.fee}, {"y", r.discount}, {"i", r.in}, {"t", r.stype}, {"g", r.flag}});
}

// Settlement customer K1 (discount 95) with members M1 and M2; M3 on its own; M4 billed to a
// settlement customer that does not exist. On-account customer G1. Suppliers P1 and P2.
void seed()
{
    // K1 has the lowest code and a row of its own, so it shows up both as a group and as a single
    // party. M2 is the only one in area A2, which lets the area test pick one member out of the
    // group. KX is left out of the table on purpose for the tests: M4's lookup of it must come
    // back empty.
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Fkno, discount, Quyu, Lb) values"
                "('K1','结算甲','5','',95,'A1','L1'),('M1','会员一','4','K1',100,'A1','L1'),"
                "('M2','会员二','4','K1',100,'A2','L2'),('M3','会员三','4','',88,'A1','L1'),"
                "('M4','会员四','4','KX',100,'A1','L1')");
    db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype, discount) values('G1','挂单甲','4',100)");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, discount) values('P1','供货一厂',90),('P2','供货二厂',100)");
    const QString c = "cust_imoney";
    // Returns carry a negative sale amount, so sales and returns simply add up. Three rows must
    // not count: X6 with flag 0, and Y1 and FK2 with stype 1. If they did, M3 would close 1000
    // higher than its 40, M1 500 lower than its 10 and P1 1000 lower than its 23.
    for (const Row& r : QList<Row>{
             {.table = c, .lsh = "X1", .party = "M1", .mark = "1", .day = D1, .sale = "100"},
             {.table = c, .lsh = "R1", .party = "M1", .mark = "0", .day = D1, .fee = "10", .in = "30"},
             {.table = c, .lsh = "X2", .party = "M2", .mark = "1", .day = D2, .sale = "9.99", .discount = "0.99"},
             {.table = c, .lsh = "T1", .party = "M1", .mark = "2", .day = D2, .sale = "-20"},
             {.table = c, .lsh = "R2", .party = "M1", .mark = "0", .day = D3, .in = "50"},
             {.table = c, .lsh = "Y1", .party = "M1", .mark = "0", .day = D2, .in = "500", .stype = "1"},
             {.table = c, .lsh = "X3", .party = "M3", .mark = "1", .day = D1, .sale = "40"},
             {.table = c, .lsh = "X6", .party = "M3", .mark = "1", .day = D3, .sale = "1000", .flag = "0"},
             {.table = c, .lsh = "X4", .party = "M4", .mark = "1", .day = D2, .sale = "7"},
             {.table = c, .lsh = "X5", .party = "K1", .mark = "3", .day = D3, .sale = "1.5"},
             {.table = "cust_imoney_Gz", .lsh = "G1X", .party = "G1", .mark = "1", .day = D1, .sale = "60"},
             {.table = "cust_imoney_Gz", .lsh = "G1R", .party = "G1", .mark = "0", .day = D3, .in = "25.5"},
             {.table = "sup_imoney", .lsh = "RK1", .party = "P1", .mark = "1", .day = D1, .sale = "200"},
             {.table = "sup_imoney", .lsh = "FK1", .party = "P1", .mark = "0", .day = D2, .fee = "5", .discount = "2",
              .in = "150"},
             {.table = "sup_imoney", .lsh = "TH1", .party = "P1", .mark = "2", .day = D2, .sale = "-30"},
             {.table = "sup_imoney", .lsh = "FK2", .party = "P1", .mark = "0", .day = D3, .in = "1000", .stype = "1"},
             {.table = "sup_imoney", .lsh = "RK2", .party = "P2", .mark = "1", .day = D3, .sale = "9.99"},
         })
        ledgerRow(r);
}

// key|name|attribute|opening|SaleM|fymoney|yhM|InM|closing
QStringList summaryText(const ledger::Ledger& l, const ledger::Period& p, const SqlFragment& where = {})
{
    // Puts each summary row on one line so that a whole report compares as a string list and a
    // failure shows the differing line. The same condition is handed to every source of the
    // ledger; an empty one lists all parties. The first attribute is the discount, and the figures
    // follow in the ledger's own order.
    QStringList out;
    for (const ledger::SummaryRow& r : ledger::summary(l, p, false, true, [&](const ledger::Source&) { return where; })) {
        QStringList f{r.key, r.name, Fixed::fromVariant(r.attributes.value(0)).format("0.##"), r.opening.toString(2)};
        for (const QString& n : l.figures) f << r.figures.value(n).toString(2);
        f << r.closing().toString(2);
        out << f.join('|');
    }
    return out;
}

// A main window that hands out a stand-in for every document window and records the numbers
// they are asked to show; the detail windows are made by the analyses themselves.
struct DocumentHost : core::WindowHost {
    // Both a widget, as the host must return one, and a numbered window, as the caller needs one
    // to pass a document number to. It writes into its host's list, so it must not outlive the
    // host, which owns it through docs.
    struct Doc : QWidget, core::NumberedWindow {
        QString cls;
        QStringList* shown;
        bool editing() const override { return false; }
        void showNumber(const QString& lsh) override { *shown << cls + " " + lsh; }
    };
    QStringList shown;
    std::vector<std::unique_ptr<Doc>> docs;
    // The session points at this object for as long as it lives. Declare it before the analysis
    // window in a test: locals go in reverse order, so the window is destroyed while its host
    // still stands.
    DocumentHost() { core::session().host = this; }
    ~DocumentHost() override { core::session().host = nullptr; }
    QWidget* showMdiForm(const QString& cls) override
    {
        // Null for the detail classes leaves the analysis to make that window itself, so the tests
        // can reach it through detailWindow().
        if (cls.contains("SKtjmx")) return nullptr;
        auto d = std::make_unique<Doc>();
        d->cls = cls;
        d->shown = &shown;
        docs.push_back(std::move(d));
        return docs.back().get();
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return false; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

// Builds one of the three analyses outside a main window; a name other than the first two gives
// the receivables. Their roll-up is switched off here, so each member has a row of its own and the
// lists run K1, M1, M2, M3, M4.
std::unique_ptr<LedgerAnalysisForm> analysisWindow(const QString& which)
{
    std::unique_ptr<LedgerAnalysisForm> w;
    if (which == "payables") w = std::make_unique<TfrmSup_SKtj>();
    else if (which == "on account") w = std::make_unique<TfrmCust_SKtj_Gz>();
    else {
        auto* r = new TfrmCust_SKtj;
        r->ckb_Fk->setChecked(false);
        w.reset(r);
    }
    // The unique_ptr owns the window. With delete-on-close left on, closing it would free it a
    // first time and the pointer a second.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 640);
    w->show();
    return w;
}

}

class TestLedgers : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again before each of its data rows.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void receivablesRolledUpAndNot()
    {
        const ledger::Period p{D2, D3};
        // K1's group: opening 100 + 10 − 30 = 80; 9.99 − 0.99 − 20 − 50 + 1.5 = −59.5 in the period.
        // M4's settlement customer does not exist: an empty key, discount 100.
        QCOMPARE(summaryText(sales::receivables::receivablesLedger(Book::Customers, true), p),
                 (QStringList{"||100|0.00|7.00|0.00|0.00|0.00|7.00",
                              "K1|结算甲|95|80.00|-8.51|0.00|0.99|50.00|20.50",
                              "M3|会员三|88|40.00|0.00|0.00|0.00|0.00|40.00"}));
        // The same rows without the roll-up. K1, M1 and M2 close at 1.50, 10.00 and 9.00, together
        // the 20.50 of the group above, and M4 now appears under its own code instead of the empty
        // key.
        QCOMPARE(summaryText(sales::receivables::receivablesLedger(Book::Customers, false), p),
                 (QStringList{"K1|结算甲|95|0.00|1.50|0.00|0.00|0.00|1.50",
                              "M1|会员一|100|80.00|-20.00|0.00|0.00|50.00|10.00",
                              "M2|会员二|100|0.00|9.99|0.00|0.99|0.00|9.00",
                              "M3|会员三|88|40.00|0.00|0.00|0.00|0.00|40.00",
                              "M4|会员四|100|0.00|7.00|0.00|0.00|0.00|7.00"}));
        // A member typed while rolled up shows its settlement customer's group; areas test each
        // member's own row.
        const auto rolled = sales::receivables::receivablesLedger(Book::Customers, true);
        QCOMPARE(summaryText(rolled, p, sales::receivables::condition(Book::Customers,
                                                                     {.customer = "M2", .fkNo = "K1", .rollUp = true})),
                 QStringList{"K1|结算甲|95|80.00|-8.51|0.00|0.99|50.00|20.50"});
        // Only M2 lies in A2, so the group keeps its key K1 but holds M2's row alone: 9.99 − 0.99
        // = 9.00, with no opening because M2 has nothing before D2.
        QCOMPARE(summaryText(rolled, p, sales::receivables::condition(Book::Customers, {.areas = {"A2"}, .rollUp = true})),
                 QStringList{"K1|结算甲|95|0.00|9.99|0.00|0.99|0.00|9.00"});
        // The on-account book.
        QCOMPARE(summaryText(sales::receivables::receivablesLedger(Book::OnAccount, false), {D3, {}}),
                 QStringList{"G1|挂单甲|100|60.00|0.00|0.00|0.00|25.50|34.50"});
    }

    // Receipts − returns + fees − discount − payments, prepayments left out.
    void payables()
    {
        // An empty period takes in all days and has no opening. P1: receipts 200 less the return
        // of 30 give 170, then 170 + 5 − 2 − 150 = 23. The payment FK2 of 1000 is a prepayment and
        // does not appear.
        QCOMPARE(summaryText(purchasing::payables::payablesLedger(), {}),
                 (QStringList{"P1|供货一厂|90|0.00|170.00|5.00|2.00|150.00|23.00",
                              "P2|供货二厂|100|0.00|9.99|0.00|0.00|0.00|9.99"}));
        // For the single day D2 the receipt of D1 moves into the opening: 200 − 30 + 5 − 2 − 150 =
        // 23, the same closing as over all days. P2 is missing because its only row is on D3.
        QCOMPARE(summaryText(purchasing::payables::payablesLedger(), {D2, D2}),
                 (QStringList{"P1|供货一厂|90|200.00|-30.00|5.00|2.00|150.00|23.00"}));
        // A supplier whose only rows come after the end is not listed.
        QCOMPARE(summaryText(purchasing::payables::payablesLedger(), {{}, D2}).size(), 1);
    }

    // Four ledgers, three starts and two ends give 24 cases. One of the pairs, from D3 to D2, ends
    // before it starts, and even there the summary must list parties and agree with the detail.
    // The number l is a position in the list of ledgers in the test, so names and ledgers have to
    // stay in the same order.
    void everyClosingIsTheLastRunningBalance_data()
    {
        QTest::addColumn<int>("ledgerNo");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QList<std::pair<QString, QDate>> froms{{"no start", QDate()}, {"from D2", D2}, {"from D3", D3}};
        const QStringList names{"customers rolled up", "customers", "on account", "payables"};
        for (int l = 0; l < names.size(); ++l)
            for (const auto& [f, from] : froms)
                for (const QDate& to : {QDate(), D2})
                    QTest::newRow(qPrintable(names[l] + ", " + f + (to.isValid() ? ", to D2" : ""))) << l << from << to;
    }
    void everyClosingIsTheLastRunningBalance()
    {
        QFETCH(int, ledgerNo);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const QList<ledger::Ledger> ledgers{sales::receivables::receivablesLedger(Book::Customers, true),
                                            sales::receivables::receivablesLedger(Book::Customers, false),
                                            sales::receivables::receivablesLedger(Book::OnAccount, false),
                                            purchasing::payables::payablesLedger()};
        const ledger::Ledger& l = ledgers.at(ledgerNo);
        const ledger::Period p{from, to};
        const QList<ledger::SummaryRow> rows = ledger::summary(l, p, false, true);
        QVERIFY(!rows.isEmpty());
        // Each summary row is checked against a detail narrowed to that row's key, so a row
        // counted by one of the two queries and not by the other shows up as a difference.
        for (const ledger::SummaryRow& r : rows) {
            const QString n = SqlFragment::unique("k");
            // The COALESCE matches the empty key under which the summary lists M4's group. A plain
            // comparison would drop it, since in SQL a NULL key equals nothing.
            const SqlFragment one("COALESCE(" + l.key + ", '') = :" + n, {{n, r.key}});
            const QList<ledger::DetailRow> d = ledger::detail(l, p, {}, true, [&](const ledger::Source&) { return one; });
            QVERIFY(!d.isEmpty());
            // The key is added to both sides so that a failure names the party. Comparing at two
            // decimals leaves differences in formatting out of it.
            QCOMPARE(d.last().balance.toString(2) + " " + r.key, r.closing().toString(2) + " " + r.key);
            // The opening row carries the opening balance, and only with a start.
            QCOMPARE(d.first().opening, from.isValid());
            if (from.isValid()) QCOMPARE(d.first().balance.toString(2), r.opening.toString(2));
        }
    }

    void detailKindsAndOrder()
    {
        const auto l = sales::receivables::receivablesLedger(Book::Customers, true);
        const SqlFragment k1("COALESCE(" + l.key + ", '') = 'K1'");
        QStringList got;
        // The balance runs 80, then 80 − 20 = 60, 60 + 9.99 − 0.99 = 69, 69 − 50 = 19 and 19 + 1.5
        // = 20.50. The opening row is dated the day before the start and has neither number nor
        // party, hence the three blanks in its text. Y1, a prepayment of D2, is not listed.
        for (const ledger::DetailRow& d : ledger::detail(l, {D2, D3}, {}, true, [&](const ledger::Source&) { return k1; }))
            got << db::dateText(d.day) + ' ' + d.kind + ' ' + d.number + ' ' + d.partyName + ' ' + d.balance.toString(2);
        QCOMPARE(got, (QStringList{"2026-05-01 期初数据   80.00", "2026-05-02 客户退货单 T1 会员一 60.00",
                                   "2026-05-02 销售出库单 X2 会员二 69.00", "2026-05-03 到款单 R2 会员一 19.00",
                                   "2026-05-03 销售单 X5 结算甲 20.50"}));
        // No row before the start: the opening row stands with nothing in it.
        const SqlFragment m2("b.counterno = 'M2'");
        // M2's first row is on D2 itself, so nothing lies before the start. The condition relies
        // on the ledger's queries calling the party table b.
        const auto own = sales::receivables::receivablesLedger(Book::Customers, false);
        const auto d = ledger::detail(own, {D2, {}}, {}, true, [&](const ledger::Source&) { return m2; });
        QCOMPARE(d.first().kind, QString("期初数据"));
        QCOMPARE(d.first().balance.toString(2), QString("0.00"));
    }

    // The clerk's road: a member's code, dates, 查询, a double click on the group for its rows.
    void receivablesWindow()
    {
        TfrmCust_SKtj w;
        w.show();
        // Typing the code also fills in the member's name and its settlement customer. With the
        // roll-up on, as the window opens, the search therefore finds the whole group K1 and not
        // M1 alone.
        qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), "M1");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("会员一"));
        QCOMPARE(w.EdtCust_FkNo->text(), QString("K1"));
        qrtest::find<QDateEdit>(&w, "DTPorderdate")->setDate(D2);
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QCOMPARE(g->rowCount(), 1);
        // The grid drops trailing zeros, so 20.50 reads 20.5. The column qmM holds the opening
        // balance and alM the closing one.
        QCOMPARE(g->model()->index(0, g->columnOf("alM")).data().toString(), QString("20.5"));
        QCOMPARE(g->model()->index(0, g->columnOf("qmM")).data().toString(), QString("80"));
        w.DBGridEh2DblClick(0);
        QVERIFY(w.detailWindow());
        ResultGrid* d = w.detailWindow()->grid();
        // The opening row and the four movements of the group: T1, X2, R2 and X5.
        QCOMPARE(d->rowCount(), 5);
        QCOMPARE(d->footerText(d->columnOf("Alm")), QString("20.5"));
        QVERIFY(d->isColumnVisible(d->columnOf("countername")));
        // Without the roll-up the member stands alone and the detail hides the party.
        w.ckb_Fk->setChecked(false);
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(g->model()->index(0, g->columnOf("cust_no")).data().toString(), QString("M1"));
        // The detail window stays open and is filled again: d still points at the grid taken from
        // the first double click and must now show M1's balance of 10.
        w.DBGridEh2DblClick(0);
        QCOMPARE(d->footerText(d->columnOf("Alm")), QString("10"));
        QVERIFY(!d->isColumnVisible(d->columnOf("countername")));
        // Has to exist before the double click, to take the message that comes up. Row 0 is the
        // opening row, which has no document behind it.
        qrtest::ScriptedAnswerer a;
        w.detailWindow()->DBGridEh2DblClick(0);
        QCOMPARE(a.texts(), QStringList{"流水号为空,无法显示数据"});
    }

    void payablesWindow()
    {
        TfrmSup_SKtj w;
        w.show();
        qrtest::retype(qrtest::find<QLineEdit>(&w, "EdtCust_no"), "P1");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("供货一厂"));
        qrtest::clickTool(&w, "BtnQuery");
        ResultGrid* g = w.grid();
        QCOMPARE(g->rowCount(), 1);
        QCOMPARE(g->model()->index(0, g->columnOf("alM")).data().toString(), QString("23"));
        // Without a start date there is no opening row, so the list begins with the receipt. The
        // prepayment FK2 is missing here as well.
        w.DBGridEh2DblClick(0);
        ResultGrid* d = w.detailWindow()->grid();
        QCOMPARE(qrtest::columnTexts(d, "Lb"), (QStringList{"商品入库单", "付款单", "商品退货单"}));
        QCOMPARE(d->footerText(d->columnOf("Alm")), QString("23"));
    }

    // In the main window a double click on another party brings the detail, already open behind
    // the analysis, to the front with that party's rows.
    void detailComesToTheFront_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::newRow("payables") << "TfrmSup_SKtj";
        QTest::newRow("receivables") << "TfrmCust_SKtj";
        QTest::newRow("on account") << "TfrmCust_SKtj_Gz";
    }
    void detailComesToTheFront()
    {
        QFETCH(QString, cls);
        // The seed has a single on-account customer, and the loop below needs two parties to click
        // on.
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype, discount) values('G2','挂单癸','4',100)");
        ledgerRow({.table = "cust_imoney_Gz", .lsh = "G2X", .party = "G2", .mark = "1", .day = D2, .sale = "99.99"});
        qrtest::ScriptedAnswerer answers;
        TFrmMain main;
        main.resize(1366, 768);
        main.show();
        auto* w = qobject_cast<LedgerAnalysisForm*>(main.ShowMDIForm1(cls));
        QVERIFY(w);
        qrtest::clickTool(w, "BtnQuery");
        ResultGrid* g = w->grid();
        QVERIFY(g->rowCount() >= 2);
        // Kept from before any detail exists, so that the loop can bring the analysis back to the
        // front. In the second round this puts the open detail behind it, which is the case under
        // test.
        QMdiSubWindow* analysis = main.mdiArea()->activeSubWindow();
        for (int r = 0; r < 2; ++r) {
            main.mdiArea()->setActiveSubWindow(analysis);
            qrtest::doubleClick(g, g->model()->index(r, g->columnOf("cust_name")));
            QVERIFY(w->detailWindow());
            QVERIFY(main.mdiArea()->activeSubWindow());
            QCOMPARE(main.mdiArea()->activeSubWindow()->widget(), static_cast<QWidget*>(w->detailWindow()));
            QVERIFY2(w->detailWindow()->windowTitle().contains(db::text(g->value(r, "cust_no"))),
                     qPrintable(w->detailWindow()->windowTitle()));
        }
        // The analysis and one detail: the second double click reuses the window of the first
        // instead of opening another.
        QCOMPARE(main.mdiArea()->subWindowList().size(), 2);
        QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join('|')));
    }

    // Whatever sort the clerk chose, a double click lists the ledger of the party clicked: its
    // last running balance is the balance on that row, and the caption names the party.
    void drillDownAfterASort_data()
    {
        // Three analyses by four sorts, the empty name standing for no title click at all.
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("sortBy");
        for (const char* a : {"payables", "receivables", "on account"})
            for (const char* by : {"", "cust_no", "cust_name", "alM"})
                QTest::newRow(qPrintable(QString(a) + " " + (*by ? by : "unsorted"))) << QString(a) << QString(by);
    }
    void drillDownAfterASort()
    {
        QFETCH(QString, analysis);
        QFETCH(QString, sortBy);
        // Every sort below changes the order: the second party owes most and is named last.
        db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype, discount) values('G2','挂单癸','4',100)");
        ledgerRow({.table = "cust_imoney_Gz", .lsh = "G2X", .party = "G2", .mark = "1", .day = D2, .sale = "99.99"});
        // P2 now owes 9.99 + 30 = 39.99 against P1's 23, and G2 owes 99.99 against G1's 34.50.
        // Highest first thus turns the order of the codes around; among the receivables M3 with 40
        // moves to the top.
        ledgerRow({.table = "sup_imoney", .lsh = "RK3", .party = "P2", .mark = "1", .day = D2, .sale = "30"});
        DocumentHost host;
        auto w = analysisWindow(analysis);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QVERIFY(g->rowCount() >= 2);
        const QStringList before = qrtest::columnTexts(g, "cust_no");
        if (!sortBy.isEmpty()) qrtest::clickTitle(g->horizontalHeader(), g->columnOf(sortBy));
        // A sort that moved nothing would let the loop below pass even if a double click took its
        // row from the unsorted list.
        if (!sortBy.isEmpty()) QVERIFY(qrtest::columnTexts(g, "cust_no") != before);
        for (int r = 0; r < g->rowCount(); ++r) {
            const QString party = db::text(g->value(r, "cust_no"));
            qrtest::doubleClick(g, g->model()->index(r, g->columnOf("cust_name")));
            LedgerDetailForm* d = w->detailWindow();
            QVERIFY(d);
            // The footer drops trailing zeros and the cell holds a raw value, so both are turned
            // into two-decimal text before they are compared.
            QCOMPARE(Fixed::fromString(d->grid()->footerText(d->grid()->columnOf("Alm"))).toString(2) + " " + party,
                     Fixed::fromVariant(g->value(r, "alM")).toString(2) + " " + party);
            QVERIFY2(d->windowTitle().contains(party + " " + db::text(g->value(r, "cust_name"))),
                     qPrintable(d->windowTitle()));
        }
    }

    // 结余金额 ranks the parties by what they owe, highest first, then lowest first; the codes
    // are in another order.
    void amountsSort()
    {
        auto w = analysisWindow("receivables");
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"K1", "M1", "M2", "M3", "M4"}));
        const QStringList highest{"M3", "M1", "M2", "M4", "K1"};   // 40, 10, 9, 7, 1.5
        // The first click on a title sorts highest first, the second turns it round. The
        // comparison must be by number: as text 9 would come before 40.
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("alM"));
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), highest);
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("alM"));
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"K1", "M4", "M2", "M1", "M3"}));
        // The period's figures too: 销售金额 100 − 20 (M1), 40, 9.99, 7, 1.5.
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("SaleM"));
        QCOMPARE(qrtest::columnTexts(g, "cust_no"), (QStringList{"M1", "M3", "M2", "M4", "K1"}));
    }

    // The detail keeps its date order with the running balance on a title click, and a double
    // click opens the clicked row's document.
    void detailKeepsItsOrder()
    {
        DocumentHost host;
        auto w = analysisWindow("payables");
        qrtest::find<QDateEdit>(w.get(), "DTPorderdate")->setDate(D2);
        qrtest::clickTool(w.get(), "BtnQuery");
        w->DBGridEh2DblClick(0);
        ResultGrid* d = w->detailWindow()->grid();
        // P1 opens with the 200 received on D1. FK1 brings it to 200 + 5 − 2 − 150 = 53, and the
        // return TH1 to 53 − 30 = 23. These balances make sense in this order alone, which is why
        // a title click must not move the rows.
        const QStringList numbers{"", "FK1", "TH1"}, balances{"200", "53", "23"};
        QCOMPARE(qrtest::columnTexts(d, "Lsh"), numbers);
        for (const char* title : {"Lsh", "Alm", "Lb"}) {
            qrtest::clickTitle(d->horizontalHeader(), d->columnOf(title));
            QCOMPARE(qrtest::columnTexts(d, "Lsh"), numbers);
            QStringList shown;
            for (int r = 0; r < d->rowCount(); ++r) shown << d->model()->index(r, d->columnOf("Alm")).data().toString();
            QCOMPARE(shown, balances);
        }
        // Row 2 is the return TH1, so the host must be asked for the return window with that
        // number and not for a payment or a receipt.
        qrtest::doubleClick(d, d->model()->index(2, d->columnOf("Lb")));
        QCOMPARE(host.shown, QStringList{"TfrmMat_TH TH1"});
        qrtest::ScriptedAnswerer a;
        qrtest::doubleClick(d, d->model()->index(0, d->columnOf("Lb")));
        QCOMPARE(a.texts(), QStringList{"流水号为空,无法显示数据"});
        // Still the one document from before: the opening row brings up the message and opens
        // nothing.
        QCOMPARE(host.shown.size(), 1);
    }

    // Within a day the rows follow the time their document was made, whatever their kind: a
    // receipt made after the sale it pays comes after it.
    void sameDayInTheOrderMade()
    {
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('M5','会员五','4')");
        // The bill is where the sale's time of 10:00 stands. Its ledger row, added below, has no
        // time of its own.
        db::execute("insert into mat_xchumt(lsh, orderdate, custno, custname, flag, mark, mandate) "
                    "values('XS9', '2026-05-04', 'M5', '会员五', '1', '0', '2026-05-04 10:00:00')");
        const QString ins = "insert into cust_imoney(lsh, Ys_lsh, cust_no, orderdate, mark, salemoney, inmoney, flag, "
                            "stype, mandate) values(:l, :y, 'M5', '2026-05-04', :m, :s, :i, '1', '0', :t)";
        // The sale's row is written by its tally with the day alone.
        db::execute(ins, {{"l", "XS9"}, {"y", "XS9"}, {"m", "1"}, {"s", "9.99"}, {"i", "0"}, {"t", "2026-05-04"}});
        db::execute(ins, {{"l", "SK9"}, {"y", ""}, {"m", "0"}, {"s", "0"}, {"i", "9.99"}, {"t", "2026-05-04 10:10:00"}});
        // Written last but made first. Going by the order of writing or by number would both give
        // a different list from the one expected.
        db::execute(ins, {{"l", "SK8"}, {"y", ""}, {"m", "0"}, {"s", "0"}, {"i", "5"}, {"t", "2026-05-04 08:00:00"}});
        const auto l = sales::receivables::receivablesLedger(Book::Customers, false);
        QStringList got;
        for (const ledger::DetailRow& d :
             ledger::detail(l, {}, {}, true, [](const ledger::Source&) { return SqlFragment("b.counterno = 'M5'"); }))
            got << d.number + " " + d.balance.toString(2);
        // The balance runs −5, then −5 + 9.99 = 4.99, then 4.99 − 9.99 = −5. Taken at its bare
        // day, the sale would count as midnight and come before the receipt of 08:00.
        QCOMPARE(got, (QStringList{"SK8 -5.00", "XS9 4.99", "SK9 -5.00"}));
    }

    // A negative discount of the period draws the row red, in the frozen column too and after
    // a sort; a negative balance alone does not.
    void redRows_data()
    {
        // The first code gets the negative discount and must turn red; the second is overpaid and
        // must not.
        QTest::addColumn<QString>("analysis");
        QTest::addColumn<QString>("red");
        QTest::addColumn<QString>("owing");
        QTest::newRow("receivables") << "receivables" << "M3" << "M4";
        QTest::newRow("payables") << "payables" << "P2" << "P1";
    }
    void redRows()
    {
        QFETCH(QString, analysis);
        QFETCH(QString, red);
        QFETCH(QString, owing);
        const bool pay = analysis == "payables";
        // Taking off −1 raises what the party owes: M3 goes from 40 to 41, P2 from 9.99 to 10.99.
        // The party paid 500 too much falls to 7 − 500 = −493 (M4) or 23 − 500 = −477 (P1).
        ledgerRow({.table = pay ? "sup_imoney" : "cust_imoney", .lsh = "Y9", .party = red, .mark = "0", .day = D2,
                   .discount = "-1"});
        // Paid beyond what was owed: the balance goes below zero.
        ledgerRow({.table = pay ? "sup_imoney" : "cust_imoney", .lsh = "Z9", .party = owing, .mark = "0", .day = D2,
                   .in = "500"});
        auto w = analysisWindow(analysis);
        qrtest::clickTool(w.get(), "BtnQuery");
        ResultGrid* g = w->grid();
        QVERIFY(g->findChild<QTableView*>("FrozenColumns"));
        // The list must hold exactly the one code, which also shows that the overpaid party stays
        // in the normal colour.
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), QStringList{red});
        qrtest::clickTitle(g->horizontalHeader(), g->columnOf("alM"));
        QCOMPARE(qrtest::redRows(g, "cust_no", "cust_name"), QStringList{red});
        // Proves that the sort moved rows. The red party now leads the list but is not first in
        // the unsorted one, so a colour tied to the position on screen would have landed on
        // another party.
        QVERIFY(g->sourceRow(0) != 0);
    }
};

QR_TEST_MAIN(TestLedgers)
#include "tst_ledgers.moc"
