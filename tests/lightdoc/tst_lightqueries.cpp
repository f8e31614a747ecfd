/*
 * Seeds one small set of documents, searches it through each query window and compares the numbers
 * left in the grid with those the criteria should leave. A Case row carries the table, column and
 * box names in which the windows differ, so one test body serves several of them. A test seeds
 * parties, then documents, opens the query, sets its boxes by object name and presses BtnQuery.
 * The seeded values are chosen together, so changing one of them shifts expected lists in several
 * tests. Where a document window must open, Host takes the place of the main window and is handed
 * over through core::session().
 */
#include "../common/QueryDriver.h"
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Pickers.h"
#include "core/WindowHost.h"
#include "families/lightdoc/LightDocForm.h"
#include "families/lightdoc/LightQueryForm.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

// The five light-document queries driven as a person uses them: the start values (audited only,
// the first type), the state boxes, the party with its name, one-ended date ranges, operators,
// the number, areas by the party's present area, bank and account, the shift, the site scope;
// the fee lines of a clicked row; the document window at a double-clicked number (not over an
// entry under way) and the query from the document's 查找.
namespace {

// What differs from one query to the next. The defaults fit the two customer receipts, and the
// other rows override what is theirs. The rows use designated initialisers, so a new field must be
// set in the order in which it is declared here.
struct Case {
    QString query, document;
    QString table, fees;            // fees: empty without fee lines
    QString party = QStringLiteral("cust_no"), partyName = QStringLiteral("cust_name");   // the party columns
    QString partyBox = QStringLiteral("EdtCust_no"), partyNameBox = QStringLiteral("EdtCust_name");
    bool typed = false;             // a type list that starts on its first item
    bool bankContains = false;      // bank and account match anywhere, else exactly
    // Off for the supplier payment, whose parties are seeded without an area; the areas test is
    // then skipped.
    bool areas = true;
    // Off for the pause request, whose rows are seeded without bank, account, voucher or
    // settlement method; the checks on those are skipped.
    bool pay = true;
};

// Read once at program start, so the seeded days and the days typed into the date boxes are
// counted from the same date.
const QDate today = QDate::currentDate();

// Kept apart from the other rows because shift and siteScope run on the slip alone and take it
// from here. It leaves typed off: its Cmbb_stype holds shifts and starts on an entry that sets no
// limit.
const Case kSlip{.query = "TfrmBaseCounter_zzdQuery",
                 .document = "TfrmBaseCounter_zzd",
                 .table = "basecounter_zzd",
                 .party = "counterno",
                 .partyName = "countername",
                 .partyBox = "EdtDept_no",
                 .partyNameBox = "EdtDept_name",
                 .bankContains = true};

// The same four documents in each member's table, one party, one operator and one type apiece:
//   Q001 yesterday,       audited, 01, Admin, type 0, 工商银行 6222001 PJ-1, shift 1, fees 30.5 + 10
//   Q002 two days ago,    saved,   02, U2,    type 0, 建设银行 6222002 PJ-2, shift 2
//   Q003 thirty days ago, audited, 01, U2,    type 1, 工商银行 6222003 XJ-3, shift 3
//   Q004 today,           audited, 02, U2,    type 0, 农业银行 6222004 PJ-4, shift 1, settled by J1
// and where the table is a ledger, a sale's audited row S001 of 01 (mark '1'), never listed.
void seedDocuments(const Case& c)
{
    // One document before it is fitted to a table. The type goes into the ledgers as it stands and
    // is turned into a shift for the slip; the pause request uses none of the fields from type on.
    struct Doc {
        const char* lsh;
        int daysAgo;
        int flag;
        const char* party;
        const char* man;
        int type;
        const char* bank;
        const char* card;
        const char* bill;
        const char* pay;
    };
    // The numbers do not run with the dates: Q003 is the oldest and Q001 is from yesterday. A list
    // sorted by number therefore looks different from one sorted by order date.
    const QList<Doc> docs{{"Q001", 1, 1, "01", "Admin", 0, "工商银行", "6222001", "PJ-1", ""},
                          {"Q002", 2, 0, "02", "U2", 0, "建设银行", "6222002", "PJ-2", ""},
                          {"Q003", 30, 1, "01", "U2", 1, "工商银行", "6222003", "XJ-3", ""},
                          {"Q004", 0, 1, "02", "U2", 0, "农业银行", "6222004", "PJ-4", "J1"}};
    // The pause request and the slip have columns of their own and get their own inserts; the
    // remaining tables share one statement.
    const bool pause = c.table == QLatin1String("basecounter_psDateSQ");
    const bool slip = c.table == QLatin1String("basecounter_zzd");
    for (const Doc& d : docs) {
        const QDate day = today.addDays(-d.daysAgo);
        // Values common to the three inserts. A document not yet audited (flag 0, here Q002) gets
        // a null check date, and the flag is bound as a number for the pause request but as text
        // for the others.
        db::Params p{{"l", d.lsh},
                     {"d", db::dateText(day)},
                     {"md", db::dateText(day) + " 10:30:00"},
                     {"cd", d.flag ? QVariant(db::dateText(day) + " 18:00:00") : QVariant()},
                     {"f", pause ? QVariant(d.flag) : QVariant(QString::number(d.flag))},
                     {"p", d.party},
                     {"pn", QString(d.party) == "01" ? "甲方" : "乙方"},
                     {"m", d.man}};
        // Runs before the bank and payment values are added, since this statement has no place for
        // them. As in the other two inserts, :m fills both the maker and the auditor, so a search
        // by auditor finds the documents the same person made.
        if (pause) {
            db::execute("insert into basecounter_psDateSQ(Lsh, orderDate, counterno, countername, BeginDT, EndDT, SqDay, "
                        "man, man_na, manDate, Flag, checkman, checkDate) "
                        "values(:l, :d, :p, :pn, :d, :d, 1, :m, :m, :md, :f, :m, :cd)",
                        p);
            continue;
        }
        p.insert("b", d.bank);
        p.insert("c", d.card);
        p.insert("bn", d.bill);
        p.insert("pay", d.pay);
        if (slip) {
            // Shift from type and number: Q003 has type 1 and gets 3, Q002 gets 2, Q001 and Q004
            // get 1. The shift test counts on exactly this spread.
            p.insert("t", QString::number(d.type == 1 ? 3 : QString(d.lsh) == "Q002" ? 2 : 1));
            db::execute("insert into basecounter_zzd(lsh, orderdate, counterno, countername, zr, zc, zrc, stype_no, "
                        "bank, BankCard, billno, pay_no, man, man_na, mandate, flag, checkman, checkdate) "
                        "values(:l, :d, :p, :pn, 0, 9.99, -9.99, :t, :b, :c, :bn, :pay, :m, :m, :md, :f, :m, :cd)",
                        p);
            continue;
        }
        p.insert("t", QString::number(d.type));
        // Each ledger row has the same three amounts, which give the list's total 9.99 + 0.5 -
        // 3.33 = 7.16. The 3.33 is deliberately unlike the fee lines of Q001, which add up to
        // 40.5, so header fees and line fees cannot be mistaken for each other.
        db::execute("insert into " + c.table + "(lsh, orderdate, " + c.party + ", " + c.partyName
                        + ", inmoney, yhmoney, fymoney, stype, mark, bank, bankcard, billno, pay_no, man, man_na, "
                          "mandate, flag, checkman, checkdate) "
                          "values(:l, :d, :p, :pn, 9.99, 0.5, 3.33, :t, '0', :b, :c, :bn, :pay, :m, :m, :md, :f, :m, :cd)",
                    p);
    }
    // A table with fee lines is also one with a mark column. S001 is audited, of type 0, dated
    // today and belongs to 01, so it would pass the very first search; its absence from the
    // expected lists is what shows that the mark is checked.
    if (!c.fees.isEmpty()) {
        db::execute("insert into " + c.table + "(lsh, orderdate, " + c.party + ", " + c.partyName
                    + ", inmoney, stype, mark, flag) values('S001', :d, '01', '甲方', 50, '0', '1', '1')",
                    {{"d", db::dateText(today)}});
        db::execute("insert into " + c.fees + "(lsh, FyNo, Fyname, je) values('Q001', 'F1', '运费', 30.5), "
                    "('Q001', 'F2', '装卸费', 10)");
    }
}

// Creates what the codes in the documents refer to, so that a name can appear beside a typed code.
// U2 and J1 are needed by each case, the parties go into the table that the query looks them up
// in.
void seedParties(const Case& c)
{
    db::execute("insert into dict_employee(Emp_Code, Emp_Name, Dept_No) values('U2', '店员乙', '')");
    db::execute("insert into baseJies(CodeNo, CodeName) values('J1', '转账')");
    // Suppliers have a table of their own and no area, so the counter insert below does not
    // concern them.
    if (c.party == QLatin1String("sup_no")) {
        db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('01', '甲方'), ('02', '乙方')");
        return;
    }
    const QString table = c.query.endsWith(QLatin1String("_Gz")) ? "baseCounter_gz" : "BaseCounter";
    // The slip's parties are seeded with Stype 1 and the others with 4; the two parties differ in
    // area, A1 for 01 and A2 for 02, which the areas test relies on.
    const QString kind = c.document == QLatin1String("TfrmBaseCounter_zzd") ? "1" : "4";
    db::execute("insert into " + table + "(CounterNo, CounterName, Stype, Quyu) values('01', '甲方', :k, 'A1'), "
                "('02', '乙方', :k, 'A2')",
                {{"k", kind}});
}

// The main window as far as the queries and documents use it: it makes a window once and then
// hands out that one.
struct Host : core::WindowHost {
    // Class names in the order they were requested, noted before the window is looked up, so a
    // repeated request or one that makes no window is listed too.
    QStringList asked;
    QHash<QString, QWidget*> made;
    // Whether the last request met a window already made. childFound hands this on, so it speaks
    // of the latest showMdiForm call alone.
    bool found = false;
    // The host owns the windows it made. They are created with WA_DeleteOnClose off, otherwise a
    // closed window would delete itself and be deleted here a second time.
    ~Host() { qDeleteAll(made); }
    QWidget* showMdiForm(const QString& className) override
    {
        asked << className;
        found = made.contains(className);
        // Only the first request for a class creates a window. Later ones return the same object
        // with whatever entry it holds, which the test of an entry under way depends on.
        if (!found) {
            QWidget* w = core::createWindow(className);
            if (!w) return nullptr;
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1200, 700);
            made.insert(className, w);
        }
        made.value(className)->show();
        return made.value(className);
    }
    QWidget* setChildForm(const QString&) override { return nullptr; }
    bool childFound() const override { return found; }
    void childClosing(QWidget*) override {}
    void refreshBorder() override {}
    void setRedraw(bool) override {}
    void closeBusinessWindows() override {}
};

