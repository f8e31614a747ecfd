#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "families/codetable/CodeTableForm.h"
#include "families/find/PartyFind.h"
#include "families/query/QueryCriteria.h"
#include "families/record/PartyRecordForm.h"
#include "families/tree/CategoryTreeForm.h"
#include "parties/UfrmBaseCustomerLog.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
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

} // namespace

Q_DECLARE_METATYPE(Bad)

class TestBadInput : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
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
        enter(code, inCode ? bad : Bad{"", "B01", Entry::Keys});
        enter(name, inCode ? Bad{"", "新名称", Entry::InputMethod} : bad);
        const QString codeShown = code->text().trimmed(), nameShown = name->text().trimmed();

        qrtest::ScriptedAnswerer a;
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
            // Nothing typed is lost: the box still holds it.
            QCOMPARE(box->text().trimmed(), shown);
        }
        QStringList after = rowsOf("BaseCounter", "CounterNo");
        after.removeIf([&](const QString& r) { return !before.contains(r) && added.size() == 1; });
        QCOMPARE(after, before);
    }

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
