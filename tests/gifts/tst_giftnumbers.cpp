#include "tests/common/TestHarness.h"
#include "db/procedures/Numbering.h"
#include "platform/db/Db.h"

using proc::Get_Code;
using proc::reserveDocCodes;
using proc::takeDocCode;

// The number keys of the central and the site profit-and-loss documents, "LSSTOR" and "LsSTOR",
// differ only in letter case, which both engines' text columns ignore: each still counts on its own.
class TestGiftNumbers : public QObject {
    Q_OBJECT

    static QString tail(const QString& code) { return code.left(2) + ":" + code.right(5); }

private slots:
    void init() { qrtest::freshDatabase(); }

    void keysDifferingInCaseCountApart()
    {
        QCOMPARE(tail(Get_Code("LsSTOR")), QString("Ls:00001"));
        QCOMPARE(tail(Get_Code("LSSTOR")), QString("LS:00001"));
        QCOMPARE(tail(Get_Code("LSSTOR")), QString("LS:00002"));
        QCOMPARE(tail(Get_Code("LsSTOR")), QString("Ls:00002"));
        // Blocks taken ahead (PostgreSQL) keep them apart as well.
        reserveDocCodes("LsSTOR");
        QCOMPARE(tail(takeDocCode("LsSTOR")), QString("Ls:00003"));
        QCOMPARE(tail(takeDocCode("LSSTOR")), QString("LS:00003"));
        // The column itself compares without case: that is why the rows must differ in more.
        QCOMPARE(db::scalar("select count(*) from Sys_CodeNo where instr = 'lsstor'").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from Sys_CodeNo where instr like 'ls%'").toInt(), 2);
    }

    // A database whose two kinds shared one counter goes on after its last number.
    void aSharedCounterGoesOn()
    {
        const QString today = Get_Code("LSSTOR").mid(2, 6);
        db::execute("update Sys_CodeNo set curno = 7 where instr = 'LSSTOR'");
        QCOMPARE(Get_Code("LsSTOR"), "Ls" + today + "00008");
        QCOMPARE(Get_Code("LSSTOR"), "LS" + today + "00008");
        QCOMPARE(Get_Code("LsSTOR"), "Ls" + today + "00009");
    }
};

QR_TEST_MAIN(TestGiftNumbers)
#include "tst_giftnumbers.moc"
