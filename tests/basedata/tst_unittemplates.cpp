#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/UfrmBPartQ.h"
#include "basedata/UfrmBUnitMbQ.h"
#include "basedata/UfrmBaseUnitMb.h"
#include "basedata/UnitTemplates.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

namespace ut = basedata::unittemplates;

// Unit-group templates: the window saves, refuses and deletes as the operator sees it; the
// checks of a save in their order; the template chooser.
namespace {

struct Window : qrtest::TemplateWindow<TfrmBaseUnitMb> {
    Window() : TemplateWindow("TfrmBaseUnitMb", 1000) {}
    static void type(QLineEdit* e, const QString& text) { qrtest::retype(e, text); }

    void doubleClickCell(int line, const QString& field) const
    {
        if (QLineEdit* open = qrtest::gridEditor(grid())) QTest::keyClick(open, Qt::Key_Escape);
        qrtest::doubleClick(grid(), grid()->model()->index(line, grid()->columnOf(field)));
        qrtest::settle();
    }
    // A new template whose first line is the base unit, the cursor on the second line.
    void addWithBaseUnit(const QString& unit) const
    {
        click("SpeedButtonAdd");
        enterLine(0, unit, "1", true);
        QTest::keyClick(grid(), Qt::Key_Return);
    }
    // A line: unit, rate and, when base, the mark set by a double click.
    void enterLine(int line, const QString& unit, const QString& rate, bool base = false) const
    {
        typeCell(line, "unit", unit);
        typeCell(line, "hsl", rate);
        if (base) doubleClickCell(line, "isBase");
    }
};

void seedTemplate(const QString& code, const QString& name, const QList<std::tuple<QString, QString, QString>>& lines,
                  const QString& status = "0")
{
    for (const auto& [unit, hsl, base] : lines)
        db::execute("insert into BaseUnitMb(Mbno,Mbname,remark,status,unit,hsl,isBase) values(:c,:n,'',:s,:u,:h,:b)",
                    {{"c", code}, {"n", name}, {"s", status}, {"u", unit}, {"h", hsl}, {"b", base}});
}

// The rows of a template as "unit/rate/base" in their order.
QStringList rows(const QString& code)
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select unit,hsl,isBase from BaseUnitMb where Mbno=:c order by ord", {{"c", code}}))
        out << db::text(r.value(0)) + "/" + Fixed::fromVariant(r.value(1)).format("0.####") + "/" + db::text(r.value(2));
    return out;
}

ut::Line line(const QString& unit, const QString& hsl, bool base = false, const QVariant& ord = {})
{
    return {.ord = ord, .unit = unit, .hsl = Fixed::fromString(hsl), .base = base};
}

}

Q_DECLARE_METATYPE(QList<ut::Line>)

