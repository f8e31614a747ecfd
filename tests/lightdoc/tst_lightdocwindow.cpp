#include "../common/TestHarness.h"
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
#include <QTableWidget>
#include <QToolButton>

// The light-document window driven as a person does, on the supplier payment voucher: typed
// fields, a refused amount, two fee lines, save, audit; what the print sheet receives.
namespace {

void seed()
{
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J1','转账','工商银行','6222 0001')");
    db::execute("insert into basefy(FyNo, FyName) values('F1','运费'),('F2','装卸费')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01','一店','1')");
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
    b->click();
    QCoreApplication::processEvents();
}

// A screenshot for looking at, where QR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QR_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + "/" + name + ".png");
}

} // namespace

class TestLightDocWindow : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(qrtest::freshDatabaseWith(seed).isEmpty()); }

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
        type(&w, "Edt_Inmoney", "1-2.3.4");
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

        // A garbled amount is refused, nothing written.
        click(&w, "SpeedButtonSave");
        QCOMPARE(answers.lastText(), QString("付款金额 输入错误,请输入数字!"));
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
};

QR_TEST_MAIN(TestLightDocWindow)
#include "tst_lightdocwindow.moc"
