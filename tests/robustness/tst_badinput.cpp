#include "core/Session.h"
#include "db/schema/MenuTable.h"
#include "families/goodsdoc/LineMath.h"
#include "warehouse/StoreDocWindow.h"
#include "tests/pos/DeskDriver.h"
#include "tests/common/Shop.h"
#include "families/codetable/CodeTableForm.h"
#include "families/find/PartyFind.h"
#include "families/query/QueryCriteria.h"
#include "families/query/QueryForm.h"
#include "families/record/PartyRecordForm.h"
#include "families/tree/CategoryTreeForm.h"
#include "parties/UfrmBaseCustomerLog.h"
#include "purchasing/UfrmSup_inmoney.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlRecord>
#include <tuple>

// What cashiers and imported files may type, into every field of the families built so far:
// each value is stored exactly as the field shows it, or refused with a clear message; no other
// row changes; a filter finds % and _ as the characters they are.
namespace {

enum class Entry { Keys, InputMethod, Paste };

struct Bad {
    const char* name;
    QString text;
    Entry entry;
};

QList<Bad> badInputs()
{
    return {
        {"quote", "O'Brien's", Entry::Keys},
        {"statement", "'; DROP TABLE x;--", Entry::Keys},
        {"wildcards", "50%_off", Entry::Keys},
        {"10000 characters", QString(5000, QChar(u'长')) + QString(5000, QChar(u'a')), Entry::Paste},
        {"control characters", QStringLiteral("a\tb\u0001c\u007fd\u001be"), Entry::Paste},
        {"outside GBK", QStringLiteral("한글\U00020000ǅ"), Entry::InputMethod},
        {"emoji", QStringLiteral("面\U0001F600\U0001F35C"), Entry::InputMethod},
        {"past the range", "99999999999999999999", Entry::Keys},
        {"negative", "-5", Entry::Keys},
    };
}

// Replaces the field's text as a person would: typed keys, an input method's commit or a paste.
void enter(QLineEdit* e, const Bad& b)
{
    e->setFocus();
    e->selectAll();
    switch (b.entry) {
    case Entry::Keys:
        qrtest::typeKeys(e, b.text);
        break;
    case Entry::InputMethod: {
        if (e->hasSelectedText()) QTest::keyClick(e, Qt::Key_Delete);
        QInputMethodEvent ev;
        ev.setCommitString(b.text);
        QApplication::sendEvent(e, &ev);
        break;
    }
    case Entry::Paste:
        QApplication::clipboard()->setText(b.text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

// Enters text into a cell of the line grid's first line as a person would, then Enter.
void enterCell(LineGrid* g, const QString& field, const Bad& b)
{
    if (QLineEdit* open = qrtest::gridEditor(g)) QTest::keyClick(open, Qt::Key_Escape);
    g->setFocus();
    g->setCurrent(0, field);
    g->edit(g->currentIndex());
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY2(e, qPrintable("no editor in " + field));
    if (b.entry == Entry::InputMethod) {
        // The input method commits over the cell's selected text, as it does when a cell is entered.
        e->selectAll();
        QInputMethodEvent ev;
        ev.setCommitString(b.text);
        QApplication::sendEvent(e, &ev);
    } else {
        enter(e, b);
    }
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
    if (QLineEdit* next = qrtest::gridEditor(g)) QTest::keyClick(next, Qt::Key_Escape);
}

// A message a person can act on: no driver or server text.
bool clear(const QString& m)
{
    static const QStringList raw{"ERROR", "SQL", "syntax", "QPSQL", "QSQLITE", "near \"", "Unable to", "overflow"};
    if (m.trimmed().isEmpty()) return false;
    for (const QString& r : raw)
        if (m.contains(r, Qt::CaseInsensitive)) return false;
    return true;
}

// Every row of a table as text, to see that nothing else changed.
QStringList rowsOf(const QString& table, const QString& orderBy)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select * from " + table + " order by " + orderBy)) {
        QStringList cells;
        for (int i = 0; i < r.count(); ++i) cells << r.value(i).toString();
        out << cells.join('|');
    }
    return out;
}

// Rows of a criteria table: every field with every bad value.
void criteriaRows(const QList<std::pair<const char*, const char*>>& fields)
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("column");
    QTest::addColumn<Bad>("bad");
    for (const auto& [field, column] : fields)
        for (const Bad& b : badInputs())
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(field, b.name))) << QString(field) << QString(column) << b;
}

