#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/Session.h"
#include "families/goodsdoc/DocPrint.h"
#include "platform/db/Paths.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include "purchasing/SupplierPayment.h"
#include "purchasing/UfrmSup_inmoney.h"
#include "parties/UfrmBaseCounter_psDateSq.h"
#include "parties/UfrmBaseCounter_zzd.h"
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

// The light-document window driven as a person does, on the supplier payment voucher: typed
// fields, a refused amount, two fee lines, save, audit; what the print sheet receives.
namespace {

void seed()
{
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J0','现金','',''),"
                "('J1','转账','工商银行','6222 0001')");
    db::execute("insert into basefy(FyNo, FyName) values('F1','运费'),('F2','装卸费')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1'), ('K01','结算乙','5')");
    db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('G01','挂单丙','4')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"});
}

void type(QWidget* form, const char* name, const QString& text)
{
    auto* e = qrtest::find<QLineEdit>(form, name);
    e->setFocus();
    e->clear();
    qrtest::typeInto(e, text);
}

void cell(LineGrid* g, int line, const QString& field, const QString& text)
{
    g->setText(line, field, text);
    QCoreApplication::processEvents();
}

void click(QWidget* form, const char* name)
{
    auto* b = qrtest::find<QToolButton>(form, name);
    QVERIFY(b->isEnabled());
    // With the mouse, as a clerk does: the click ends the entry of the box being typed in.
    QTest::mouseClick(b, Qt::LeftButton);
    QCoreApplication::processEvents();
}

// A screenshot for looking at, where QR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QR_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

std::unique_ptr<LightDocForm> openDocument(const QString& cls)
{
    std::unique_ptr<LightDocForm> w(dynamic_cast<LightDocForm*>(core::createWindow(cls)));
    if (!w) return w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 640);
    w->show();
    w->activateWindow();
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(w.get());
    return w;
}

// A light document whose settlement method is dropped down from the list.
struct PayCase {
    QString document, party, table;
    QString amount = QStringLiteral("Edt_Inmoney");
    bool shift = false;             // the deposit slip also needs its shift
};

QStringList selectedRow(const QString& table)
{
    return qrtest::rowsText("select pay_no, pay_name, bank, bankcard from " + table);
}

} // namespace

Q_DECLARE_METATYPE(PayCase)

class TestLightDocWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(qrtest::freshDatabaseWith(seed).isEmpty()); }

    void payMethodDropsDown_data()
    {
        QTest::addColumn<PayCase>("c");
        QTest::addColumn<bool>("mouse");
        const QList<PayCase> members{
            {.document = "TfrmSup_inmoney", .party = "P01", .table = "sup_imoney"},
            {.document = "TfrmCust_inmoney", .party = "K01", .table = "cust_imoney"},
            {.document = "TfrmCust_inmoney_Gz", .party = "G01", .table = "cust_imoney_Gz"},
            {.document = "TfrmBaseCounter_zzd", .party = "S01", .table = "basecounter_zzd", .amount = "Edt_zc", .shift = true}};
        for (const PayCase& c : members)
            for (const bool mouse : {false, true})
                QTest::newRow(qPrintable(c.document + (mouse ? " mouse" : " keys"))) << c << mouse;
    }

    // 结算方式 drops the methods down in code order, "编码" and "名称"; a pick fills the code, the
    // name, the bank and the account, and the save takes them. The button shows only while the
    // field has the focus in an entry; browsing the field is read-only. 刷新 reads the list again.
    void payMethodDropsDown()
    {
        QFETCH(PayCase, c);
        QFETCH(bool, mouse);
        qrtest::ScriptedAnswerer answers;
        auto w = openDocument(c.document);
        QVERIFY(w);
        QCOMPARE(w->EditMode, QString("增加"));
        type(w.get(), "Edtcust_no", c.party);
        QVERIFY(!qrtest::find<QLineEdit>(w.get(), "Edtcust_name")->text().isEmpty());
        type(w.get(), qPrintable(c.amount), "9.99");
        if (c.shift) qrtest::find<QComboBox>(w.get(), "Cmbb_Stype")->setCurrentIndex(1);
        auto* pay = qrtest::find<QLineEdit>(w.get(), "DBlcPayno");
        QVERIFY(!qrtest::dropButton(pay)->isVisible());
        pay->setFocus();
        QVERIFY(qrtest::dropButton(pay)->isVisible());
        QCOMPARE(qrtest::listedCodes(pay), (QStringList{"J0", "J1"}));
        ui::LookupDrop* drop = ui::LookupDrop::of(pay);
        QCOMPARE(drop->list()->headerItem()->text(0), QString("编码"));
        QCOMPARE(drop->list()->headerItem()->text(1), QString("名称"));

        qrtest::pickFromList(pay, "J1", mouse);
        QCOMPARE(pay->text(), QString("J1"));
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtpay_name")->text(), QString("转账"));
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "EdtBank")->text(), QString("工商银行"));
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "EdtBankCard")->text(), QString("6222 0001"));
        shot(w.get(), "pay_picked_" + c.document);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(w->EditMode, QString("浏览"));
        QVERIFY2(answers.texts().isEmpty(), qPrintable(answers.texts().join('|')));
        QCOMPARE(selectedRow(c.table), QStringList{"J1|转账|工商银行|6222 0001"});

        // Browsing: read-only, no button, no list.
        QVERIFY(pay->isReadOnly());
        pay->setFocus();
        QVERIFY(!qrtest::dropButton(pay)->isVisible());
        QTest::keyClick(pay, Qt::Key_F4);
        QVERIFY(!drop->isOpen());

        // A method added meanwhile is offered once 刷新 has read the list again.
        db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J2','支票','建设银行','4367 42')");
        qrtest::clickTool(w.get(), "SpeedButtonRefresh");
        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        QCOMPARE(w->EditMode, QString("修改"));
        QCOMPARE(qrtest::listedCodes(pay), (QStringList{"J0", "J1", "J2"}));
        qrtest::pickFromList(pay, "J2", mouse);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(selectedRow(c.table), QStringList{"J2|支票|建设银行|4367 42"});
    }

    // Until 刷新 the list stays as it was read when the window was shown.
    void payListIsReadWhenShown()
    {
        qrtest::ScriptedAnswerer answers;
        auto w = openDocument("TfrmSup_inmoney");
        db::execute("insert into baseJies(CodeNo, CodeName) values('J2','支票')");
        auto* pay = qrtest::find<QLineEdit>(w.get(), "DBlcPayno");
        pay->setFocus();
        QCOMPARE(qrtest::listedCodes(pay), (QStringList{"J0", "J1"}));
        // Esc closes the list and leaves the field as it was.
        QTest::keyClick(pay, Qt::Key_F4);
        QVERIFY(ui::LookupDrop::of(pay)->isOpen());
        QTest::keyClick(ui::LookupDrop::of(pay)->list(), Qt::Key_Escape);
        QVERIFY(!ui::LookupDrop::of(pay)->isOpen());
        QCOMPARE(pay->text(), QString());
        // A typed code still finds its method.
        type(w.get(), "DBlcPayno", "J2");
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtpay_name")->text(), QString("支票"));
    }

    void supplierVoucherWithTwoFeeLines()
    {
        qrtest::ScriptedAnswerer answers;
        TfrmSup_inmoney w;
        w.resize(1280, 640);
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.EditMode, QString("增加"));     // opened from the menu: a new voucher at once
        QCOMPARE(w.SpeedButtonAdd->text(), QString(" 增加 "));
        QCOMPARE(w.Edtman->text(), QString("Admin"));

        type(&w, "Edtcust_no", "P01");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("供货一厂"));
        type(&w, "DBlcPayno", "J1");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtpay_name")->text(), QString("转账"));
        QCOMPARE(qrtest::find<QLineEdit>(&w, "EdtBank")->text(), QString("工商银行"));
        QVERIFY(qrtest::find<QLineEdit>(&w, "EdtBank")->isReadOnly());
        type(&w, "Edt_Inmoney", "12.345");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edt_Inmoney")->text(), QString("12.34"));   // two places at most
        type(&w, "Edt_BillNO", "PJ-9");

        LineGrid* g = w.AdvstGrid1;
        cell(g, 0, "FyNo", "F1");
        QCOMPARE(g->text(0, "Fyname"), QString("运费"));
        QCOMPARE(g->lineCount(), 2);               // the line and a new empty one
        cell(g, 0, "je", "30.5");
        cell(g, 1, "FyNo", "F9");                  // no such fee item
        QCOMPARE(answers.lastText(), QString("该编码不存在,请输入正确的数据"));
        QCOMPARE(g->text(1, "Fyname"), QString());
        cell(g, 1, "FyNo", "F2");
        cell(g, 1, "je", "10");
        QCOMPARE(w.Edt_Fkmoney->text(), QString("40.50"));
        QCOMPARE(g->footerText("je"), QString("40.50"));

        // A garbled amount is refused where its entry ends (the save ends it), nothing written.
        type(&w, "Edt_Inmoney", "-");
        click(&w, "SpeedButtonSave");
        QCOMPARE(answers.lastText(), QString("\"-\" 不是有效的数字,请重新输入！"));
        QCOMPARE(db::scalar("select count(*) from sup_imoney").toInt(), 0);
        QCOMPARE(w.EditMode, QString("增加"));

        type(&w, "Edt_Inmoney", "9.99");
        shot(&w, "voucher_entry");
        click(&w, "SpeedButtonSave");
        QCOMPARE(w.EditMode, QString("浏览"));
        QCOMPARE(qrtest::rowsText("select sup_no, sup_name, inmoney, yhmoney, fymoney, bank, billno, 'f' || flag || mark from sup_imoney"),
                 QStringList{"P01|供货一厂|9.99|0.00|40.50|工商银行|PJ-9|f00"});
        QCOMPARE(qrtest::rowsText("select FyNo, Fyname, je, sup_no from sup_Fydt order by ord"),
                 (QStringList{"F1|运费|30.50|P01", "F2|装卸费|10.00|P01"}));
        QVERIFY(!w.Edt_lsh->text().isEmpty());

        answers.answers = {ui::Answer::Yes};
        click(&w, "SpeedButtonCheck");
        QCOMPARE(answers.lastText(), QString("该单据审核成功"));
        QCOMPARE(w.document().flag, QString("1"));
        QVERIFY(w.StaticText9->isVisible());
        QVERIFY(!w.SpeedButtonEdit->isEnabled());
        QVERIFY(w.SpeedButtonUncheck->isEnabled());
        shot(&w, "voucher_audited");

        // What the preview shows: the sheet filled from the voucher; the print count stays.
        goodsdoc::PrintSheet sheet = purchasing::supplierPayment().printSheet(w.document());
        QFile::remove(paths::inProgram("Quon_print.xlsx"));
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/Quon_print.xlsx"), paths::inProgram("Quon_print.xlsx")));
        const QString path = qrtest::programDir() + "/voucher.xlsx";
        QCOMPARE(goodsdoc::fillPrintSheet(purchasing::supplierPayment().desc().print, sheet, path), QString());
        office::XlsxBook book;
        QVERIFY(office::readXlsx(path, book));
        QCOMPARE(book.sheets.size(), 1);        // the template's one sheet kept
        const office::XlsxSheet* s = &book.sheets[0];
        QCOMPARE(s->text(1, 0), QString("供应商付款单"));
        QCOMPARE(s->text(2, 2), w.Edt_lsh->text());
        QCOMPARE(s->text(2, 6), QString("9.99"));
        QCOMPARE(s->text(3, 2), QString("供货一厂"));
        QCOMPARE(s->text(4, 10), QString("6222 0001"));
        QCOMPARE(db::scalar("select isprint from sup_imoney").toInt(), 0);
        if (!qEnvironmentVariable("QR_SHOT_DIR").isEmpty()) {
            QTableWidget preview(s->rowCount + 1, 12);
            preview.setWindowTitle("打印预览");
            for (int r = 0; r < s->rowCount; ++r)
                for (int c = 0; c < 12; ++c) preview.setItem(r, c, new QTableWidgetItem(s->text(r, c)));
            preview.setSpan(1, 0, 1, 12);
            preview.resize(1200, 260);
            preview.show();
            QCoreApplication::processEvents();
            shot(&preview, "voucher_print");
        }
    }

    // 到款额 or a fee line's 金额 typed and left open while another window has the keyboard,
    // then 保存 clicked in the voucher: taken and saved, or refused with nothing written, as when
    // the window is active.
    void entryOpenWhileTheWindowIsNotActive_data()
    {
        QTest::addColumn<QString>("where");     // "amount" or the fee line's "je"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");      // the refusal's start; empty: saved
        QTest::addColumn<QString>("saved");     // inmoney|fymoney
        QTest::newRow("amount") << "amount" << QStringLiteral("１２,５") << "" << "12.50|30.50";
        QTest::newRow("amount, lone point") << "amount" << "." << "\".\" 不是有效的数字" << "";
        QTest::newRow("amount, scan") << "amount" << "6901234567892" << "\"6901234567892\" 不是有效的数字" << "";
        QTest::newRow("fee") << "je" << "7.25" << "" << "9.99|7.25";
        QTest::newRow("fee, lone point") << "je" << "." << "\".\" 不是有效的数字" << "";
    }
    void entryOpenWhileTheWindowIsNotActive()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, saved);
        qrtest::ScriptedAnswerer answers;
        const auto w = openDocument("TfrmSup_inmoney");
        QVERIFY(w);
        type(w.get(), "Edtcust_no", "P01");
        type(w.get(), "DBlcPayno", "J1");
        type(w.get(), "Edt_Inmoney", "9.99");
        LineGrid* g = w->AdvstGrid1;
        cell(g, 0, "FyNo", "F1");
        cell(g, 0, "je", "30.5");
        QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join('|')));
        QWidget* open = nullptr;
        if (where == QLatin1String("je")) {
            open = qrtest::typeOpen(g, 0, "je", typed);
        } else {
            open = qrtest::find<QLineEdit>(w.get(), "Edt_Inmoney");
            open->setFocus();
            qrtest::find<QLineEdit>(w.get(), "Edt_Inmoney")->selectAll();
            qrtest::typeKeys(open, typed);
        }
        QVERIFY(open);
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(w->focusWidget(), open);
        click(w.get(), "SpeedButtonSave");
        qrtest::settle();
        if (said.isEmpty()) {
            QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join('|')));
            QCOMPARE(qrtest::rowsText("select inmoney, fymoney from sup_imoney"), QStringList{saved});
            return;
        }
        QCOMPARE(answers.texts().size(), 1);
        QVERIFY2(answers.texts()[0].startsWith(said), qPrintable(answers.texts()[0]));
        QCOMPARE(db::scalar("select count(*) from sup_imoney").toInt(), 0);
        QCOMPARE(w->EditMode, QString("增加"));
    }

    // A member still paused: the new request starts the day after his last pause ends, and the
    // audited pauses stand beside it.
    void pauseProposesItsStart()
    {
        qrtest::ScriptedAnswerer answers;
        const QDate today = db::serverNow().date();
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('C01','张三','4')");
        db::execute("insert into basecounter_psDateSQ(Lsh, orderDate, counterno, countername, BeginDT, EndDT, SqDay, Flag) "
                    "values('PD1', :t, 'C01', '张三', :t, :e, 6, 1)",
                    {{"t", db::dateText(today)}, {"e", db::dateText(today.addDays(5))}});
        TfrmBaseCounter_psDateSq w;
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.EditMode, QString("增加"));
        type(&w, "Edtcust_no", "C01");
        QCOMPARE(qrtest::find<QDateEdit>(&w, "DTPBeginDT")->date(), today.addDays(6));
        QCOMPARE(w.SideGrid->rowCount(), 1);
        QCOMPARE(db::text(w.SideGrid->value(0, "Lsh")), QString("PD1"));
        shot(&w, "pause_entry");
    }

    // The deposit slip: the site typed finds its name within the scope, the shift is required.
    void slipRefusesAMissingShift()
    {
        qrtest::ScriptedAnswerer answers;
        TfrmBaseCounter_zzd w;
        w.show();
        QCoreApplication::processEvents();
        QCOMPARE(w.EditMode, QString("增加"));
        QVERIFY(!w.AdvstGrid1);
        type(&w, "Edtcust_no", "S01");
        QCOMPARE(qrtest::find<QLineEdit>(&w, "Edtcust_name")->text(), QString("一店"));
        type(&w, "Edt_zc", "100");
        type(&w, "DBlcPayno", "J1");
        click(&w, "SpeedButtonSave");
        QCOMPARE(answers.lastText(), QString("班次 不能为空!"));
        qrtest::find<QComboBox>(&w, "Cmbb_Stype")->setCurrentIndex(2);
        click(&w, "SpeedButtonSave");
        QCOMPARE(qrtest::rowsText("select counterno, zr, zc, zrc, stype_name, 's' || stype_no || flag from basecounter_zzd"),
                 QStringList{"S01|0.00|100.00|-100.00|中班|s20"});
        shot(&w, "slip_saved");
    }

    // A new date while the site is shown lists that day's audited slips, footers included.
    void slipDateRefillsTheDaysSlips()
    {
        qrtest::ScriptedAnswerer answers;
        const QDate today = db::serverNow().date();
        // The other day within the month, so that one key on the day's part reaches it.
        const bool back = today.day() > 1;
        const QDate other = today.addDays(back ? -1 : 1);
        db::execute("insert into basecounter_zzd(lsh, orderdate, counterno, countername, zr, zc, zrc, stype_no, flag) "
                    "values('ZZ1', :t, 'S01', '一店', 0, 9.99, -9.99, 1, 1), ('ZZ2', :y, 'S01', '一店', 1.5, 3.33, -1.83, 1, 1), "
                    "('ZZ3', :y, 'S01', '一店', 0, 100, -100, 2, 1), ('ZZ4', :y, 'S01', '一店', 0, 7, -7, 2, 0)",
                    {{"t", db::dateText(today)}, {"y", db::dateText(other)}});
        auto w = openDocument("TfrmBaseCounter_zzd");
        type(w.get(), "Edtcust_no", "S01");
        ResultGrid* g = w->SideGrid;
        QCOMPARE(qrtest::columnTexts(g, "lsh"), QStringList{"ZZ1"});
        auto* day = qrtest::find<QDateEdit>(w.get(), "DTPOrderDate");
        day->setFocus();
        QTest::keyClick(day, Qt::Key_End);      // the day's part
        QTest::keyClick(day, back ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(day->date(), other);
        QCOMPARE(qrtest::columnTexts(g, "lsh"), (QStringList{"ZZ2", "ZZ3"}));
        QCOMPARE(g->footerText(g->columnOf("zc")), QString("103.33"));
        QCOMPARE(g->footerText(g->columnOf("zr")), QString("1.5"));
        QCOMPARE(g->footerText(g->columnOf("zrc")), QString("-101.83"));
        shot(w.get(), "slip_other_day");
        // The date saved is the one shown.
        type(w.get(), "Edt_zc", "9.99");
        qrtest::find<QComboBox>(w.get(), "Cmbb_Stype")->setCurrentIndex(1);
        qrtest::pickFromList(qrtest::find<QLineEdit>(w.get(), "DBlcPayno"), "J1", false);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(qrtest::rowsText("select orderdate from basecounter_zzd where flag = '0' and lsh <> 'ZZ4'"),
                 QStringList{db::dateText(other)});
    }

    // 增加 proposes today as application and start date and leaves the end empty; the status
    // bar's second panel; none of the commands the window keeps hidden appears.
    void pauseRequestOpens()
    {
        qrtest::ScriptedAnswerer answers;
        const QDate today = db::serverNow().date();
        db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('C02','李四','4')");
        auto w = openDocument("TfrmBaseCounter_psDateSq");
        QCOMPARE(w->EditMode, QString("增加"));
        auto* begin = qrtest::find<QDateEdit>(w.get(), "DTPBeginDT");
        auto* end = qrtest::find<QDateEdit>(w.get(), "DTPEndDT");
        QCOMPARE(qrtest::find<QDateEdit>(w.get(), "DTPOrderDate")->date(), today);
        QCOMPARE(begin->date(), today);
        QCOMPARE(end->text().trimmed(), QString());
        type(w.get(), "Edtcust_no", "C02");         // no pause running: the start stays
        QCOMPARE(begin->date(), today);

        auto* bar = qrtest::find<QStatusBar>(w.get(), "StatusBar1");
        QVERIFY(bar && bar->isVisible());
        QStringList panels;
        for (QLabel* l : bar->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) panels << l->text();
        QCOMPARE(panels, (QStringList{QString(), "特价类型已起始日期生效"}));

        QStringList commands;
        for (QAbstractButton* b : w->findChildren<QAbstractButton*>())
            if (b->isVisible()) commands << b->text().trimmed();
        for (QAction* a : w->findChildren<QAction*>())
            if (a->isVisible() && !a->text().isEmpty()) commands << a->text().trimmed();
        for (const QString& hidden : {"复制", "粘贴", "打印", "导出", "折扣", "特价", "折扣+特价"})
            QVERIFY2(!commands.contains(hidden), qPrintable(hidden));
        QVERIFY(commands.contains("增加"));
        shot(w.get(), "pause_new");

        // An end date typed into the empty box is taken and saved.
        const QDate last = today.addDays(10);
        end->setFocus();
        QTest::keyClicks(end, last.toString("yyyyMMdd"));
        QTest::keyClick(end, Qt::Key_Tab);
        QCOMPARE(end->date(), last);
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QVERIFY2(answers.shown.isEmpty(), qPrintable(answers.texts().join(",")));
        QCOMPARE(db::toDate(db::scalar("select EndDT from basecounter_psDateSQ where counterno = 'C02'")), last);
    }
};

QR_TEST_MAIN(TestLightDocWindow)
#include "tst_lightdocwindow.moc"