class TestUnitTemplates : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into BaseUnit(codeno,codename,status) values('001','个','0'),('002','箱','0'),"
                    "('003','kg','0'),('004','停用件','1')");
    }

    // The checks of a save in their order: each case fails only the check it names.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<ut::Line>>("lines");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        QTest::addColumn<int>("atLine");
        QTest::addColumn<QString>("lineField");
        const QList<ut::Line> good{line("个", "1", true), line("箱", "12")};
        QTest::newRow("no code") << " " << "x" << good << "编码不能为空,请输入编码" << int(ut::Code) << -1 << "";
        QTest::newRow("no name") << "009" << " " << good << "名称不能为空,请输入名称" << int(ut::Name) << -1 << "";
        QTest::newRow("same unit, any case, later line named")
            << "009" << "x" << QList<ut::Line>({line("kg", "0", true), line("个", "2"), line(" KG ", "1")})
            << "第1行与3行单位重复,请重新输入!" << int(ut::Grid) << 2 << "unit";
        QTest::newRow("zero rate") << "009" << "x" << QList<ut::Line>({line("个", "1", true), line("箱", "")})
                                   << "换算率不能为0!" << int(ut::Grid) << 1 << "hsl";
        QTest::newRow("base rate not 1") << "009" << "x" << QList<ut::Line>({line("箱", "2", true)})
                                         << "基本单位的换算率固定为1!请重新输入" << int(ut::Grid) << 0 << "hsl";
        QTest::newRow("no unit") << "009" << "x" << QList<ut::Line>({line("", "1", true), line(" ", "")})
                                 << "单位不能都为空! 最好是2个及2个以上!" << int(ut::Grid) << -1 << "";
        QTest::newRow("no base") << "009" << "x" << QList<ut::Line>({line("箱", "12")}) << "基本单位不能为空! 一定要确定一个!"
                                 << int(ut::Grid) << -1 << "";
        QTest::newRow("code taken") << "001" << "x" << good << "编码不能为重复,请输入唯一编码" << int(ut::Code) << -1 << "";
        QTest::newRow("good; empty lines pass") << "009" << "x" << QList<ut::Line>({line("", ""), line("个", "1.0000", true)})
                                                << "" << -1 << -1 << "";
    }
    void saveChecks()
    {
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QList<ut::Line>, lines);
        QFETCH(QString, message);
        QFETCH(int, field);
        QFETCH(int, atLine);
        QFETCH(QString, lineField);
        seedTemplate("001", "已有", {{"个", "1", "1"}});
        ut::Header h{.Mbno = code, .Mbname = name};
        const auto r = ut::checkSave(core::EditState::Insert, h, lines);
        QCOMPARE(r ? r->refusal.message : QString(), message);
        if (!r) return;
        QCOMPARE(r->refusal.field, field);
        QCOMPARE(r->line, atLine);
        QCOMPARE(r->lineField, lineField);
        // An edit keeps its own code.
        if (message.startsWith("编码不能为重复")) QVERIFY(!ut::checkSave(core::EditState::Edit, h, lines));
    }

    void addProposesAndSaves_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("empty table") << QStringList() << "001";
        QTest::newRow("after 009") << QStringList{"001", "009"} << "010";
    }
    void addProposesAndSaves()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, proposed);
        for (const QString& c : existing) seedTemplate(c, "旧" + c, {{"个", "1", "1"}, {"箱", "6", "0"}});
        qrtest::ScriptedAnswerer a;
        Window win;
        QCOMPARE(win.w->windowTitle(), QString("单位组模板"));
        QVERIFY(win.w->findChild<QCheckBox*>("CheckBox1")->isChecked());
        QVERIFY(!win.w->CheckBox2->isVisible());
        win.click("SpeedButtonAdd");
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        QCOMPARE(win.w->Edit1->text(), proposed);
        QVERIFY(!win.list()->isEnabled());
        win.type(win.w->Edit2, "饮料组");
        win.type(win.w->Edit3, "O'Neil 的\"箱\"");
        win.enterLine(0, "个", "1", true);
        QTest::keyClick(win.grid(), Qt::Key_Return);   // past the last column: a new line
        QCOMPARE(win.grid()->lineCount(), 2);
        // A rate is never negative: a minus is refused aloud, not dropped after it was shown.
        win.enterLine(1, "箱", "-12.5");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
        a.clear();
        win.typeCell(1, "hsl", "12.5");
        QCOMPARE(win.grid()->text(1, "hsl"), QString("12.5"));
        QCOMPARE(win.grid()->footerText("hsl"), QString("2"));
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(rows(proposed), (QStringList{"个/1/1", "箱/12.5/0"}));
        QCOMPARE(db::scalar("select count(*) from BaseUnitMb where Mbno=:c and Mbname='饮料组' and remark=:r and status='0'",
                            {{"c", proposed}, {"r", QString("O'Neil 的\"箱\"")}})
                     .toInt(),
                 2);
        QCOMPARE(db::text(win.list()->value("mbno")), proposed);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A refused save shows its message, puts the cursor where the fault is, writes nothing
    // and stays in its state.
    void refusedSaveKeepsTheInput()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonAdd");
        win.type(win.w->Edit2, "组");
        win.enterLine(0, "个", "1", false);
        QTest::keyClick(win.grid(), Qt::Key_Return);
        win.enterLine(1, "箱", "2", true);
        win.click("SpeedButtonSave");
        QCOMPARE(a.texts(), QStringList{"基本单位的换算率固定为1!请重新输入"});
        QCOMPARE(a.shown.last().caption, QString("提示框"));
        QCOMPARE(win.grid()->currentLine(), 1);
        QCOMPARE(win.grid()->currentField(), QString("hsl"));
        QCOMPARE(win.w->EditMode, QString("goInsert"));
        QCOMPARE(db::scalar("select count(*) from BaseUnitMb").toInt(), 0);
        // The mark moves with a double click: one line carries it at a time.
        win.doubleClickCell(0, "isBase");
        QCOMPARE(win.grid()->text(0, "isBase"), QString("√"));
        QCOMPARE(win.grid()->text(1, "isBase"), QString());
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(rows("001"), (QStringList{"个/1/1", "箱/2/0"}));
    }

    // Editing writes the header into every row, updates changed lines, deletes a line whose
    // unit was emptied, and writes no log row.
    void editRewritesTheTemplate()
    {
        seedTemplate("001", "旧名", {{"个", "1", "1"}, {"箱", "10", "0"}, {"kg", "2", "0"}});
        qrtest::ScriptedAnswerer a;
        Window win;
        QCOMPARE(win.w->Edit1->text(), QString("001"));
        QCOMPARE(win.grid()->lineCount(), 3);
        QCOMPARE(win.grid()->text(0, "isBase"), QString("√"));
        QCOMPARE(win.grid()->text(1, "hsl"), QString("10"));
        win.click("SpeedButtonEdit");
        QCOMPARE(win.w->EditMode, QString("goEditor"));
        QVERIFY(win.w->Edit1->isReadOnly());
        win.type(win.w->Edit2, "新名");
        win.type(win.w->Edit3, "备注");
        win.typeCell(1, "hsl", "12");
        win.typeCell(2, "unit", "");
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(rows("001"), (QStringList{"个/1/1", "箱/12/0"}));
        QCOMPARE(db::scalar("select count(*) from BaseUnitMb where Mbname='新名' and remark='备注'").toInt(), 2);
        QCOMPARE(win.list()->rowCount(), 1);
        QCOMPARE(qrtest::allLogRows(), 0);
    }

    // A saved line removed with Delete goes only with the save; 取消 forgets the removal.
    void deletedLineGoesWithTheSave_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("save") << true;
        QTest::newRow("cancel") << false;
    }
    void deletedLineGoesWithTheSave()
    {
        QFETCH(bool, save);
        seedTemplate("001", "组", {{"个", "1", "1"}, {"箱", "10", "0"}});
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonEdit");
        win.grid()->setFocus();
        win.grid()->setCurrent(1, "unit");
        QTest::keyClick(win.grid(), Qt::Key_Delete);
        QCOMPARE(win.grid()->lineCount(), 1);
        QCOMPARE(rows("001").size(), 2);
        win.click(save ? "SpeedButtonSave" : "SpeedButtonCancel");
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
        QCOMPARE(rows("001"), save ? QStringList{"个/1/1"} : (QStringList{"个/1/1", "箱/10/0"}));
        QCOMPARE(win.grid()->lineCount(), save ? 1 : 2);
        QCOMPARE(a.texts(), save ? QStringList() : QStringList{"是否确认放弃保存数据"});
    }

    // A rate typed with more places than one reaches the row exactly; text the cell cannot take
    // is refused and the line keeps its rate.
    void typedRateReachesTheRow()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.addWithBaseUnit("kg");
        win.type(win.w->Edit2, "称重组");
        win.enterLine(1, "斤", "0.4999");
        for (const QString typed : {"123456789012345", "-"}) {
            a.clear();
            win.typeCell(1, "hsl", typed);
            // Beyond what any figure column keeps is said as too large.
            const QString why = typed == "-" ? QStringLiteral("不是有效的数字") : QStringLiteral("数值超出范围");
            QCOMPARE(a.texts(), QStringList{"\"" + typed + "\" " + why + ",请重新输入！"});
        }
        QCOMPARE(win.grid()->text(1, "hsl"), QString("0.4999"));
        a.clear();
        win.typeCell(1, "hsl", "-2");
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
        QCOMPARE(win.grid()->text(1, "hsl"), QString("0.4999"));
        a.clear();
        win.click("SpeedButtonSave");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(rows("001"), (QStringList{"kg/1/1", "斤/0.4999/0"}));
    }

    // A rate typed and left open in its cell while another window has the keyboard, then 保存
    // clicked in the template window: taken and saved, or refused with nothing saved, as when
    // the window is active.
    void rateOpenWhileTheWindowIsNotActive_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QStringList>("saved");
        QTest::newRow("a figure") << "0.4999" << "" << QStringList{"kg/1/1", "斤/0.4999/0"};
        QTest::newRow("full width") << QStringLiteral("０．５") << "" << QStringList{"kg/1/1", "斤/0.5/0"};
        QTest::newRow("no number") << "-" << "\"-\" 不是有效的数字,请重新输入！" << QStringList{};
        QTest::newRow("a scan") << "6901234567892" << "\"6901234567892\" 不是有效的数字" << QStringList{};
    }
    void rateOpenWhileTheWindowIsNotActive()
    {
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QStringList, saved);
        qrtest::ScriptedAnswerer a;
        Window win;
        win.w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(win.w.get()));
        win.addWithBaseUnit("kg");
        win.type(win.w->Edit2, "称重组");
        win.typeCell(1, "unit", QStringLiteral("斤"));
        const QString before = win.grid()->text(1, "hsl");
        QLineEdit* open = qrtest::typeOpen(win.grid(), 1, "hsl", typed);
        QVERIFY(open);
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(win.w->focusWidget(), open);
        a.clear();
        win.click("SpeedButtonSave");
        qrtest::settle();
        QCOMPARE(rows("001"), saved);
        if (said.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
            return;
        }
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith(said), qPrintable(a.texts()[0]));
        QCOMPARE(win.grid()->text(1, "hsl"), before);
        if (QLineEdit* still = qrtest::gridEditor(win.grid())) QCOMPARE(still->text(), before);
    }

    // A typed unit that another line holds is emptied and the cursor goes to that line.
    void typedUnitOnAnotherLineIsRefused()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.addWithBaseUnit("kg");
        win.typeCell(1, "unit", "KG ");
        QCOMPARE(a.texts(), QStringList{"该单位 已经输入数据,请输入下一条数据"});
        QCOMPARE(win.grid()->text(1, "unit"), QString());
        QCOMPARE(win.grid()->text(0, "unit"), QString("kg"));
        QCOMPARE(win.grid()->currentLine(), 0);
    }

    // A double click on a unit cell picks from the units in use, starting from the cell's text;
    // a unit of another line is refused with that line's number, the line's own is accepted.
    void pickUnit()
    {
        qrtest::ScriptedAnswerer a;
        Window win;
        win.addWithBaseUnit("kg");
        QStringList listed, titles;
        QString filter;
        auto pick = [&](const QString& name) {
            a.dialogs << [&, name](QDialog* d) {
                auto* q = qobject_cast<TfrmBPartQ*>(d);
                d->show();
                titles << d->windowTitle();
                filter = q->Edtname->text();
                q->Edtname->clear();
                listed.clear();
                for (int r = 0; r < q->grid()->rowCount(); ++r) listed << db::text(q->grid()->value(r, "codename"));
                q->grid()->locate("codename", name);
                QTest::mouseClick(d->findChild<QPushButton*>("BitBtn5"), Qt::LeftButton);
                return d->result();
            };
        };
        pick("箱");
        win.grid()->setCurrent(1, "unit");
        QTest::keyClick(win.grid(), Qt::Key_Return);   // Enter on an empty unit picks one, then moves on
        QCOMPARE(win.grid()->currentField(), QString("hsl"));
        QCOMPARE(titles, QStringList{"单位选择"});
        QCOMPARE(listed, (QStringList{"个", "箱", "kg"}));   // the stopped unit is not offered
        QCOMPARE(win.grid()->text(1, "unit"), QString("箱"));
        pick("kg");
        win.doubleClickCell(1, "unit");
        QCOMPARE(filter, QString("箱"));
        QCOMPARE(a.texts(), QStringList{"单位kg与第1行重复"});
        QCOMPARE(win.grid()->text(1, "unit"), QString("箱"));
        QCOMPARE(win.grid()->currentLine(), 0);
        a.clear();
        pick("kg");
        win.doubleClickCell(0, "unit");
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(win.grid()->text(0, "unit"), QString("kg"));
    }

    // Deleting asks, removes every row of the template with one log row, and leaves the panel
    // empty while the list stands on its first template.
    void deleteTemplate()
    {
        seedTemplate("001", "甲", {{"个", "1", "1"}});
        seedTemplate("002", "乙", {{"个", "1", "1"}, {"箱", "6", "0"}});
        qrtest::ScriptedAnswerer a;
        Window win;
        win.list()->setCurrentRow(1);
        QCOMPARE(win.w->Edit1->text(), QString("002"));
        a.answers << ui::Answer::No;
        win.click("SpeedButtonDelete");
        QCOMPARE(rows("002").size(), 2);
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"是否确认删除该数据", "是否确认删除该数据"}));
        QCOMPARE(rows("002"), QStringList());
        QCOMPARE(rows("001").size(), 1);
        QCOMPARE(qrtest::logRows("删除", "单位组模板", "002"), 1);
        QCOMPARE(qrtest::allLogRows(), 1);
        QCOMPARE(win.list()->currentRow(), 0);
        QVERIFY(win.w->Edit1->text().isEmpty());
        QVERIFY(win.grid()->lineIsEmpty(0));
        // With no template shown, 修改 and 删除 say so.
        a.clear();
        win.click("SpeedButtonEdit");
        win.click("SpeedButtonDelete");
        QCOMPARE(a.texts(), (QStringList{"没有选中相应的尺码组,不能修改尺码组信息", "没有选中相应的尺码组,不能删除尺码组信息"}));
        QCOMPARE(win.w->EditMode, QString("goBrowse"));
    }

    // A template removed at another desk while it is edited: the save is refused with the
    // database's reason, and the window keeps its state and input.
    void saveOfAGoneTemplateKeepsTheInput()
    {
        seedTemplate("001", "组", {{"个", "1", "1"}});
        qrtest::ScriptedAnswerer a;
        Window win;
        win.click("SpeedButtonEdit");
        win.type(win.w->Edit2, "新");
        db::execute("delete from BaseUnitMb");
        win.click("SpeedButtonSave");
        QCOMPARE(a.shown.size(), 1);
        QVERIFY2(a.lastText().startsWith(" 数据存贮错误!("), qPrintable(a.lastText()));
        QCOMPARE(win.w->EditMode, QString("goEditor"));
        QCOMPARE(win.w->Edit2->text(), QString("新"));
        QCOMPARE(db::scalar("select count(*) from BaseUnitMb").toInt(), 0);
    }

    // The chooser lists stopped templates until a filter is typed.
    void chooserHidesStoppedOnceFiltered()
    {
        seedTemplate("001", "饮料", {{"个", "1", "1"}, {"箱", "6", "0"}});
        seedTemplate("002", "停用组", {{"个", "1", "1"}}, "1");
        seedTemplate("010", "饮料箱", {{"个", "1", "1"}});
        TfrmBUnitMbQ q;
        qrtest::ScriptedAnswerer a;
        QStringList first, typed;
        a.dialogs << [&](QDialog* d) {
            d->show();
            auto codes = [&] {
                QStringList out;
                for (int r = 0; r < q.grid()->rowCount(); ++r) out << db::text(q.grid()->value(r, "mbno"));
                return out;
            };
            first = codes();
            qrtest::retype(q.Edtname, "饮料");
            typed = codes();
            q.grid()->setCurrentRow(1);
            QTest::keyClick(q.grid(), Qt::Key_Return);
            return d->result();
        };
        ui::execDialog(&q);
        QCOMPARE(a.dialogTitles, QStringList{"单位组模板选择"});
        QCOMPARE(first, (QStringList{"001", "002", "010"}));
        QCOMPARE(typed, (QStringList{"001", "010"}));
        QCOMPARE(q.Picked, quint8(1));
        QCOMPARE(q.Edit1->text(), QString("010"));
    }

    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        seedTemplate("001", "饮料组", {{"瓶", "1", "1"}, {"箱", "24", "0"}, {"提", "6", "0"}});
        seedTemplate("002", "称重组", {{"kg", "1", "1"}, {"斤", "0.5", "0"}});
        seedTemplate("003", "纸品组", {{"包", "1", "1"}, {"件", "10", "0"}});
        Window win;
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmBaseUnitMb.png");
    }
};

QR_TEST_MAIN(TestUnitTemplates)
#include "tst_unittemplates.moc"
