#include "tests/common/Shop.h"
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/XlsWriter.h"
#include "vip/CardImport.h"
#include "vip/UfrmImPort_VipCardinfo.h"
#include "vip/UfrmImPort_VipCz.h"
#include "platform/office/SheetWriter.h"
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>
#include <QAction>
#include "core/WindowRegistry.h"
#include <memory>

// The two card sheets: every row is checked and marked, only the rows that pass are applied, in
// one transaction; a row that fails while the batch runs leaves nothing written.
namespace {

using namespace vip::cardimport;

// Site S01; category L1; issued cards V1 (50.00), V2 (20.00) and 8001, a lost card V3, an issued
// card V9 of a site that does not exist; pay methods 01 银行卡 and 02 现金.
void fixture()
{
    qrtest::Shop()
        .site({.code = "S01", .name = "一店"})
        .cardCategory({.lb = "L1", .name = "金卡"})
        .card({.cardId = "V1", .cdNo = "101", .cdName = "张三", .tel = "13800000001", .balance = Fixed(50),
               .points = Fixed(30), .site = "S01"})
        .card({.cardId = "V2", .cdNo = "102", .cdName = "李四", .balance = Fixed(20), .site = "S01"})
        .card({.cardId = "8001", .cdNo = "103", .cdName = "王五", .site = "S01"})
        .card({.cardId = "V3", .status = "3", .cdNo = "104", .cdName = "赵六", .site = "S01"})
        .card({.cardId = "V9", .cdNo = "109", .cdName = "孙七", .site = "SX"});
    db::execute("insert into baseJies(CodeNo, CodeName) values('01', '银行卡'), ('02', '现金')");
}

QString writeSheet(const QString& name, const QList<QVariantList>& rows, bool xls)
{
    const QString path = QDir(qrtest::programDir()).filePath(name + (xls ? ".xls" : ".xlsx"));
    QList<QVariantList> all{{"A", "B", "C", "D", "E", "F"}};
    all << rows;
    if (xls) {
        if (!qrtest::XlsWriter::write(path, all)) qWarning("xls not written");
    } else {
        QString why;
        if (!office::writeRowsXlsx(path, all, &why)) qWarning("%s", qPrintable(why));
    }
    return path;
}

// A holder row as the sheet holds it: A address, C card, D mobile, E name, F sex.
QVariantList holder(const QVariant& card, const QString& name, const QString& sex, const QString& tel,
                    const QString& address)
{
    // An empty cell is no cell at all, as a spreadsheet program leaves it.
    const auto cell = [](const QString& s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    return {cell(address), QVariant(), card, cell(tel), cell(name), cell(sex)};
}

struct Run {
    int result = 0;
    QStringList marks;          // per row: "ok", "red" or "blue", with the reason
    QStringList messages;
};

// Runs an import as the window does: the dialog, "加载Excel" with the file, "确定".
template <class Dialog>
Run runImport(const QString& path, int (*start)(QWidget*))
{
    Run run;
    qrtest::ScriptedAnswerer a;
    a.files << path;
    a.dialogs << [&](QDialog* d) {
        auto* dlg = static_cast<Dialog*>(d);
        dlg->show();
        QTest::mouseClick(dlg->BtnLoad, Qt::LeftButton);
        for (int r = 0; r < dlg->lastCheck().rows.size(); ++r) {
            const QColor c = dlg->cardColor(r);
            run.marks << (c == QColor(Qt::red) ? "red " : c == QColor(Qt::blue) ? "blue " : "ok ") + dlg->reason(r);
        }
        QTest::mouseClick(dlg->BtnOk, Qt::LeftButton);
        return dlg->result();
    };
    run.result = start(nullptr);
    run.messages = a.texts();
    return run;
}

QString cardRow(const QString& card)
{
    return qrtest::rowsText("select cd_name, sex, tel, Address, Cardvalue from Vip_Cardinfo where card_id = '" + card + "'")
        .value(0);
}

}

class TestCardImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // One valid, one unknown, one repeated and one lost card: only the valid one changes, with
    // the sheet's first row for it; a card typed as a number in the sheet is found.
    void holderSheetUpdatesOnlyTheValidCards_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls") << true;
    }
    void holderSheetUpdatesOnlyTheValidCards()
    {
        QFETCH(bool, xls);
        const QString before = cardRow("V2") + cardRow("V3");
        const QString path = writeSheet("holders",
                                        {holder("V1", "王五'一", "男", "13900000009", "人民路1号"),
                                         holder("NOPE", "无名", "女", "1", "x"),
                                         holder("v1", "重复", "女", "2", "y"),
                                         holder("V3", "挂失", "女", "3", "z"),
                                         holder(8001.0, "", "", "", "")},
                                        xls);
        const Run run = runImport<TfrmImPort_VipCardinfo>(path, &TfrmImPort_VipCardinfo::ImportHolders);
        QVERIFY2(!run.marks.isEmpty(), qPrintable(run.messages.join(';')));
        QCOMPARE(run.marks, QStringList({"ok ", "red 卡号不存在", "blue 卡号重复", "red 卡号不存在", "ok "}));
        QCOMPARE(run.result, 2);
        QCOMPARE(run.messages, QStringList{QStringLiteral("导入成功! 修改资料成功！")});
        QCOMPARE(cardRow("V1"), QStringLiteral("王五'一|男|13900000009.00|人民路1号|50.00"));
        // Empty cells empty the card's values.
        QCOMPARE(cardRow("8001"), QStringLiteral("||||0.00"));
        QCOMPARE(cardRow("V2") + cardRow("V3"), before);
    }

    // A sheet without data keeps one blank, red row, says so and changes nothing.
    void emptySheetImportsNothing()
    {
        const QString path = writeSheet("empty", {holder("", "无名", "", "", "")}, false);
        const Run run = runImport<TfrmImPort_VipCardinfo>(path, &TfrmImPort_VipCardinfo::ImportHolders);
        QCOMPARE(run.marks, QStringList{"red 卡号为空"});
        QCOMPARE(run.result, 0);
        QCOMPARE(run.messages, QStringList({QStringLiteral("没有可插入数据！"), QStringLiteral("没有可插入数据！")}));
    }

    // The recharge sheet: the valid cards are recharged, each with its numbered row as a single
    // recharge writes it; unknown, repeated, siteless and unreadable rows are marked and left.
    void rechargeSheetRechargesTheValidCards_data()
    {
        QTest::addColumn<bool>("xls");
        QTest::newRow("xlsx") << false;
        QTest::newRow("xls") << true;
    }
    void rechargeSheetRechargesTheValidCards()
    {
        QFETCH(bool, xls);
        const QString path = writeSheet("recharge",
                                        {{"V1", 9.99, 0.01, "备注一"},
                                         {"NOPE", 5.0},
                                         {"V1", 100.0},
                                         {"V2"},
                                         {"V9", 1.0},
                                         {8001.0, "1.005"},
                                         {"V3", 1.0}},
                                        xls);
        const Run run = runImport<TfrmImPort_VipCz>(path, &TfrmImPort_VipCz::RechargeBatch);
        QCOMPARE(run.marks, QStringList({"ok ", "red 卡号不存在", "blue 卡号重复", "ok ", "red 卡号不存在",
                                         "red 充值金额不对", "red 卡号不存在"}));
        QCOMPARE(run.result, 2);
        QCOMPARE(run.messages, QStringList{QStringLiteral("导入成功! 批量充值成功！")});
        QCOMPARE(cardRow("V1").section('|', 4), QStringLiteral("60.00"));
        QCOMPARE(cardRow("V2").section('|', 4), QStringLiteral("20.00"));
        const QString today = db::dateText(db::serverNow().date());
        QCOMPARE(qrtest::rowsText("select Card_id, cd_no, KyJE, KyJF, OperCounterno, OperCountername, Pay_no, Pay_na, "
                                  "Add_je, ZSje, remarks, man, flag from Vip_Cz order by ord"),
                 QStringList({"V1|101.00|50.00|30.00|S01|一店|2.00|现金|9.99|0.01|备注一|Admin|1.00",
                              "V2|102.00|20.00|0.00|S01|一店|2.00|现金|0.00|0.00||Admin|1.00"}));
        QCOMPARE(db::scalar("select count(distinct lsh) from Vip_Cz where lsh like 'CZ%' and OperTime = :d",
                            {{"d", today}})
                     .toInt(),
                 2);
    }

    // A row that cannot be done while the batch runs (the second card would fall below zero)
    // leaves nothing: not the first card's money, not a row, and the message names the row.
    void aFaultInTheMiddleLeavesNothing()
    {
        const QString before = cardRow("V1") + cardRow("V2") + cardRow("8001");
        const QString path = writeSheet("fault", {{"V1", 10.0}, {"V2", -20.01}, {"8001", 5.0}}, false);
        const Run run = runImport<TfrmImPort_VipCz>(path, &TfrmImPort_VipCz::RechargeBatch);
        QCOMPARE(run.marks, QStringList({"ok ", "ok ", "ok "}));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages[0].startsWith(QStringLiteral("第2行 V2：")), qPrintable(run.messages[0]));
        QCOMPARE(cardRow("V1") + cardRow("V2") + cardRow("8001"), before);
        QCOMPARE(db::scalar("select count(*) from Vip_Cz").toInt(), 0);
    }

    // What stops the batch before its dialog: a carried-over day of any site, no pay method; and
    // the pay method of a batch without "现金".
    void batchRefusals()
    {
        vip::recharge::PayMethod pay;
        QVERIFY(!batchRefusal(&pay));
        QCOMPARE(pay.code + pay.name, QStringLiteral("02现金"));
        db::execute("delete from baseJies where CodeNo = '02'");
        QVERIFY(!batchRefusal(&pay));
        QCOMPARE(pay.code, QStringLiteral("01"));
        db::execute("insert into basecounter_jzday(lsh, orderdate, counterno) values('J1', :d, 'S99')",
                    {{"d", db::dateText(db::serverNow().date())}});
        QCOMPARE(batchRefusal(&pay)->message, QStringLiteral("当天日期 已经日结转,不能再 充值"));
        db::execute("delete from basecounter_jzday");
        db::execute("delete from baseJies");
        QCOMPARE(batchRefusal(&pay)->message, QStringLiteral("没有结算方式 无法导入！"));
        // Refused before the dialog: nothing opens.
        qrtest::ScriptedAnswerer a;
        QCOMPARE(TfrmImPort_VipCz::RechargeBatch(nullptr), 0);
        QCOMPARE(a.texts(), QStringList{QStringLiteral("没有结算方式 无法导入！")});
    }

    // A card number typed over in the grid empties what the check found for the old one, and
    // "确定" checks the grid as it stands.
    void editedCardIsCheckedAgain()
    {
        qrtest::ScriptedAnswerer a;
        TfrmImPort_VipCz d;
        d.resize(1000, 400);
        d.show();
        QVERIFY(d.loadFile(writeSheet("edit", {{"NOPE", 5.0}, {"V1", 9.99, 0.01, "备注"}, {"v1", 1.0}}, false)));
        QCOMPARE(d.cardColor(0), QColor(Qt::red));
        QCOMPARE(d.cardColor(2), QColor(Qt::blue));
        QCOMPARE(d.rows()[1][RName], QStringLiteral("张三"));
        if (qEnvironmentVariableIsSet("QR_SCREENSHOTS"))
            d.grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("batch_recharge.png"));
        d.AdvstGrid1->item(0, 1 + RCard)->setText("V2");
        d.AdvstGrid1->item(1, 1 + RCard)->setText("8001");
        QCOMPARE(d.rows()[1][RName], QString());
        QTest::mouseClick(d.BtnOk, Qt::LeftButton);
        QCOMPARE(d.lastCheck().importableCount(), 3);
        QCOMPARE(d.rows()[0][RName], QStringLiteral("李四"));
        QCOMPARE(d.rows()[0][RBalance], QStringLiteral("20"));
        QCOMPARE(d.rows()[1][RName], QStringLiteral("王五"));
        QCOMPARE(a.texts(), QStringList());
    }

    // "Excel导入" under " 导出 " follows its own right (the recharge's 增加, the member data's
    // 修改), with or without the print right, and runs a real sheet from there.
    void importUnderItsOwnRight_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("mayImport");
        QTest::addColumn<bool>("mayPrint");
        QTest::newRow("recharge: 增加 without 打印") << "TfrmVip_CZ" << "AddNo" << true << false;
        QTest::newRow("recharge: 打印 without 增加") << "TfrmVip_CZ" << "AddNo" << false << true;
        QTest::newRow("member data: 修改 without 打印") << "TfrmVip_Cardinfo" << "UpdateNO" << true << false;
        QTest::newRow("member data: 打印 without 修改") << "TfrmVip_Cardinfo" << "UpdateNO" << false << true;
    }
    void importUnderItsOwnRight()
    {
        QFETCH(QString, window);
        QFETCH(QString, right);
        QFETCH(bool, mayImport);
        QFETCH(bool, mayPrint);
        db::execute("insert into Dict_Employee(Emp_Code, Emp_Name, Dept_No) values('U1', '小李', '')");
        db::execute("insert into Operator(syscode, Emp_Code, SN, " + right + ", PrintNo) select '1', 'U1', SN, :i, :p "
                    "from Modules where Frm_ID = :w",
                    {{"i", mayImport ? "1" : "0"}, {"p", mayPrint ? "1" : "0"}, {"w", window}});
        qrtest::loginAs("U1", QStringLiteral("小李"));
        qrtest::ScriptedAnswerer a;
        std::unique_ptr<QWidget> w(core::createWindow(window, nullptr));
        QVERIFY(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        qrtest::settle();
        const bool recharge = window == "TfrmVip_CZ";
        auto* exportButton = w->findChild<QToolButton*>(recharge ? "ToolButton3" : "SpeedButtonExcel");
        QVERIFY(exportButton && exportButton->isEnabled());
        QAction* import = w->findChild<QAction*>("N_ExcelImport");
        QVERIFY(import);
        QCOMPARE(import->isEnabled(), mayImport);
        if (!mayImport) return;
        a.files << (recharge ? writeSheet("rights", {{"V1", 9.99}}, false)
                             : writeSheet("rights", {holder("V1", "张三丰", "男", "13800000009", "")}, false));
        a.dialogs << [](QDialog* d) {
            d->show();
            QTest::mouseClick(d->findChild<QPushButton*>("BtnLoad"), Qt::LeftButton);
            QTest::mouseClick(d->findChild<QPushButton*>("BtnOk"), Qt::LeftButton);
            return d->result();
        };
        import->trigger();
        QCOMPARE(cardRow("V1"), recharge ? QStringLiteral("张三||13800000001.00||59.99")
                                         : QStringLiteral("张三丰|男|13800000009.00||50.00"));
    }
};

QR_TEST_MAIN(TestCardImport)
#include "tst_cardimport.moc"