// Two audited requisitions of today: LL1 plain, LL2 holding the text in what the box searches —
// its number, its goods code or (textColumn) a line's text.
void twoRequisitions(const QString& holding, const QString& shown, const QString& textColumn)
{
    const QString today = db::dateText(QDate::currentDate());
    for (const QString& lsh : {QStringLiteral("LL1"), QStringLiteral("LL2")}) {
        const bool holds = lsh == "LL2";
        const QString number = holds && holding == "lsh" ? shown : lsh;
        db::execute("insert into Mat_LLmt(lsh, orderdate, storeno, storename, man, man_na, flag) "
                    "values(:l, :d, '01', '总仓', 'Admin', 'Admin', '1')",
                    {{"l", number}, {"d", today}});
        // The goods' name is 可乐 unless it is the text searched.
        const QString named = textColumn.compare("Matname", Qt::CaseInsensitive) == 0 ? QString() : ", Matname";
        db::execute("insert into Mat_LLdt(lsh, Matno, " + textColumn + named + ", Unit, num, almoney) "
                        "values(:l, :g, :t" + (named.isEmpty() ? QString() : ", '可乐'") + ", '个', 1.5, 9.99)",
                    {{"l", number},
                     {"g", holds && holding == "goods" ? shown : QStringLiteral("G1")},
                     {"t", holds && holding == "text" ? shown : QStringLiteral("普通")}});
    }
}

bool canaryStands() { return db::scalar("select count(*) from x").toInt() == 1; }

struct CodeMember {
    const char* cls;
    QString table, codeCol, nameCol;
    bool param;
};

const CodeMember kCodeMembers[] = {
    {"TfrmBaseRemark", "baseRemark", "CodeNo", "CodeName", false},
    {"TfrmBaseUnit", "BaseUnit", "codeno", "codename", true},
};

// The cash desks: site S01 with warehouse 01 and its checkout item X01 (33.00); goods G9 (barcode
// 6909, 100.00) with 100 in stock; card V1 issued with 200.00 and 50 points (100 points = 1.00).
void seedDesks()
{
    qrtest::retailShop();
    db::execute("insert into basecounter_xm(counterno, XM_no, XM_name, dj, istj, sort, flag) "
                "values('S01','X01','洗浴',33,0,1,1)");
    qrtest::Shop()
        .cardCategory({.lb = "L1", .name = "金卡", .avgjf = Fixed(1), .avgje = Fixed::fromString("0.01"),
                       .avgjeJf = Fixed(100), .avgjeJe = Fixed(1)})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13900000001", .discount = Fixed(100),
               .balance = Fixed(200), .points = Fixed(50)});
}

// What no desk action may change: stock and cards.
QStringList stockAndCards() { return rowsOf("mat_kc", "matno") + rowsOf("Vip_Cardinfo", "card_id"); }

struct Tender {
    const char* field;
    const char* column;
};

// The requisition: warehouse 01 keeps G1 (100 at 9.99); employee E1 of 仓储部.
void seedRequisition()
{
    qrtest::Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = Fixed(8), .xsprice = Fixed(12)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("9.99"),
                .amount = Fixed(999)});
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','仓储部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','张三','D1','0')");
}

// A box of a goods document: a header box or a cell of the first line, and the column it is stored in.
struct DocField {
    const char* field;
    const char* column;
    bool line, number;
};
const DocField kDocFields[] = {
    {"Edt_storeno", "storeno", false, false}, {"Edt_LLNo", "LLno", false, false},
    {"Edtremark", "remarks", false, false},   {"Edt_zdiscount", "zdiscount", false, true},
    {"Matno", "Matno", true, false},          {"num", "num", true, true},
    {"price", "price", true, true},           {"almoney", "almoney", true, true},
    {"remark", "remark", true, false},
};

// The supplier payment voucher's boxes and fee-line cells.
const DocField kVoucherFields[] = {
    {"Edtcust_no", "sup_no", false, false},  {"DBlcPayno", "pay_no", false, false},
    {"Edt_Inmoney", "inmoney", false, true}, {"Edt_yhMoney", "yhmoney", false, true},
    {"Edt_BillNO", "billno", false, false},  {"FyNo", "FyNo", true, false},
    {"je", "je", true, true},
};

// One row per box and bad input.
template <size_t N>
void docFieldRows(const DocField (&fields)[N])
{
    QTest::addColumn<DocField>("f");
    QTest::addColumn<Bad>("bad");
    for (const DocField& f : fields)
        for (const Bad& b : badInputs())
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(f.field, b.name))) << f << b;
}

// Stored as shown: the text itself, or the number the text shows (an empty box is 0).
void compareStored(const QVariant& stored, const DocField& f, const QString& shown)
{
    if (!f.number) QCOMPARE(stored.toString().trimmed(), shown);
    else QCOMPARE(Fixed::fromVariant(stored), shown.isEmpty() ? Fixed() : Fixed::fromString(shown));
}

const Tender kTenders[] = {{"EdtZ_XJ", "xjM"},   {"EdtZ_SK", "hyCardM"}, {"EdtZ_WY", "wyCardM"},
                           {"Edt_hyk", "cardM"}, {"EdtZ_FhJF", "fhjf"},  {"EdtZ_ML", "molingM"}};

} // namespace

Q_DECLARE_METATYPE(Bad)
Q_DECLARE_METATYPE(DocField)

