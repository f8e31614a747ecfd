#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "families/find/PartyFindForm.h"
#include "parties/UFrmBcounter_Find.h"
#include "parties/UFrmBcustomer_Fk_Find.h"
#include "parties/UFrmBweekQ.h"
#include "families/chooser/TreeChooser.h"
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <functional>
#include <memory>

// The party find dialogs: the criteria a person fills in become one condition with every value
// bound, and that condition picks the right parties out of the party view.
namespace {

using Fill = std::function<void(TPartyFindDialog*)>;

struct Outcome {
    int result = -1;
    quint8 picked = 9;
    SqlFragment where;
    QStringList found;      // the codes of that kind the condition selects, by code
};

void addParty(const QString& no, const QString& name, const QString& stype, const db::Params& more = {})
{
    QStringList cols{"CounterNo", "CounterName", "Stype"}, marks{":c", ":n", ":s"};
    db::Params p{{"c", no}, {"n", name}, {"s", stype}};
    for (auto it = more.cbegin(); it != more.cend(); ++it) {
        cols << it.key();
        marks << ":" + it.key();
        p.insert(it.key(), it.value());
    }
    db::execute("insert into BaseCounter(" + cols.join(',') + ") values(" + marks.join(',') + ")", p);
}

void addDays(const QString& no, const QList<int>& onDays)
{
    for (int d = 1; d <= 7; ++d)
        db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values(:c, :d, :i)",
                    {{"c", no}, {"d", d}, {"i", onDays.contains(d) ? 1 : 0}});
}

// Two areas, a type, a level, a set-meal template, three members and two settlement customers.
void fixture()
{
    db::execute("insert into basequyu(CodeNo, CodeName) values('01', '城东'), ('02', '城西')");
    db::execute("insert into basecounterlb(lb, lbname) values('L1', '家庭')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
    db::execute("insert into BaseSetMealMb(mbno, mbname, matno) values('M1', '早餐', 'X1')");
    addParty("0000001", "O'Brien 店", "4",
             {{"Tel", "123"}, {"code", "OB"}, {"Quyu", "01"}, {"Lb", "L1"}, {"D_Level", "V1"},
              {"Address", "北京路1号"}, {"Remark", "老客户"}, {"setMealno", "M1"}});
    addParty("0000002", "张三", "4",
             {{"Tel", "456"}, {"Quyu", "02"}, {"Address", "上海北京路"}, {"Remark", "x老客户y"}, {"Static", "1"}});
    addParty("0000003", "O'Brien 二", "4", {{"Quyu", "02"}, {"Tel", "1234"}, {"Address", "北京"}});
    addParty("00001", "O'Brien 结算", "5", {{"Quyu", "01"}, {"code", "FK"}, {"mark", 1}});
    addParty("00002", "李四", "5", {{"Quyu", "02"}, {"code", "FK"}, {"Static", "1"}});
    addDays("0000001", {2, 4});
    addDays("0000002", {3});
}

QStringList partiesFound(const QString& stype, const SqlFragment& where)
{
    db::Params p = where.params;
    p.insert("kind", stype);
    QStringList out;
    for (const QSqlRecord& r : db::records("select a.CounterNo from v_baseCounter a where a.Stype = :kind"
                                           + where.andClause() + " order by a.CounterNo",
                                           p))
        out << db::text(r.value(0));
    return out;
}

// Opens the dialog as its window does, lets the person fill it, and ends with the named button
// (or Esc).
Outcome run(const QString& className, const Fill& fill, const QString& end = "BitBtn1")
{
    std::unique_ptr<QWidget> w(core::createWindow(className));
    auto* d = qobject_cast<TPartyFindDialog*>(w.get());
    if (!d) return {};
    qrtest::ScriptedAnswerer a;
    a.dialogs << [&](QDialog* shown) {
        shown->show();
        if (fill) fill(d);
        if (end == QLatin1String("Esc")) QTest::keyClick(d, Qt::Key_Escape);
        else QTest::mouseClick(d->findChild<QPushButton*>(end), Qt::LeftButton);
        return shown->result();
    };
    Outcome o;
    o.result = ui::execDialog(d);
    o.picked = d->Picked;
    o.where = d->FindWhere;
    o.found = partiesFound(className == QLatin1String("TFrmBcounter_Find") ? "4" : "5", o.where);
    return o;
}

// Types as keys; characters beyond Latin-1 arrive as key events that carry only their text.
void type(QLineEdit* e, const QString& text)
{
    e->setFocus();
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) QTest::keyClicks(e, QString(ch));
        else {
            QTest::sendKeyEvent(QTest::Press, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, e, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
    }
}

}

