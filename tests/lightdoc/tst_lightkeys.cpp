#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "families/lightdoc/LightDocForm.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include "platform/ui/LineGrid.h"

// The light-document window at the keyboard and the mouse: a double-click on the party code
// opens the party's chooser in the member's mode and the picked code looks its name up; a
// double-click on a fee code opens the fee chooser and fills the line; neither while browsing;
// Enter walks the header fields in the order of the form.
namespace {

struct Case {
    QString document;
    QString chooser;            // the chooser as the picker sets it up
    QString code, name;         // the party picked and its name
    QStringList enterOrder;     // the header fields Enter visits from the first, and where it ends
    QString party = QStringLiteral("Edtcust_no");
    QString feeTable;           // empty: no fee lines
};

void seed()
{
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype) values('S01', '一店', '1'), "
                "('M01', '会员甲', '4'), ('K01', '结算乙', '5')");
    db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('G01', '挂单丙', '4')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01', '供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName) values('J1', '转账')");
    db::execute("insert into basefy(FyNo, FyName) values('F1', '运费'), ('F2', '装卸费')");
    qrtest::loginAs("Admin", QStringLiteral("系统管理员"));
}

QString describe(QDialog* d)
{
    QStringList out{QString::fromLatin1(d->metaObject()->className())};
    for (const char* field : {"ChooseMode", "CustMode"})
        if (d->property(field).isValid()) out << QString::fromLatin1(field) + "=" + d->property(field).toString();
    return out.join(' ');
}

// A screenshot for looking at, where QR_SHOT_DIR names a folder.
void shot(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QR_SHOT_DIR");
    if (dir.isEmpty()) return;
    w->show();
    QTest::qWait(100);
    w->grab().save(dir + "/" + name + ".png");
}

// A person picking code in the chooser: its result edit filled, the dialog confirmed.
std::function<int(QDialog*)> picks(QString* seen, const QString& code, const QString& shotName = {})
{
    return [=](QDialog* d) {
        *seen = describe(d);
        if (!shotName.isEmpty()) shot(d, shotName);
        if (auto* e = d->findChild<QLineEdit*>("Edit1")) e->setText(code);
        return int(QDialog::Accepted);
    };
}

// The field that has the focus, named as the form names it (a date box for the edit inside it).
QString focused()
{
    QWidget* w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w ? w->objectName() : QString();
}

std::unique_ptr<LightDocForm> open(const QString& cls)
{
    std::unique_ptr<LightDocForm> w(dynamic_cast<LightDocForm*>(core::createWindow(cls)));
    if (!w) return w;
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1200, 700);
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w.get());
    QCoreApplication::processEvents();
    return w;
}

} // namespace

Q_DECLARE_METATYPE(Case)

class TestLightKeys : public QObject {
    Q_OBJECT
private slots:
    void init() { QVERIFY(qrtest::freshDatabaseWith(seed).isEmpty()); }

    void members_data()
    {
        QTest::addColumn<Case>("c");
        const QStringList receipt{"Edtcust_no", "DTPOrderDate", "Edt_Inmoney", "Edt_yhMoney", "DBlcPayno",
                                  "Edt_BillNO", "cmbb_stype", "MeoRemark", "AdvstGrid1"};
        QTest::newRow("deposit slip") << Case{
            .document = "TfrmBaseCounter_zzd",
            .chooser = "TfrmBCounterQ ChooseMode=123 CustMode=",
            .code = "S01",
            .name = "一店",
            .enterOrder = {"DTPOrderDate", "Edtcust_no", "Edt_zr", "Edt_zc", "Cmbb_Stype", "DBlcPayno", "Edt_BillNO",
                           "Edtremark", "DTPOrderDate"}};
        QTest::newRow("customer receipt") << Case{.document = "TfrmCust_inmoney",
                                                  .chooser = "TfrmBCounterQ ChooseMode= CustMode=customer_Fk",
                                                  .code = "K01",
                                                  .name = "结算乙",
                                                  .enterOrder = receipt,
                                                  .feeTable = "Cust_Fydt"};
        QTest::newRow("on-account receipt") << Case{.document = "TfrmCust_inmoney_Gz",
                                                    .chooser = "TfrmBCounterQ_Gz ChooseMode=customer_Fk",
                                                    .code = "G01",
                                                    .name = "挂单丙",
                                                    .enterOrder = receipt,
                                                    .feeTable = "Cust_Fydt_gz"};
        QTest::newRow("supplier payment") << Case{.document = "TfrmSup_inmoney",
                                                  .chooser = "TfrmBsupplierQ",
                                                  .code = "P01",
                                                  .name = "供货一厂",
                                                  .enterOrder = receipt,
                                                  .feeTable = "sup_Fydt"};
        QTest::newRow("pause request") << Case{
            .document = "TfrmBaseCounter_psDateSq",
            .chooser = "TfrmBCounterQ ChooseMode= CustMode=customer",
            .code = "M01",
            .name = "会员甲",
            .enterOrder = {"DTPOrderDate", "Edtcust_no", "DTPBeginDT", "DTPEndDT", "Edtremark", "DTPOrderDate"}};
    }