class TestBadInput : public QObject {
    Q_OBJECT
    // The bad text typed into the row's criteria box of that window finds the one requisition
    // holding it (both when the box is left empty); detailBox: ticked first, to list documents.
    void findsExactlyWhatWasTyped(const QString& windowClass, const QString& textColumn, const QString& detailBox)
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(Bad, bad);
        std::unique_ptr<TQueryForm> w(qobject_cast<TQueryForm*>(core::createWindow(windowClass)));
        QVERIFY(w);
        w->resize(1300, 760);
        w->show();
        auto* box = w->findChild<QLineEdit*>(field);
        QVERIFY(box);
        enter(box, bad);
        const QString shown = box->text().trimmed();
        twoRequisitions(column, shown, textColumn);
        if (!detailBox.isEmpty()) {
            auto* detail = w->findChild<QCheckBox*>(detailBox);
            QVERIFY(detail);
            detail->setChecked(true);
        }
        const QStringList before = rowsOf("Mat_LLmt", "lsh") + rowsOf("Mat_LLdt", "ord");
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList());
        QStringList found = qrtest::columnTexts(w->grid(), "lsh");
        found.sort();
        const QString held = column == "lsh" ? shown : QStringLiteral("LL2");
        QStringList expected = shown.isEmpty() ? QStringList{"LL1", held} : QStringList{held};
        expected.sort();
        QCOMPARE(found, expected);
        QCOMPARE(rowsOf("Mat_LLmt", "lsh") + rowsOf("Mat_LLdt", "ord"), before);
        QVERIFY(canaryStands());
    }