// A screenshot for looking at, where QR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QR_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

using qrtest::listed;

// Formats each value to two places, so the comparison does not hang on how the database hands the
// number back: a stored 10 reads "10.00" and 30.5 reads "30.50".
QStringList amounts(const ResultGrid* g, const QString& field)
{
    QStringList out;
    for (int r = 0; r < g->rowCount(); ++r) out << Fixed::fromVariant(g->value(r, field)).toString(2);
    return out;
}

void search(TQueryForm* w) { qrtest::clickTool(w, "BtnQuery"); }

// Every state and no type: the criteria under test alone limit the list.
void everyState(TQueryForm* w, const Case& c)
{
    // The clear comes first because it puts the state boxes back to their start, where ckb1 is on;
    // adding ckb2 then lets both states through. A type survives the clear, so it is taken off
    // separately by choosing the last, empty item.
    qrtest::clickTool(w, "BtnClear");
    w->box<QCheckBox>("ckb2")->setChecked(true);
    if (c.typed) {
        QComboBox* type = w->box<QComboBox>("Cmbb_stype");
        type->setCurrentIndex(type->count() - 1);
    }
}

} // namespace

// Lets QTest carry a Case through a data column. The macro has to stand at global scope, outside
// the namespace above.
Q_DECLARE_METATYPE(Case)