class TestPartyFind : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        fixture();
    }

    void layout()
    {
        TFrmBcounter_Find m;
        QCOMPARE(m.windowTitle(), QString("客户查找"));
        QCOMPARE(m.PanelTitle->text(), QString("客户查找"));
        QCOMPARE(m.cbbStatic->count(), 3);
        QCOMPARE(m.cbbStatic->itemText(2), QString("停用"));
        QCOMPARE(m.DBLKCB_Dlev->count(), 2);        // empty and V1
        QVERIFY(!m.Edt_psDate->isHidden() && m.Edt_psDay->isHidden() && !m.PanelMore);
        QVERIFY(m.Edt_qyname->isReadOnly() && m.Edt_psDate->isReadOnly());

        TFrmBcustomer_Fk_Find f;
        QCOMPARE(f.windowTitle(), QString("结算客户查找"));
        QVERIFY(f.PanelMore && f.PanelMore->isHidden());
        QVERIFY(f.PanelMore->isAncestorOf(f.Edt_SetMealNo) && f.PanelMore->isAncestorOf(f.Cmbb_DayXM));
    }

    // A screenshot for a look by eye: set QR_SHOTS to a folder.
    void screenshot()
    {
        const QString dir = qEnvironmentVariable("QR_SHOTS");
        if (dir.isEmpty()) QSKIP("QR_SHOTS not set");
        TFrmBcounter_Find m;
        m.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m));
        type(m.Edt_name, "O'Brien");
        type(m.Edt_quyu, "01");
        m.DBLKCB_Dlev->setCurrentIndex(1);
        m.cbbStatic->setCurrentIndex(1);
        type(m.Edt_SetMealNo, "M1");
        m.Edt_psDate->setText("星期一,星期三");
        QVERIFY(m.grab().save(dir + "/TFrmBcounter_Find.png"));
    }

    // Typing a code shows its name; an unknown code empties the name box.
    void namesFollowCodes()
    {
        TFrmBcounter_Find m;
        type(m.Edt_quyu, "02");
        QCOMPARE(m.Edt_qyname->text(), QString("城西"));
        type(m.Edt_LB, "L1");
        QCOMPARE(m.Edt_lbna->text(), QString("家庭"));
        m.DBLKCB_Dlev->setCurrentIndex(1);
        QCOMPARE(m.Edt_dlevna->text(), QString("金卡"));
        type(m.Edt_SetMealNo, "M1");
        QCOMPARE(m.Edt_SetMealName->text(), QString("早餐"));
        type(m.Edt_quyu, "9");
        QCOMPARE(m.Edt_qyname->text(), QString());
    }

    void criteria_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<Fill>("fill");
        QTest::addColumn<QStringList>("typed");     // none of these may stand in the SQL text
        QTest::addColumn<int>("bound");             // values bound
        QTest::addColumn<QStringList>("found");
        auto t = [](QLineEdit* TPartyFindDialog::*box, QString text) {
            return [box, text](TPartyFindDialog* d) { type(d->*box, text); };
        };
        auto both = [](Fill a, Fill b) { return Fill([a, b](TPartyFindDialog* d) { a(d); b(d); }); };
        const QString m = "TFrmBcounter_Find", f = "TFrmBcustomer_Fk_Find";
        using D = TPartyFindDialog;
        QTest::newRow("quote in a name") << m << Fill(t(&D::Edt_name, "O'Brien")) << QStringList{"O'Brien"} << 1
                                         << QStringList{"0000001", "0000003"};
        QTest::newRow("name and area") << m << both(t(&D::Edt_name, "O'Brien"), t(&D::Edt_quyu, "02"))
                                       << QStringList{"O'Brien"} << 2 << QStringList{"0000003"};
        QTest::newRow("phone exact, type, level")
            << m << both(both(t(&D::Edt_tel, "123"), t(&D::Edt_LB, "L1")), [](D* d) { d->DBLKCB_Dlev->setCurrentIndex(1); })
            << QStringList{"123", "L1", "V1"} << 3 << QStringList{"0000001"};
        QTest::newRow("phone is not a part") << m << Fill(t(&D::Edt_tel, "12")) << QStringList{"12"} << 1 << QStringList{};
        QTest::newRow("code part") << m << Fill(t(&D::Edt_no, "0002")) << QStringList{"0002"} << 1 << QStringList{"0000002"};
        QTest::newRow("address from its start") << m << Fill(t(&D::Edt_address, "北京")) << QStringList{"北京"} << 1
                                                << QStringList{"0000001", "0000003"};
        QTest::newRow("remark anywhere") << m << Fill(t(&D::Edt_Remark, "老客户")) << QStringList{"老客户"} << 1
                                         << QStringList{"0000001", "0000002"};
        QTest::newRow("mnemonic, any case") << m << Fill(t(&D::Edt_code, "ob")) << QStringList{"ob"} << 1
                                            << QStringList{"0000001"};
        QTest::newRow("stopped") << m << Fill([](D* d) { d->cbbStatic->setCurrentIndex(2); }) << QStringList{} << 1
                                 << QStringList{"0000002"};
        QTest::newRow("in use") << m << Fill([](D* d) { d->cbbStatic->setCurrentIndex(1); }) << QStringList{} << 1
                                << QStringList{"0000001", "0000003"};
        QTest::newRow("set meal with a name") << m << Fill(t(&D::Edt_SetMealNo, "M1")) << QStringList{"M1"} << 1
                                              << QStringList{"0000001"};
        QTest::newRow("set meal without a name adds nothing")
            << m << Fill(t(&D::Edt_SetMealNo, "M9")) << QStringList{} << 0
            << QStringList{"0000001", "0000002", "0000003"};
        QTest::newRow("nothing filled") << m << Fill() << QStringList{} << 0
                                        << QStringList{"0000001", "0000002", "0000003"};
        QTest::newRow("settlement: quote in a name") << f << Fill(t(&D::Edt_name, "O'Brien")) << QStringList{"O'Brien"}
                                                     << 1 << QStringList{"00001"};
        QTest::newRow("settlement: stopped") << f << Fill([](D* d) { d->cbbStatic->setCurrentIndex(2); })
                                             << QStringList{} << 1 << QStringList{"00002"};
        QTest::newRow("settlement: mnemonic and area") << f << both(t(&D::Edt_code, "FK"), t(&D::Edt_quyu, "02"))
                                                       << QStringList{"FK", "02"} << 2 << QStringList{"00002"};
        QTest::newRow("settlement: nothing filled") << f << Fill() << QStringList{} << 0
                                                    << QStringList{"00001", "00002"};
    }
    void criteria()
    {
        QFETCH(QString, dialog);
        QFETCH(Fill, fill);
        QFETCH(QStringList, typed);
        QFETCH(int, bound);
        QFETCH(QStringList, found);
        const Outcome o = run(dialog, fill);
        QCOMPARE(o.result, int(QDialog::Accepted));
        QCOMPARE(o.picked, quint8(1));
        for (const QString& v : typed) QVERIFY2(!o.where.sql.contains(v, Qt::CaseInsensitive), qPrintable(o.where.sql));
        QCOMPARE(int(o.where.params.size()), bound);
        QCOMPARE(o.where.isEmpty(), bound == 0);
        QCOMPARE(o.found, found);
    }

    // A double-click on the area or type box opens its chooser; the node picked there fills the box.
    void codeFromChooser_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("nameBox");
        QTest::addColumn<QString>("name");
        QTest::newRow("area") << "Edt_quyu" << "02" << "Edt_qyname" << "城西";
        QTest::newRow("type") << "Edt_LB" << "L1" << "Edt_lbna" << "家庭";
    }
    void codeFromChooser()
    {
        QFETCH(QString, box);
        QFETCH(QString, code);
        QFETCH(QString, nameBox);
        QFETCH(QString, name);
        TFrmBcounter_Find m;
        m.show();
        qrtest::ScriptedAnswerer a;
        a.dialogs << [&](QDialog* q) {
            auto* t = qobject_cast<TTreeChooser*>(q);
            if (!t) return int(QDialog::Rejected);
            q->show();
            QTreeWidgetItem* n = qrtest::nodeOf(t->TreeView1, code);
            if (!n) return int(QDialog::Rejected);
            t->TreeView1DblClick(n);
            return q->result();
        };
        auto* edit = m.findChild<QLineEdit*>(box);
        QVERIFY(edit);
        QTest::mouseDClick(edit, Qt::LeftButton);
        QCOMPARE(a.dialogs.size(), 0);
        QCOMPARE(edit->text(), code);
        QCOMPARE(m.findChild<QLineEdit*>(nameBox)->text(), name);
    }

    // Monday and Wednesday from the weekday chooser: days 2 and 4; Backspace empties both boxes.
    void deliveryDays()
    {
        const Outcome o = run("TFrmBcounter_Find", [](TPartyFindDialog* d) {
            qrtest::ScriptedAnswerer week;
            week.dialogs << [](QDialog* q) {
                auto* w = qobject_cast<TFrmBweekQ*>(q);
                q->show();
                for (int r : {1, 3}) qrtest::doubleClick(w->StringGrid2, w->StringGrid2->model()->index(r, 1));
                QTest::mouseClick(q->findChild<QPushButton*>("BitBtn1"), Qt::LeftButton);
                return q->result();
            };
            QTest::mouseDClick(d->Edt_psDate, Qt::LeftButton);
            QCOMPARE(d->Edt_psDate->text(), QString("星期一,星期三"));
            QCOMPARE(d->Edt_psDay->text(), QString("2, 4"));
        });
        QCOMPARE(o.picked, quint8(1));
        QCOMPARE(o.found, QStringList{"0000001"});
        QCOMPARE(int(o.where.params.size()), 2);

        TFrmBcounter_Find m;
        m.Edt_psDate->setText("星期一");
        m.Edt_psDay->setText("2");
        m.Edt_psDate->setFocus();
        QTest::keyClick(m.Edt_psDate, Qt::Key_Backspace);
        QVERIFY(m.Edt_psDate->text().isEmpty() && m.Edt_psDay->text().isEmpty());
    }

    // "退出", Esc and the frame leave no condition and Picked 0.
    void cancel_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("end");
        QTest::newRow("member 退出") << "TFrmBcounter_Find" << "BitBtn3";
        QTest::newRow("member Esc") << "TFrmBcounter_Find" << "Esc";
        QTest::newRow("settlement 退出") << "TFrmBcustomer_Fk_Find" << "BitBtn3";
    }
    void cancel()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, end);
        const Outcome o = run(dialog, [](TPartyFindDialog* d) { type(d->Edt_name, "O'Brien"); }, end);
        QCOMPARE(o.result, int(QDialog::Rejected));
        QCOMPARE(o.picked, quint8(0));
        QVERIFY(o.where.isEmpty());
    }

    // "清空" empties the criteria; the settlement dialog keeps 助记码, so its clause stays.
    void clear_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("member") << "TFrmBcounter_Find" << QStringList{"0000001", "0000002", "0000003"};
        QTest::newRow("settlement keeps 助记码") << "TFrmBcustomer_Fk_Find" << QStringList{"00001", "00002"};
    }
    void clear()
    {
        QFETCH(QString, dialog);
        QFETCH(QStringList, found);
        const bool keeps = dialog != QLatin1String("TFrmBcounter_Find");
        const Outcome o = run(dialog, [&](TPartyFindDialog* d) {
            type(d->Edt_name, "李");
            type(d->Edt_quyu, "01");
            type(d->Edt_code, keeps ? "FK" : "OB");
            d->cbbStatic->setCurrentIndex(2);
            d->DBLKCB_Dlev->setCurrentIndex(1);
            QTest::mouseClick(d->BitBtn2, Qt::LeftButton);
            QVERIFY(d->Edt_name->text().isEmpty() && d->Edt_quyu->text().isEmpty() && d->Edt_qyname->text().isEmpty());
            QVERIFY(d->Edt_dlevna->text().isEmpty() && d->cbbStatic->currentIndex() == 0);
            QCOMPARE(d->Edt_code->text().isEmpty(), !keeps);
        });
        QCOMPARE(int(o.where.params.size()), keeps ? 1 : 0);
        QCOMPARE(o.found, found);
    }

    // The settlement dialog's hidden criteria: filled in by code, they add their clauses.
    void hiddenCriteria()
    {
        db::execute("update BaseCounter set Cldate = '2020-05-01', Manager = 'Tom', qd_no = 'S1' where CounterNo = '00001'");
        const Outcome o = run("TFrmBcustomer_Fk_Find", [](TPartyFindDialog* d) {
            d->Cmbb_DayXM->setCurrentIndex(2);
            d->DTP_begin->setDate(QDate(2020, 1, 1));
            d->DTP_end->setDate(QDate(2020, 12, 31));
            d->Edt_manager->setText("Tom");
            d->Edt_Qdno->setText("S1");
        });
        QCOMPARE(o.found, QStringList{"00001"});
        QCOMPARE(int(o.where.params.size()), 5);
    }
};

QR_TEST_MAIN(TestPartyFind)
#include "tst_partyfind.moc"