private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        // The session as the program sets it at start-up, display formats included.
        core::applyStartupSettings();
        db::execute("create table x (a text)");
        db::execute("insert into x(a) values('canary')");
    }

    void numbersPastTheRangeAreNoNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        QTest::newRow("twenty digits") << "99999999999999999999" << false;
        QTest::newRow("leading zeros") << "000000000000000000012.5" << true;
        QTest::newRow("fourteen places") << "99999999999999.9999" << true;
        QTest::newRow("exponent past the range") << "1e20" << false;
        QTest::newRow("exponent within") << "1.5e3" << true;
        QTest::newRow("infinite") << "1e400" << false;
        QTest::newRow("negative") << "-5" << true;
    }
    // A number too large for four decimals in 64 bits is refused, never wrapped or looped on.
    void numbersPastTheRangeAreNoNumbers()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        bool ok = false;
        const Fixed f = Fixed::fromString(text, &ok);
        QCOMPARE(ok, number);
        if (!number) QVERIFY(f.isZero());
    }

    void codeTables_data()
    {
        QTest::addColumn<int>("member");
        QTest::addColumn<bool>("inCode");
        QTest::addColumn<Bad>("bad");
        for (int m = 0; m < int(std::size(kCodeMembers)); ++m)
            for (bool inCode : {true, false})
                for (const Bad& b : badInputs())
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(kCodeMembers[m].cls, inCode ? "code" : "name", b.name)))
                        << m << inCode << b;
    }
    void codeTables()
    {
        QFETCH(int, member);
        QFETCH(bool, inCode);
        QFETCH(Bad, bad);
        const CodeMember& m = kCodeMembers[member];
        db::execute("insert into " + m.table + "(" + m.codeCol + "," + m.nameCol + ") values('A01', '原有')");
        const QStringList before = rowsOf(m.table, m.codeCol);
        std::unique_ptr<TCodeTableForm> w(qobject_cast<TCodeTableForm*>(core::createWindow(m.cls)));
        QVERIFY(w);
        w->resize(900, 500);
        w->show();
        auto* code = w->findChild<QLineEdit*>(m.param ? "Edt_code" : "DBEdit1");
        auto* name = w->findChild<QLineEdit*>(m.param ? "Edt_name" : "DBEdit2");
        w->findChild<QCheckBox*>("CheckBox1")->setChecked(false);
        qrtest::clickTool(w.get(), m.param ? "speedbuttonAdd" : "SpeedButtonAdd");
        // A code box refuses aloud what it cannot take whole.
        qrtest::ScriptedAnswerer a;
        enter(code, inCode ? bad : Bad{"", "B01", Entry::Keys});
        enter(name, inCode ? Bad{"", "新名称", Entry::InputMethod} : bad);
        const QString codeShown = code->text().trimmed(), nameShown = name->text().trimmed();

        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY(canaryStands());
        const QList<QSqlRecord> added = db::records("select " + m.codeCol + ", " + m.nameCol + " from " + m.table
                                                    + " where " + m.codeCol + " <> 'A01'");
        if (a.shown.isEmpty()) {
            QCOMPARE(added.size(), 1);
            QCOMPARE(added[0].value(0).toString(), codeShown);
            QCOMPARE(added[0].value(1).toString(), nameShown);
        } else {
            QVERIFY2(clear(a.lastText()), qPrintable(a.lastText()));
            QCOMPARE(added.size(), 0);
        }
        QStringList after = rowsOf(m.table, m.codeCol);
        after.removeIf([&](const QString& r) { return !before.contains(r) && added.size() == 1; });
        QCOMPARE(after, before);
    }

    void categoryTree_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Bad>("bad");
        for (const char* field : {"DBEdit3", "DBEdit4", "DBEdit8"})
            for (const Bad& b : badInputs())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(field, b.name))) << QString(field) << b;
    }
    // The category tree family, through the area window: code, name and remark of a new node.
    void categoryTree()
    {
        QFETCH(QString, field);
        QFETCH(Bad, bad);
        db::execute("insert into basequyu(CodeNo, CodeName, Remark, ParentID) values('001', '城区', '', '')");
        const QStringList before = rowsOf("basequyu", "CodeNo");
        std::unique_ptr<TCategoryTreeForm> w(qobject_cast<TCategoryTreeForm*>(core::createWindow("TfrmArea")));
        QVERIFY(w);
        w->CheckBox1->setChecked(true);
        w->resize(900, 520);
        w->show();
        w->TreeView1->setCurrentItem(w->TreeView1->topLevelItem(0));
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->DBEdit4, QStringLiteral("新区"));
        auto* box = w->findChild<QLineEdit*>(field);
        enter(box, bad);
        const QString code = w->DBEdit3->text().trimmed(), shown = box->text().trimmed();
        // A paste the code cannot hold is refused aloud at entry; the save then judges what is shown.
        for (const QString& m : a.texts()) QVERIFY2(clear(m), qPrintable(m));
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY(canaryStands());
        const QList<QSqlRecord> added =
            db::records("select CodeNo, CodeName, Remark from basequyu where CodeNo <> '001'");
        if (a.shown.isEmpty()) {
            QCOMPARE(added.size(), 1);
            QCOMPARE(added[0].value(0).toString(), code);
            const int col = field == "DBEdit3" ? 0 : field == "DBEdit4" ? 1 : 2;
            QCOMPARE(added[0].value(col).toString(), shown);
        } else {
            QVERIFY2(clear(a.lastText()), qPrintable(a.lastText()));
            QCOMPARE(added.size(), 0);
        }
        QStringList after = rowsOf("basequyu", "CodeNo");
        after.removeIf([&](const QString& r) { return !before.contains(r) && added.size() == 1; });
        QCOMPARE(after, before);
    }

    void partyRecord_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("column");
        QTest::addColumn<bool>("number");
        QTest::addColumn<Bad>("bad");
        const QList<std::tuple<const char*, const char*, bool>> fields{
            {"DBEdt_name", "CounterName", false}, {"DBEdt_Tel", "Tel", false},     {"DBEdt_address", "Address", false},
            {"DBEdt_Remark", "Remark", false},    {"DBEdt_manager", "Manager", false}, {"DBEdt_quota", "quota", true},
            {"edtDisCount", "discount", true},    {"DBEdt_area", "Area", true}};
        for (const auto& [field, column, number] : fields)
            for (const Bad& b : badInputs())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(field, b.name)))
                    << QString(field) << QString(column) << number << b;
    }
    // The party record family, through the member window: every box of the card.
    void partyRecord()
    {
        QFETCH(QString, field);
        QFETCH(QString, column);
        QFETCH(bool, number);
        QFETCH(Bad, bad);
        db::execute("insert into basequyu(CodeNo, CodeName, ParentID) values('01', '城区', '')");
        db::execute("insert into basecounterlb(lb, lbname, ParentID) values('L1', '家庭', '')");
        db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
        db::execute("insert into BaseCounter(CounterNo, CounterName, Quyu, Lb, D_Level, Stype) "
                    "values('P0', '老王', '01', 'L1', 'V1', '4')");
        core::session().Switches.CustName = QStringLiteral("客户");
        const QStringList before = rowsOf("BaseCounter", "CounterNo");

        std::unique_ptr<TPartyRecordForm> w(qobject_cast<TPartyRecordForm*>(core::createWindow("TfrmBaseCustomer")));
        QVERIFY(w);
        w->resize(1200, 760);
        w->show();
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "SpeedButtonAdd");
        qrtest::retype(w->DBEdt_name, QStringLiteral("张三"));
        qrtest::retype(w->DBEdt_quyu, "01");
        qrtest::retype(w->DBEdt_Lb, "L1");
        w->DBLKCB_Dlev->setCurrentIndex(w->DBLKCB_Dlev->findData("V1"));
        auto* box = w->findChild<QLineEdit*>(field);
        QVERIFY(box);
        const QString held = box->text().trimmed();
        enter(box, bad);
        const QString code = w->DBEdt_no->text().trimmed(), shown = box->text().trimmed();
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY(canaryStands());
        const QList<QSqlRecord> added = db::records("select * from BaseCounter where CounterNo <> 'P0'");
        if (a.texts() == QStringList{QStringLiteral("增加成功")}) {
            QCOMPARE(added.size(), 1);
            QCOMPARE(db::text(added[0].value("CounterNo")), code);
            const QVariant stored = added[0].value(column);
            if (!number) QCOMPARE(stored.toString(), shown);
            else if (!shown.isEmpty()) QCOMPARE(Fixed::fromVariant(stored), Fixed::fromString(shown));
        } else {
            QVERIFY2(!a.shown.isEmpty() && clear(a.lastText()), qPrintable(a.texts().join('|')));
            QCOMPARE(added.size(), 0);
            // Nothing typed is lost: the box still holds it; or, a figure its number gate refuses
            // where 保存 ends the entry (as in an active window), the box holds what it held
            // before the entry, selected, and the save never ran (one refusal said).
            const bool entryRefused = number && a.texts().size() == 1 && box->text().trimmed() == held
                                      && box->selectedText().trimmed() == held && held != shown;
            if (!entryRefused) QCOMPARE(box->text().trimmed(), shown);
        }
        QStringList after = rowsOf("BaseCounter", "CounterNo");
        after.removeIf([&](const QString& r) { return !before.contains(r) && added.size() == 1; });
        QCOMPARE(after, before);
    }

    void retailDeskFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<Bad>("bad");
        for (const char* field : {"EdtBarcode", "Edt_Card_id", "Edt_zdiscount"})
            for (const Bad& b : badInputs())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(field, b.name))) << QString(field) << b;
    }
    // The retail desk's entry strip: the text, then Enter, then the bill held (F3). What the
    // desk said is plain; the held bill carries what the fields show; stock and cards stand.
    void retailDeskFields()
    {
        QFETCH(QString, field);
        QFETCH(Bad, bad);
        seedDesks();
        const QStringList before = stockAndCards();
        qrtest::ScriptedAnswerer a;
        qrtest::RetailDesk d;
        d.typeAndEnter(d.w->EdtBarcode, "6909");
        QCOMPARE(d.lines(false), QStringList{"G9"});
        auto* box = d.w->findChild<QLineEdit*>(field);
        QVERIFY(box);
        enter(box, bad);
        QTest::keyClick(box, Qt::Key_Return);
        qrtest::settle();
        for (const QString& m : a.texts()) QVERIFY2(clear(m), qPrintable(m));
        const QString card = d.w->Edt_Card_id->text().trimmed(), discount = d.w->Edt_zdiscount->text().trimmed();
        const QStringList goods = d.lines(false);
        if (field == "EdtBarcode") QCOMPARE(goods, QStringList{"G9"});   // no bad text is a barcode
        QVERIFY(d.w->StaticText_cd_name->text().isEmpty());

        a.clear();
        a.answers << ui::Answer::Ok;
        d.key(Qt::Key_F3);
        if (field == "Edt_Card_id" && !card.isEmpty()) {
            // A text no card answers to is no card to hold the bill under: said, nothing stored.
            QCOMPARE(a.texts().size(), 1);
            QVERIFY2(a.texts().constFirst().contains(QStringLiteral("不存在")), qPrintable(a.texts().constFirst()));
            QVERIFY(canaryStands());
            QCOMPARE(stockAndCards(), before);
            QCOMPARE(db::scalar("select count(*) from mat_xchumt").toInt(), 0);
            return;
        }
        QCOMPARE(a.texts(), QStringList{"确定保存？"});
        QVERIFY(canaryStands());
        QCOMPARE(stockAndCards(), before);
        const QList<QSqlRecord> bills = db::records("select Card_id, zdiscount, lsh from mat_xchumt");
        QCOMPARE(bills.size(), 1);
        QCOMPARE(db::text(bills[0].value(0)), card);
        const Fixed shownDiscount = discount.isEmpty() ? Fixed(100) : Fixed::fromString(discount);
        QCOMPARE(Fixed::fromVariant(bills[0].value(1)), shownDiscount);
        QStringList stored;
        for (const QSqlRecord& r : db::records("select matno, discount from mat_xchudt order by ord")) {
            stored << db::text(r.value(0));
            if (field == "Edt_zdiscount" && !discount.isEmpty())
                QCOMPARE(Fixed::fromVariant(r.value(1)), shownDiscount);
        }
        QCOMPARE(stored, goods);
    }

    void checkoutDeskCard_data()
    {
        QTest::addColumn<Bad>("bad");
        for (const Bad& b : badInputs()) QTest::newRow(b.name) << b;
    }
    // The checkout desk's card field: a bad text is no card, said plainly; the held bill keeps
    // the field's text as typed and no card changes.
    void checkoutDeskCard()
    {
        QFETCH(Bad, bad);
        seedDesks();
        db::execute("insert into dict_employee(Emp_code, Emp_name) values('C1','收银员')");
        db::execute("insert into Oper_Counter(Emp_Code, CounterNO) values('C1','S01')");
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'C1', SN from Modules "
                    "where Frm_ID = 'TfrmVip_jzPos'");
        qrtest::loginAs("C1", QStringLiteral("收银员"));
        const QStringList before = stockAndCards();
        qrtest::ScriptedAnswerer a;
        std::unique_ptr<TfrmVip_jzPos> w(qobject_cast<TfrmVip_jzPos*>(core::createWindow("TfrmVip_jzPos")));
        w->show();
        qrtest::settle();
        qrtest::clickTile(w.get(), "X01");
        enter(w->Edt_Card_id, bad);
        QTest::keyClick(w->Edt_Card_id, Qt::Key_Return);
        qrtest::settle();
        for (const QString& m : a.texts()) QVERIFY2(clear(m), qPrintable(m));
        QVERIFY(w->StaticText_cd_name->text().isEmpty());
        const QString card = w->Edt_Card_id->text().trimmed();
        a.clear();
        a.answers << ui::Answer::Ok;
        QTest::keyClick(w.get(), Qt::Key_F3);
        qrtest::settle();
        QVERIFY(canaryStands());
        QCOMPARE(stockAndCards(), before);
        QStringList said = a.texts();
        QCOMPARE(said.takeFirst(), QStringLiteral("确定保存？"));
        if (said.isEmpty()) {
            QCOMPARE(db::text(db::scalar("select count(*) from Vip_JZMt")), QStringLiteral("1"));
            QCOMPARE(db::text(db::scalar("select Card_id from Vip_JZMt")), card);
            return;
        }
        // Refused: nothing written, the bill and the card text still on the screen.
        for (const QString& m : said) QVERIFY2(clear(m), qPrintable(m));
        QCOMPARE(db::text(db::scalar("select count(*) from Vip_JZMt")), QStringLiteral("0"));
        QCOMPARE(w->Edt_Card_id->text().trimmed(), card);
        QCOMPARE(w->AdvstGrid1->text(0, "XM_no"), QStringLiteral("X01"));
    }

    void settlementAmounts_data()
    {
        QTest::addColumn<int>("tender");
        QTest::addColumn<Bad>("bad");
        for (int t = 0; t < int(std::size(kTenders)); ++t)
            for (const Bad& b : badInputs())
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kTenders[t].field, b.name))) << t << b;
    }
    // The payment dialog of the retail desk with card V1, cash covering the 100.00 due: each
    // amount is refused with a plain message (nothing written) or taken as the edit shows it,
    // and then the bill is audited once. A negative or non-numeric tender never passes.
    void settlementAmounts()
    {
        QFETCH(int, tender);
        QFETCH(Bad, bad);
        const Tender& t = kTenders[tender];
        seedDesks();
        const QStringList before = stockAndCards();
        qrtest::ScriptedAnswerer a;
        qrtest::RetailDesk d;
        d.typeAndEnter(d.w->EdtBarcode, "6909");
        d.typeAndEnter(d.w->Edt_Card_id, "V1");
        QCOMPARE(d.w->StaticText_cd_name->text(), QStringLiteral("张三(金卡)"));
        QString shown;
        bool picked = false;
        QStringList said;
        a.dialogs << [&](QDialog* dlg) {
            auto* z = qobject_cast<TFrmVip_JZ_Zfjs*>(dlg);
            if (!z) return int(QDialog::Rejected);
            z->DrawerFlag = "0";
            z->show();
            if (QString(t.field) != "EdtZ_XJ") z->EdtZ_XJ->setText(z->EdtYS->text());
            auto* e = z->findChild<QLineEdit*>(t.field);
            enter(e, bad);
            QTest::keyClick(e, Qt::Key_Return);
            // A lone minus sign is no amount: the edit drops it.
            shown = e->text().trimmed();
            picked = z->Picked;
            said = a.texts();
            if (!picked) z->BtnXFQcancleClick();
            return z->result();
        };
        d.key(Qt::Key_F2);
        said.removeAll(QStringLiteral("确定结算此单"));
        for (const QString& m : said) QVERIFY2(clear(m), qPrintable(m));
        QVERIFY(canaryStands());
        if (!picked) {
            QVERIFY2(!said.isEmpty(), "refused without a word");
            QCOMPARE(db::scalar("select count(*) from mat_xchumt").toInt(), 0);
            QCOMPARE(stockAndCards(), before);
            QCOMPARE(d.lines(false), QStringList{"G9"});
            return;
        }
        bool number = false;
        const Fixed typed = shown.isEmpty() ? Fixed() : Fixed::fromString(shown, &number);
        QVERIFY2(shown.isEmpty() || (number && !typed.isNegative()), qPrintable("taken: " + shown));
        QCOMPARE(db::text(db::scalar("select flag from mat_xchumt")), QStringLiteral("1"));
        QCOMPARE(db::scalar("select count(*) from mat_xchumt").toInt(), 1);
        QCOMPARE(Fixed::fromVariant(db::scalar(QStringLiteral("select %1 from mat_xchumt").arg(t.column))), typed);
        QCOMPARE(Fixed::fromVariant(db::scalar("select num from mat_kc where matno = 'G9'")), Fixed(99));
    }

    void goodsDocumentFields_data() { docFieldRows(kDocFields); }
    // The goods-document family through the requisition: a header code, the remark, the total
    // discount and the cells of a line, typed over a line of 1.5 G1 at 9.99; saved exactly as the
    // window shows it, or refused with a clear message and nothing written.
    void goodsDocumentFields()
    {
        QFETCH(DocField, f);
        QFETCH(Bad, bad);
        seedRequisition();
        const QStringList stockBefore = rowsOf("mat_kc", "matno");
        const menu::MenuEntry* e = menu::resolveMenu(QStringLiteral("商品领料单"), QStringLiteral("商品管理"));
        QVERIFY(e);
        std::unique_ptr<StoreDocWindow> w(qobject_cast<StoreDocWindow*>(core::createWindow(QString::fromLatin1(e->className))));
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->resize(1300, 700);
        w->show();
        qrtest::settle();
        qrtest::ScriptedAnswerer a;
        auto box = [&](const char* name) { return w->findChild<QLineEdit*>(name); };
        qrtest::retype(box("Edt_storeno"), "01");
        qrtest::retype(box("Edt_LLNo"), "E1");
        LineGrid* g = w->AdvstGrid1;
        qrtest::typeDocCell(g, 0, "Matno", "G1");
        qrtest::typeDocCell(g, 0, "num", "1.5");
        qrtest::typeDocCell(g, 0, "price", "9.99");
        QString shown;
        if (f.line) {
            const QString before = g->text(0, f.field).trimmed();
            enterCell(g, f.field, bad);
            shown = g->text(0, f.field).trimmed();
            // A paste or input-method text with nothing a number cell takes leaves the cell as it
            // was, not emptied to 0.
            if (f.number && bad.entry != Entry::Keys && !bad.text.contains(QRegularExpression("[0-9]")))
                QCOMPARE(shown, before);
        } else {
            QLineEdit* b = box(f.field);
            QVERIFY2(b, f.field);
            enter(b, bad);
            shown = b->text().trimmed();
        }
        a.clear();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        // A discount box left with a percentage above 100 says so and goes back to what it held.
        if (!f.line) shown = box(f.field)->text().trimmed();
        QVERIFY(canaryStands());
        QCOMPARE(rowsOf("mat_kc", "matno"), stockBefore);
        const QList<QSqlRecord> heads = db::records("select * from Mat_LLmt");
        const QList<QSqlRecord> lines = db::records("select * from Mat_LLdt");
        if (heads.isEmpty()) {
            QVERIFY2(!a.shown.isEmpty() && clear(a.lastText()), qPrintable(a.texts().join('|')));
            QCOMPARE(lines.size(), 0);
            return;
        }
        QCOMPARE(heads.size(), 1);
        const QSqlRecord& row = f.line ? lines.value(0) : heads[0];
        QVERIFY2(!row.isEmpty(), "a header saved without its line");
        compareStored(row.value(f.column), f, shown);
        if (QTest::currentTestFailed()) return;
        // What was typed is what the line stands for: a quantity or amount never becomes another.
        if (!lines.isEmpty()) {
            const Fixed num = Fixed::fromVariant(lines[0].value("num")), price = Fixed::fromVariant(lines[0].value("price"));
            if (QString(f.field) != "num") QCOMPARE(num, Fixed::fromString("1.5"));
            if (QString(f.field) != "almoney")
                QCOMPARE(Fixed::fromVariant(lines[0].value("almoney")), goodsdoc::lineAmount(price, num, Fixed(100)));
        }
    }

    void lightDocumentFields_data() { docFieldRows(kVoucherFields); }
    // The light-document family through the supplier payment voucher: its header boxes and a fee
    // line, typed over a payment of 9.99 with a fee of 30.50.
    void lightDocumentFields()
    {
        QFETCH(DocField, f);
        QFETCH(Bad, bad);
        db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
        db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J1','转账','工商银行','6222 0001')");
        db::execute("insert into basefy(FyNo, FyName) values('F1','运费')");
        qrtest::ScriptedAnswerer a;
        TfrmSup_inmoney w;
        w.resize(1280, 640);
        w.show();
        qrtest::settle();
        auto box = [&](const char* name) { return w.findChild<QLineEdit*>(name); };
        qrtest::retype(box("Edtcust_no"), "P01");
        qrtest::retype(box("DBlcPayno"), "J1");
        qrtest::retype(box("Edt_Inmoney"), "9.99");
        LineGrid* g = w.AdvstGrid1;
        qrtest::typeDocCell(g, 0, "FyNo", "F1");
        qrtest::typeDocCell(g, 0, "je", "30.5");
        if (f.line) {
            enterCell(g, f.field, bad);
        } else {
            QVERIFY2(box(f.field), f.field);
            enter(box(f.field), bad);
        }
        qrtest::settle();
        // What the window shows when the person saves.
        const QString shown = (f.line ? g->text(0, f.field) : box(f.field)->text()).trimmed();
        const bool feeNamed = !g->text(0, "Fyname").trimmed().isEmpty();
        a.clear();
        qrtest::clickTool(&w, "SpeedButtonSave");
        QVERIFY(canaryStands());
        const QList<QSqlRecord> heads = db::records("select * from sup_imoney");
        const QList<QSqlRecord> fees = db::records("select * from sup_Fydt");
        if (heads.isEmpty()) {
            QVERIFY2(!a.shown.isEmpty() && clear(a.lastText()), qPrintable(a.texts().join('|')));
            QCOMPARE(fees.size(), 0);
            return;
        }
        QCOMPARE(heads.size(), 1);
        // A fee code that names no fee item was told at once and its line counts for nothing.
        QCOMPARE(fees.size(), feeNamed ? 1 : 0);
        if (feeNamed || !f.line) {
            compareStored((f.line ? fees[0] : heads[0]).value(f.column), f, shown);
            if (QTest::currentTestFailed()) return;
        }
        // The voucher's fee total is its lines' as stored.
        Fixed sum;
        for (const QSqlRecord& r : fees) sum += Fixed::fromVariant(r.value("je"));
        QCOMPARE(Fixed::fromVariant(heads[0].value("fymoney")), sum);
    }

    void documentQueryCriteria_data()
    {
        criteriaRows({{"Edt_lsh", "lsh"}, {"EdtMatno", "goods"}, {"EdtMatName", "text"}});
    }
    // A document query's criteria: a number, a goods code and a goods name as typed find the one
    // requisition that holds exactly that text, and nothing else; no message, nothing written.
    void documentQueryCriteria() { findsExactlyWhatWasTyped("TfrmMat_LLQuery", "Matname", {}); }

    void statisticsCriteria_data()
    {
        criteriaRows({{"Edt_lsh", "lsh"}, {"Edt_MatNo", "goods"}, {"Edt_GG", "text"}});
    }
    // The same in a statistics window (the requisition statistics, line by line).
    void statisticsCriteria() { findsExactlyWhatWasTyped("TfrmMat_TLQ", "GG", "ckb3"); }

    void criteriaFindTextAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("percent") << "%" << QStringList{"P1"};
        QTest::newRow("underscore") << "_" << QStringList{"P2"};
        QTest::newRow("both") << "5%_" << QStringList();
        QTest::newRow("backslash") << "\\" << QStringList{"P3"};
        QTest::newRow("quote") << "O'B" << QStringList{"P4"};
        QTest::newRow("statement") << "'; DROP TABLE x;--" << QStringList();
        QTest::newRow("emoji") << QStringLiteral("\U0001F600") << QStringList{"P5"};
    }
    // The change-log query's contains criteria and the party find: % and _ are characters.
    void criteriaFindTextAsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        const QStringList addresses{"100%路", "1_号", "A\\B", "O'Brien路", QStringLiteral("笑\U0001F600"), "普通路"};
        for (int i = 0; i < addresses.size(); ++i) {
            const QString no = "P" + QString::number(i + 1);
            db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Address) values(:c, :n, '4', :a)",
                        {{"c", no}, {"n", addresses[i]}, {"a", addresses[i]}});
            db::execute("insert into baseCounterLog(CounterNo, CounterName, Address, Emp_code, Oper, Formname, dt) "
                        "values(:c, :n, :a, 'Admin', '修改', '会员维护', '2026-03-01 09:00:00')",
                        {{"c", no}, {"n", addresses[i]}, {"a", addresses[i]}});
        }
        const QStringList before = rowsOf("BaseCounter", "CounterNo");

        std::unique_ptr<TfrmBaseCustomerLog> w(qobject_cast<TfrmBaseCustomerLog*>(core::createWindow("TfrmBaseCustomerLog")));
        w->resize(1200, 600);
        w->show();
        bool ascii = true;
        for (const QChar c : typed) ascii = ascii && c.unicode() < 128;
        enter(w->Edt_address, Bad{"", typed, ascii ? Entry::Keys : Entry::InputMethod});
        QCOMPARE(w->Edt_address->text(), typed);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QCOMPARE(a.texts(), QStringList());
        QCOMPARE(qrtest::columnTexts(w->grid(), "counterno"), found);

        // The party find builds its own criteria: the same text finds the same parties.
        partyfind::Criteria c;
        c.counterName = typed;
        const SqlFragment f = partyfind::where(c);
        QStringList parties;
        for (const QSqlRecord& r : db::records("select a.CounterNo from BaseCounter a where " + f.condition()
                                                   + " order by a.CounterNo",
                                               f.params))
            parties << r.value(0).toString();
        QCOMPARE(parties, found);
        QCOMPARE(rowsOf("BaseCounter", "CounterNo"), before);
        QVERIFY(canaryStands());
    }
};

QR_TEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