class TestLightQueries : public QObject {
    Q_OBJECT

    std::unique_ptr<TQueryForm> open(const Case& c)
    {
        // Gives null when the class cannot be made or is not a query form, so callers check the
        // result before using it. The unique_ptr owns the window, hence WA_DeleteOnClose is turned
        // off.
        std::unique_ptr<TQueryForm> w(qobject_cast<TQueryForm*>(core::createWindow(c.query)));
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1300, 760);
            w->show();
        }
        return w;
    }

private slots:
    // Runs before each data row, so rows seeded, areas swapped or a user logged in by one run do
    // not reach the next.
    void init() { qrtest::freshDatabaseAsAdmin(); }
    // Runs after a failed test as well, so the session does not keep pointing at a Host that lived
    // on the stack of linesAndOpening.
    void cleanup() { core::session().host = nullptr; }

    // The rows shared by the data-driven tests; each of their _data functions just calls this one.
    // A test that does not apply to a row skips or returns early by the Case fields, so a new
    // query needs a row here and its seed insert.
    void queries_data()
    {
        QTest::addColumn<Case>("c");
        QTest::newRow("deposit slip") << kSlip;
        QTest::newRow("customer receipt") << Case{.query = "Tfrmcust_inmoneyQuery",
                                                  .document = "TfrmCust_inmoney",
                                                  .table = "cust_imoney",
                                                  .fees = "Cust_Fydt",
                                                  .typed = true};
        QTest::newRow("on-account receipt") << Case{.query = "Tfrmcust_inmoneyQuery_Gz",
                                                    .document = "TfrmCust_inmoney_Gz",
                                                    .table = "cust_imoney_Gz",
                                                    .fees = "Cust_Fydt_gz",
                                                    .typed = true};
        QTest::newRow("supplier payment") << Case{.query = "TfrmSup_inmoneyQuery",
                                                  .document = "TfrmSup_inmoney",
                                                  .table = "sup_imoney",
                                                  .fees = "sup_Fydt",
                                                  .party = "sup_no",
                                                  .partyName = "sup_name",
                                                  .typed = true,
                                                  .areas = false};
        QTest::newRow("pause request") << Case{.query = "TfrmBaseCounter_psDateSqQuery",
                                               .document = "TfrmBaseCounter_psDateSq",
                                               .table = "basecounter_psDateSQ",
                                               .party = "counterno",
                                               .partyName = "countername",
                                               .pay = false};
    }

    // At opening the audited rows (of the first type), newest first; the state boxes; a type
    // chosen stays through 清空.
    void startValuesAndStates_data() { queries_data(); }
    void startValuesAndStates()
    {
        QFETCH(Case, c);
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        FIND(QCheckBox, audited, w.get(), "ckb1");
        FIND(QCheckBox, saved, w.get(), "ckb2");
        QVERIFY(audited->isChecked() && !saved->isChecked());
        // Opening the window does not search by itself: the grid stays empty until BtnQuery is
        // pressed.
        QCOMPARE(w->grid()->rowCount(), 0);

        search(w.get());
        // The expected order follows the numbers downwards, not the order dates: Q003 is thirty
        // days old and still stands before yesterday's Q001. With a type list on its first item
        // Q003 drops out, being of type 1.
        const QStringList allAudited{"Q004", "Q003", "Q001"};
        QCOMPARE(listed(w.get()), c.typed ? QStringList({"Q004", "Q001"}) : allAudited);
        // With neither box checked the state sets no limit, so the saved Q002 appears beside the
        // audited ones, the same as with both checked further down.
        audited->setChecked(false);
        search(w.get());
        QCOMPARE(listed(w.get()),
                 c.typed ? QStringList({"Q004", "Q002", "Q001"}) : QStringList({"Q004", "Q003", "Q002", "Q001"}));
        saved->setChecked(true);
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q002"});
        audited->setChecked(true);
        search(w.get());
        QCOMPARE(w->grid()->rowCount(), c.typed ? 3 : 4);
        QVERIFY(a.texts().isEmpty());

        if (!c.typed) return;
        QComboBox* type = w->box<QComboBox>("Cmbb_stype");
        QCOMPARE(type->currentIndex(), 0);
        // The second item stands for type 1, which Q003 alone has.
        type->setCurrentIndex(1);
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q003"});
        type->setCurrentIndex(type->count() - 1);   // the empty item: no type
        // The clear leaves the empty item chosen but brings the state back to audited only, so the
        // search lists the three audited documents of both types and not Q002.
        qrtest::clickTool(w.get(), "BtnClear");
        QCOMPARE(type->currentIndex(), type->count() - 1);
        search(w.get());
        QCOMPARE(listed(w.get()), allAudited);
    }

    // The party with its name beside it, a code that names none, one-ended date ranges, the
    // making date on its day whatever the time, the operators, the number, the settlement method.
    void partyDatesAndOperators_data() { queries_data(); }
    void partyDatesAndOperators()
    {
        QFETCH(Case, c);
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);

        QLineEdit* party = w->box<QLineEdit>(c.partyBox);
        QVERIFY(party);
        qrtest::typeKeysInto(party, "01");
        QCOMPARE(w->box<QLineEdit>(c.partyNameBox)->text(), QString("甲方"));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q003", "Q001"}));
        // A code without a party empties the name but still counts as a criterion: the list is
        // empty, not unlimited.
        qrtest::typeKeysInto(party, "9");
        QCOMPARE(w->box<QLineEdit>(c.partyNameBox)->text(), QString());
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{});
        party->clear();

        QDateEdit* from = w->box<QDateEdit>("DTPorderdate");
        QDateEdit* to = w->box<QDateEdit>("DTPorderDate2");
        // Only the lower end is set. Q002, dated exactly on that day, is included, and Q003 at
        // thirty days falls out.
        from->setDate(today.addDays(-2));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q002", "Q001"}));
        qrtest::clickTool(w.get(), "BtnClear");
        everyState(w.get(), c);
        // The minimum date stands for "no date". The clear returns the box to it, and setting it
        // by hand, as done for the upper end below, lifts the limit as well.
        QVERIFY(from->date() == from->minimumDate());
        // Only the upper end is set, and its own day belongs to the range: Q002 from two days ago
        // stays, Q001 and Q004 are later.
        to->setDate(today.addDays(-2));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q003", "Q002"}));
        to->setDate(to->minimumDate());

        // Both ends name the same day while the making time is 10:30. Compared with midnight as
        // the upper end, Q001 would be lost, so the range has to cover the whole day.
        w->box<QDateEdit>("DTPmandate")->setDate(today.addDays(-1));
        w->box<QDateEdit>("DTPmandate2")->setDate(today.addDays(-1));
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q001"});
        w->box<QDateEdit>("DTPcheckDate")->setDate(today.addDays(-1));
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q001"});
        // The making date is still limited to yesterday. Q004 was audited today but also made
        // today, and Q001 was audited yesterday, so no document meets both criteria.
        w->box<QDateEdit>("DTPcheckDate")->setDate(today);
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{});
        qrtest::clickTool(w.get(), "BtnClear");
        everyState(w.get(), c);

        // Typed in small letters, the code still finds U2, its name and its three documents.
        qrtest::typeKeysInto(w->box<QLineEdit>("Edtman"), "u2");
        QCOMPARE(w->box<QLineEdit>("Edtman_name")->text(), QString("店员乙"));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q003", "Q002"}));
        w->box<QLineEdit>("Edtman")->clear();
        // The seed writes the maker as auditor too, so Admin leads to Q001 alone.
        qrtest::typeKeysInto(w->box<QLineEdit>("Edtcheckman"), "Admin");
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q001"});
        w->box<QLineEdit>("Edtcheckman")->clear();

        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_lsh"), "Q003");
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q003"});
        w->box<QLineEdit>("Edt_lsh")->clear();

        if (!c.pay) return;
        qrtest::typeKeysInto(w->box<QLineEdit>("DBlcPayno"), "J1");
        QCOMPARE(w->box<QLineEdit>("Edtpay_name")->text(), QString("转账"));
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q004"});
    }

    // The areas picked select the parties whose area is among them now; Backspace empties the box.
    void areas_data() { queries_data(); }
    void areas()
    {
        QFETCH(Case, c);
        if (!c.areas) QSKIP("no area criterion");
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        // The areas picker is replaced by one that answers A1 at once, so the double-click waits
        // for no dialog. The provided one is kept and put back directly after the click, since the
        // registration outlives this test.
        const core::Picker<core::AreasPick> kept = core::providedPicker<core::AreasPick>();
        core::providePicker<core::AreasPick>(
            [](const core::AreasPick&, QWidget*) { return std::optional(core::Picked{.code = "'A1'", .codes = {"A1"}}); });
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        QLineEdit* areas = w->box<QLineEdit>("Edt_quyu");
        // The box cannot be typed into: the double-click fills it and Backspace, tried at the end,
        // empties it.
        QVERIFY(areas->isReadOnly());
        QTest::mouseDClick(areas, Qt::LeftButton);
        core::providePicker<core::AreasPick>(kept);
        QCOMPARE(areas->text(), QString("'A1'"));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q003", "Q001"}));

        const QString table = c.query.endsWith(QLatin1String("_Gz")) ? "baseCounter_gz" : "BaseCounter";
        // The two parties swap areas while the documents stay as they are. The same criterion now
        // finds the documents of 02, which shows that the area is read from the party at search
        // time and not from the document.
        db::execute("update " + table + " set Quyu = 'A1' where CounterNo = '02'");
        db::execute("update " + table + " set Quyu = 'A2' where CounterNo = '01'");
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q002"}));

        areas->setFocus();
        QTest::keyClick(areas, Qt::Key_Backspace);
        QCOMPARE(areas->text(), QString());
        search(w.get());
        QCOMPARE(w->grid()->rowCount(), 4);
    }

    // The slip's bank, account and voucher match anywhere in the text; the receipts' exactly.
    void bankAndAccount_data() { queries_data(); }
    void bankAndAccount()
    {
        QFETCH(Case, c);
        if (!c.pay) QSKIP("no bank criteria");
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        QLineEdit* bank = w->box<QLineEdit>("EdtBank");
        // Part of the name 工商银行: the slip finds Q001 and Q003 by it, the receipts find nothing
        // until the full name is given.
        qrtest::typeKeysInto(bank, "工商");
        search(w.get());
        QCOMPARE(listed(w.get()), c.bankContains ? QStringList({"Q003", "Q001"}) : QStringList());
        bank->setText("工商银行");
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q003", "Q001"}));
        bank->clear();
        QLineEdit* card = w->box<QLineEdit>("EdtBankCard");
        qrtest::typeKeysInto(card, "6222003");
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q003"});
        // The tail of 6222003, set directly instead of typed: a match inside the text finds Q003,
        // an exact one finds nothing.
        card->setText("003");
        search(w.get());
        QCOMPARE(listed(w.get()), c.bankContains ? QStringList({"Q003"}) : QStringList());
        card->clear();
        if (!c.bankContains) {
            qrtest::typeKeysInto(card, "62a2");
            QCOMPARE(card->text(), QString("622"));     // the account takes digits only
            return;
        }
        // Only the slip gets this far. Small letters match PJ-1, PJ-2 and PJ-4, while XJ-3 stays
        // out.
        qrtest::typeKeysInto(w->box<QLineEdit>("Edt_billno"), "pj");
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q002", "Q001"}));
    }

    // 班次: "-- 选择 --" no limit, 早班 the first shift; 清空 puts it back.
    void shift()
    {
        const Case& c = kSlip;
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        QComboBox* shift = w->box<QComboBox>("Cmbb_stype");
        QCOMPARE(shift->currentText(), QString("-- 选择 --"));
        // The item is found by its text, so the test does not depend on its position. 早班 is shift
        // 1, held by Q001 and Q004; 晚班 below is shift 3, held by Q003.
        shift->setCurrentIndex(shift->findText("早班"));
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q001"}));
        shift->setCurrentIndex(shift->findText("晚班"));
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{"Q003"});
        shift->setCurrentIndex(1);      // the empty item after "-- 选择 --" is shift 0
        search(w.get());
        QCOMPARE(listed(w.get()), QStringList{});
        // The shift goes back to its first entry here, unlike the type of the receipts, which
        // stays through the clear.
        qrtest::clickTool(w.get(), "BtnClear");
        QCOMPARE(shift->currentIndex(), 0);
    }

    // Without a site an operator sees the slips of his sites only; a site typed by hand counts
    // even when it lies outside them and shows no name.
    void siteScope()
    {
        const Case& c = kSlip;
        seedParties(c);
        seedDocuments(c);
        // Gives U2 the site 02 and no other. The login then replaces the Admin of init, under whom
        // the other tests list the documents of both sites.
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('U2', '02')");
        qrtest::loginAs("U2", "店员乙");
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q002"}));
        // Site 01 is outside those of U2, so the name stays empty, yet the typed code takes the
        // place of the limit to his own sites and both documents of 01 are listed.
        qrtest::typeKeysInto(w->box<QLineEdit>("EdtDept_no"), "01");
        QCOMPARE(w->box<QLineEdit>("EdtDept_name")->text(), QString());
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q003", "Q001"}));
    }

    // The settlement method is dropped down from the methods in code order, picked with the
    // keys or the mouse; its name shows beside it and the search finds the documents it settled.
    void payMethodPicked_data() { queries_data(); }
    void payMethodPicked()
    {
        QFETCH(Case, c);
        if (!c.pay) QSKIP("no settlement method");
        seedParties(c);
        seedDocuments(c);
        // Added after J1, so the list shows J0 first only if it is sorted by code. No document is
        // settled by J0, which makes its search come out empty.
        db::execute("insert into baseJies(CodeNo, CodeName) values('J0', '现金')");
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        QLineEdit* pay = w->box<QLineEdit>("DBlcPayno");
        QCOMPARE(qrtest::listedCodes(pay), (QStringList{"J0", "J1"}));
        // Once with the keys, then with the mouse. Each round ends on J0, so the second pick of J1
        // is again a real change of the box.
        for (const bool mouse : {false, true}) {
            qrtest::pickFromList(pay, "J1", mouse);
            QCOMPARE(pay->text(), QString("J1"));
            QCOMPARE(w->box<QLineEdit>("Edtpay_name")->text(), QString("转账"));
            search(w.get());
            QCOMPARE(listed(w.get()), QStringList{"Q004"});
            qrtest::pickFromList(pay, "J0", mouse);
            QCOMPARE(w->box<QLineEdit>("Edtpay_name")->text(), QString("现金"));
            search(w.get());
            QCOMPARE(listed(w.get()), QStringList{});
        }
        shot(w.get(), "query_pay_" + c.query);
        QVERIFY(a.texts().isEmpty());
    }

    // 录入时间 and 审核时间: the supplier payment query shows the day, the others the time too.
    void stampTimes_data() { queries_data(); }
    void stampTimes()
    {
        QFETCH(Case, c);
        seedParties(c);
        seedDocuments(c);
        auto w = open(c);
        QVERIFY(w);
        // Searches with the start values, so the first row is Q004: audited, of the first type,
        // made and audited today. The expected texts below are built from today for that reason.
        search(w.get());
        ResultGrid* g = w->grid();
        QVERIFY(g->rowCount() > 0);
        // Reads the text as the grid displays it; the stored value would not show whether the time
        // is cut off.
        auto shown = [g](const QString& field) {
            return g->model()->data(g->model()->index(0, g->columnOf(field)), Qt::DisplayRole).toString();
        };
        const QString day = db::dateText(today);
        // The time is expected for the two customer receipts alone; the slip, the supplier payment
        // and the pause request show just the day.
        const bool timed = c.table == QLatin1String("cust_imoney") || c.table == QLatin1String("cust_imoney_Gz");
        QCOMPARE(shown("ManDate"), timed ? day + " 10:30:00" : day);
        QCOMPARE(shown("CheckDate"), timed ? day + " 18:00:00" : day);
    }

    // A click shows the row's fee lines; a double-click opens the document window at the number,
    // but a window with an entry under way only comes to the front; its 查找 opens the query.
    void linesAndOpening_data() { queries_data(); }
    void linesAndOpening()
    {
        QFETCH(Case, c);
        seedParties(c);
        seedDocuments(c);
        // Declared before the query window and so destroyed after it: the query never outlives the
        // host it calls.
        Host host;
        core::session().host = &host;
        auto w = open(c);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        everyState(w.get(), c);
        search(w.get());
        QCOMPARE(listed(w.get()), (QStringList{"Q004", "Q003", "Q002", "Q001"}));
        ResultGrid* g = w->grid();
        // Row 3 is Q001, the last of the four just checked. The index is used again for the
        // double-click below, which works because no search refills the grid in between.
        const QModelIndex q001 = g->model()->index(3, 1);
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(q001).center());
        if (c.fees.isEmpty()) {
            QVERIFY(!w->lineGrid());
        } else {
            QCOMPARE(qrtest::columnTexts(w->lineGrid(), "FyNo"), (QStringList{"F1", "F2"}));
            QCOMPARE(amounts(w->lineGrid(), "je"), (QStringList{"30.50", "10.00"}));
            shot(w.get(), "query_" + c.query);
            // Q004 has no fee lines. Clicking it must empty the line grid and not leave those of
            // Q001 standing.
            const QModelIndex q004 = g->model()->index(0, 1);
            QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualRect(q004).center());
            QCOMPARE(w->lineGrid()->rowCount(), 0);
            // The list's total: received plus discount less fees, 9.99 + 0.5 - 3.33.
            QCOMPARE(amounts(g, "almoney").value(0), QString("7.16"));
            QCOMPARE(qrtest::find<QLabel>(w.get(), "StatusBar1")->text(), QString("总金额:=优惠+到款-费用"));
        }

        // One request for the document window, which opens for browsing with Q001 loaded. The
        // document names its party edit like the party column, so c.party finds it.
        qrtest::doubleClick(g, q001);
        QCOMPARE(host.asked, QStringList{c.document});
        auto* doc = dynamic_cast<LightDocForm*>(host.made.value(c.document));
        QVERIFY(doc);
        QCOMPARE(doc->EditMode, QString("浏览"));
        QCOMPARE(doc->Edt_lsh->text(), QString("Q001"));
        QCOMPARE(qobject_cast<QLineEdit*>(doc->field(c.party))->text(), QString("01"));

        // Starts a new document in the same window. The double-click on row 1, Q003, must then
        // leave the mode and the empty number alone, or the entry would be lost.
        qrtest::clickTool(doc, "SpeedButtonAdd");
        qrtest::doubleClick(g, g->model()->index(1, 1));
        QCOMPARE(doc->EditMode, QString("增加"));
        QCOMPARE(doc->Edt_lsh->text(), QString());
        // The answer is laid ready before the click because cancelling an entry asks first. With
        // the entry given up, the same double-click loads Q003.
        a.answers = {ui::Answer::Yes};
        qrtest::clickTool(doc, "SpeedButtonCancel");
        qrtest::doubleClick(g, g->model()->index(1, 1));
        QCOMPARE(doc->Edt_lsh->text(), QString("Q003"));

        // Forgets the requests made by the double-clicks, so the list checked next holds just the
        // one from 查找. The host did not make the query opened by this test, so it creates a second
        // one of its own.
        host.asked.clear();
        qrtest::clickTool(doc, "SpeedbuttonSearch");
        QCOMPARE(host.asked, QStringList{c.query});
    }
};

QR_TEST_MAIN(TestLightQueries)
#include "tst_lightqueries.moc"