    // While adding, the party's chooser fills the code and the name follows; browsing, a
    // double-click opens nothing.
    void partyChooser_data() { members_data(); }
    void partyChooser()
    {
        QFETCH(Case, c);
        auto w = open(c.document);
        QVERIFY(w);
        QCOMPARE(w->EditMode, QString("增加"));
        qrtest::ScriptedAnswerer a;
        QString seen;
        a.dialogs << picks(&seen, " " + c.code + " ");
        auto* code = qrtest::find<QLineEdit>(w.get(), c.party);
        QVERIFY(code);
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(seen, c.chooser);
        QCOMPARE(code->text(), c.code);
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtcust_name")->text(), c.name);

        // Cancelled, the code stays.
        a.dialogs << [](QDialog*) { return int(QDialog::Rejected); };
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(code->text(), c.code);

        a.answers = {ui::Answer::Yes};
        qrtest::clickTool(w.get(), "SpeedButtonCancel");
        QCOMPARE(w->EditMode, QString("浏览"));
        seen.clear();
        a.dialogs << picks(&seen, "X");
        QTest::mouseDClick(code, Qt::LeftButton);
        QCOMPARE(seen, QString());
        QCOMPARE(a.dialogs.size(), 1);
    }

    // A new document starts with the cursor in the party's code: what the clerk types first is
    // the party, and its name follows.
    void addStartsInTheParty_data() { members_data(); }
    void addStartsInTheParty()
    {
        QFETCH(Case, c);
        auto w = open(c.document);
        QVERIFY(w);
        QCOMPARE(w->EditMode, QString("增加"));
        QCOMPARE(focused(), c.party);
        qrtest::ScriptedAnswerer a;
        QTest::keyClicks(QApplication::focusWidget(), c.code);
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), c.party)->text(), c.code);
        QCOMPARE(qrtest::find<QLineEdit>(w.get(), "Edtcust_name")->text(), c.name);
        QVERIFY(a.texts().isEmpty());
    }

    // A double-click on a fee code picks the fee item: code and name on the line, a new empty
    // line after the last one; the voucher saves it with its amount.
    void feeChooser_data() { members_data(); }
    void feeChooser()
    {
        QFETCH(Case, c);
        if (c.feeTable.isEmpty()) QSKIP("no fee lines");
        auto w = open(c.document);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        QString seen;
        a.dialogs << picks(&seen, c.code);
        QTest::mouseDClick(qrtest::find<QLineEdit>(w.get(), c.party), Qt::LeftButton);
        qrtest::typeKeysInto(qrtest::find<QLineEdit>(w.get(), "DBlcPayno"), "J1");

        LineGrid* g = w->AdvstGrid1;
        a.dialogs << picks(&seen, "F2", "fee_chooser_" + c.document);
        const QPoint at = g->visualRect(g->model()->index(0, g->columnOf("FyNo"))).center();
        QTest::mouseDClick(g->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(seen, QString("TFrmBaseFyQ"));
        QCOMPARE(g->text(0, "FyNo"), QString("F2"));
        QCOMPARE(g->text(0, "Fyname"), QString("装卸费"));
        QCOMPARE(g->lineCount(), 2);                // the line and a new empty one
        QCOMPARE(g->currentField(), QString("je"));
        g->setText(0, "je", "9.99");
        QCoreApplication::processEvents();
        QCOMPARE(w->Edt_Fkmoney->text(), QString("9.99"));

        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(w->EditMode, QString("浏览"));
        QCOMPARE(qrtest::rowsText("select FyNo, Fyname, je from " + c.feeTable), QStringList{"F2|装卸费|9.99"});
    }

    // The Delete key takes a saved fee line out while editing and the save deletes its row;
    // browsing, the key changes nothing.
    void deletedFeeLineGoesWithTheSave()
    {
        auto w = open("TfrmSup_inmoney");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        qrtest::typeKeysInto(qrtest::find<QLineEdit>(w.get(), "Edtcust_no"), "P01");
        qrtest::typeKeysInto(qrtest::find<QLineEdit>(w.get(), "DBlcPayno"), "J1");
        LineGrid* g = w->AdvstGrid1;
        g->setText(0, "FyNo", "F1");
        g->setText(0, "je", "30.5");
        QCoreApplication::processEvents();
        g->setText(1, "FyNo", "F2");
        g->setText(1, "je", "9.99");
        QCoreApplication::processEvents();
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(qrtest::rowsText("select FyNo, je from sup_Fydt order by ord"), (QStringList{"F1|30.50", "F2|9.99"}));

        g->setFocus();
        g->setCurrent(0, "FyNo");
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(g->text(0, "FyNo"), QString("F1"));

        qrtest::clickTool(w.get(), "SpeedButtonEdit");
        g->setFocus();
        g->setCurrent(0, "FyNo");
        QTest::keyClick(g, Qt::Key_Delete);
        QCOMPARE(g->text(0, "FyNo"), QString("F2"));
        QCOMPARE(w->Edt_Fkmoney->text(), QString("9.99"));
        qrtest::clickTool(w.get(), "SpeedButtonSave");
        QCOMPARE(w->EditMode, QString("浏览"));
        QCOMPARE(qrtest::rowsText("select FyNo, je from sup_Fydt order by ord"), QStringList{"F2|9.99"});
        QCOMPARE(qrtest::rowsText("select fymoney from sup_imoney"), QStringList{"9.99"});
    }

    // The amounts take a number with at most two places, so that what is saved is what is shown;
    // 转入金额 of the deposit slip takes no minus, 存款额 keeps it in front. Where the entry ends
    // (Tab) the text is read whole: a minus inside or a second point is refused aloud and the box
    // holds what it held, never the digits closed up. A paste is taken whole or refused with a
    // word, never cut to another number.
    void amountKeys_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("paste");
        QTest::addColumn<QString>("shown");
        QTest::newRow("slip 转入 minus") << "TfrmBaseCounter_zzd" << "Edt_zr" << "-12.345" << false << "";
        QTest::newRow("slip 转入 pasted") << "TfrmBaseCounter_zzd" << "Edt_zr" << "12.345" << true << "";
        QTest::newRow("slip 转入 pasted minus") << "TfrmBaseCounter_zzd" << "Edt_zr" << "-5" << true << "";
        QTest::newRow("slip 存款额 minus") << "TfrmBaseCounter_zzd" << "Edt_zc" << "-12.345" << false << "-12.34";
        QTest::newRow("slip 存款额 inner minus") << "TfrmBaseCounter_zzd" << "Edt_zc" << "1-5" << false << "";
        QTest::newRow("payment letters") << "TfrmSup_inmoney" << "Edt_Inmoney" << "1a2.345" << false << "12.34";
        QTest::newRow("payment second point") << "TfrmSup_inmoney" << "Edt_Inmoney" << "1a-2.3.45" << false << "";
        QTest::newRow("payment discount") << "TfrmSup_inmoney" << "Edt_yhMoney" << "-0.999" << false << "-0.99";
        QTest::newRow("receipt pasted") << "TfrmCust_inmoney" << "Edt_Inmoney" << "9.999" << true << "";
        QTest::newRow("receipt pasted comma") << "TfrmCust_inmoney" << "Edt_Inmoney" << "9,99" << true << "9.99";
        QTest::newRow("on-account") << "TfrmCust_inmoney_Gz" << "Edt_yhMoney" << "1.5x" << false << "1.5";
    }
    void amountKeys()
    {
        QFETCH(QString, document);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, paste);
        QFETCH(QString, shown);
        auto w = open(document);
        QVERIFY(w);
        auto* e = qrtest::find<QLineEdit>(w.get(), box);
        QVERIFY(e);
        e->setFocus();
        qrtest::ScriptedAnswerer a;
        if (paste) {
            QGuiApplication::clipboard()->setText(typed);
            QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        } else {
            qrtest::typeKeys(e, typed);
            QTest::keyClick(e, Qt::Key_Tab);
            // Refused where the entry ends: said once.
            if (shown.isEmpty()) QCOMPARE(a.texts().size(), 1);
            else QCOMPARE(a.texts(), QStringList());
        }
        QCOMPARE(e->text(), shown);
        // A pasted minus where the box takes none is dropped as its key is; other pastes are said.
        if (paste && shown.isEmpty() && !typed.startsWith(u'-')) QCOMPARE(a.texts(), QStringList{"\"" + typed + "\" 不是有效的数字,请重新输入！"});
    }

    // Enter moves on through the typed header fields in the order of the form; after the last
    // the fee lines follow, or the first field again.
    void enterOrder_data() { members_data(); }
    void enterOrder()
    {
        QFETCH(Case, c);
        auto w = open(c.document);
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        qrtest::find<QWidget>(w.get(), c.enterOrder.first())->setFocus();
        QCoreApplication::processEvents();
        QStringList visited{focused()};
        for (int i = 1; i < c.enterOrder.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            visited << focused();
        }
        QCOMPARE(visited, c.enterOrder);
        if (w->AdvstGrid1) QCOMPARE(w->AdvstGrid1->currentField(), QString("FyNo"));
        QVERIFY(a.texts().isEmpty());
    }
};

QR_TEST_MAIN(TestLightKeys)
#include "tst_lightkeys.moc"
