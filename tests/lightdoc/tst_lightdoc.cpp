/*
 * Runs one life cycle over five kinds of document through their shared Family interface, then
 * checks what is special to some of them. The builders return unsaved documents; save writes the
 * number into lsh, and the later audit, un-audit, load and delete go by that number. Results are
 * mostly read back by SQL from the tables rather than from the document in memory. The current
 * operator is session state: seed sets op1, and lifeCycle switches to op2 to tell the maker from
 * the editor.
 */
#include "../common/TestHarness.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "parties/CustReceipts.h"
#include "parties/DepositSlip.h"
#include "parties/PauseRequest.h"
#include "purchasing/SupplierPayment.h"
#include <QSqlRecord>
#include <atomic>

// The light-document family over its five members: save, edit by the maker or a GaiDanNo holder,
// audit, un-audit and delete with the fee lines; what the receipts do to a balance, the site-day
// freeze of the deposit slip and the member's end date moved by a pause.
namespace {

using lightdoc::FeeLine;
using lightdoc::Family;
using lightdoc::LightDoc;

// One date shared by the builders, the posted site-day and the racing auditors. printSheet expects
// it as the text 2026-01-15, so the two change together.
const QDate kDay(2026, 1, 15);

// Customers C01 (member, end date 2024-12-31) and C02 (settlement), site S01, on-account customer
// G01, supplier P01, settlement method J1 with its bank, fee items F1 and F2; operators op1 (the
// maker), op2 (GaiDanNo on every member) and op3 (no such right).
void seed()
{
    // C01's end date is the base of the pause arithmetic. C03 has none, which pauseMovesTheEndDate
    // needs for the count from today.
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, Edate) values"
                "('C01','张三','4','2024-12-31'),('C02','李四公司','5',NULL),('S01','一店','1',NULL),"
                "('C03','王五','4',NULL)");
    db::execute("insert into baseCounter_gz(CounterNo, CounterName, Stype) values('G01','挂单甲','4')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName) values('P01','供货一厂')");
    db::execute("insert into baseJies(CodeNo, CodeName, Bank, BankCard) values('J1','转账','工商银行','6222 0001')");
    db::execute("insert into basefy(FyNo, FyName) values('F1','运费'),('F2','装卸费')");
    const QStringList cols = PowerColumns();
    for (const QString form : {"frmCust_inmoney", "frmCust_inmoney_Gz", "frmSup_inmoney", "frmBaseCounter_zzd",
                               "frmBaseCounter_psDateSq"}) {
        // min gives one row even when no module matches, so an unknown form arrives as an empty SN
        // and fails below under its own name, not later as a puzzling edit refusal.
        const QString sn = db::text(db::scalar("select min(SN) from Modules where Power_ID = :p", {{"p", form}}));
        QVERIFY2(!sn.isEmpty(), qPrintable(form));
        for (const auto& [emp, gaidan] : {std::pair{"op2", "1"}, std::pair{"op3", "0"}}) {
            // Each right starts as '1' and only GaiDanNo differs between the two operators, so a
            // refusal of op3 can come from no other right. The values carry their own quotes
            // because they are joined into the SQL text, in the same order as cols.
            QStringList v(cols.size(), "'1'");
            v[cols.indexOf("GaiDanNo")] = QString("'") + gaidan + "'";
            db::execute("insert into Operator(syscode, Emp_Code, SN, " + cols.join(',') + ") values('1', :e, :sn, "
                            + v.join(',') + ")",
                        {{"e", emp}, {"sn", sn}});
        }
    }
    // op1 gets no Operator row here: that he may edit rests on being the document's maker.
    core::setOperator(TCurrUser{.Emp_Code = "op1", .Emp_Name = "制单员"});
}

FeeLine fee(const char* code, const char* name, const char* je)
{
    return FeeLine{.fyno = code, .fyname = name, .je = Fixed::fromString(je)};
}

// Wraps the Fixed itself in the variant, so an amount goes from text to fixed point without
// passing through a double.
QVariant money(const char* t) { return QVariant::fromValue(Fixed::fromString(t)); }

// The party's column names are parameters because customer receipts use cust_no and cust_name
// while the supplier payment uses sup_no and sup_name; the other fields are common to the three.
LightDoc receipt(const QString& party, const QString& partyName, const QString& partyCol, const QString& nameCol)
{
    LightDoc d;
    d.man = "op1";
    d.manName = "制单员";
    d.set(partyCol, party);
    d.set(nameCol, partyName);
    d.set("orderdate", kDay);
    d.set("inmoney", money("500"));
    d.set("yhmoney", money("20"));
    d.set("pay_no", "J1");
    d.set("pay_name", "转账");
    d.set("bank", "工商银行");
    d.set("bankcard", "6222 0001");
    d.set("billno", "B-1");
    d.set("stype", "0");
    d.set("remarks", "一月货款");
    // The empty third line must be dropped by the save: lifeCycle expects two fee rows and a
    // fymoney of 30 + 10 = 40.
    d.lines = {fee("F1", "运费", "30"), fee("F2", "装卸费", "10"), FeeLine{}};
    return d;
}

// Sets the shift by stype_no alone; the name stored beside it, 早班 for 1, is supplied by the save.
LightDoc slip()
{
    LightDoc d;
    d.man = "op1";
    d.manName = "制单员";
    d.set("orderdate", kDay);
    d.set("counterno", "S01");
    d.set("countername", "一店");
    d.set("zr", money("0"));
    d.set("zc", money("100"));
    d.set("stype_no", "1");
    d.set("pay_no", "J1");
    d.set("pay_name", "转账");
    return d;
}

// The name is the same for whichever member is passed. It only has to be non-empty; the end date
// that moves is found by counterno.
LightDoc pause(const QString& member, QDate from, QDate to)
{
    LightDoc d;
    d.man = "op1";
    d.manName = "制单员";
    d.set("orderDate", kDay);
    d.set("counterno", member);
    d.set("countername", "张三");
    d.set("BeginDT", from);
    d.set("EndDT", to);
    return d;
}

// The family is pointed at, not owned, so it must outlive the map. make is a function so that each
// test row gets a fresh document without a number.
struct Member {
    const Family* family;
    std::function<LightDoc()> make;
};

// The keys double as test row names. A misspelt key in a data row would give a default Member with
// a null family, so the names in saveChecks_data must match these exactly.
QMap<QString, Member> members()
{
    return {{"客户收款单", {&parties::custReceipt(), [] { return receipt("C01", "张三", "cust_no", "cust_name"); }}},
            {"挂单客户收款单",
             {&parties::custReceiptGz(), [] { return receipt("G01", "挂单甲", "cust_no", "cust_name"); }}},
            {"供应商付款单",
             {&purchasing::supplierPayment(), [] { return receipt("P01", "供货一厂", "sup_no", "sup_name"); }}},
            {"存款单", {&parties::depositSlip(), slip}},
            {"会员暂停申请", {&parties::pauseRequest(), [] { return pause("C01", QDate(2024, 3, 1), QDate(2024, 3, 10)); }}}};
}

int count(const QString& sql, const db::Params& p = {}) { return db::scalar(sql, p).toInt(); }

// The table name is joined into the text because SQL cannot bind an identifier; the number is
// bound. A flag of 0 means saved, 1 audited.
QString flagOf(const Family& f, const QString& lsh)
{
    return db::text(db::scalar("select flag from " + f.desc().table + " where lsh = :l", {{"l", lsh}}));
}

// The log table is shared by the families, so the caption is matched too: the number alone need
// not tell one family's rows from another's.
int logRows(const Family& f, const QString& lsh, const QString& oper)
{
    return count("select count(*) from T_Operlog where lsh = :l and Oper = :o and Formname = :f",
                 {{"l", lsh}, {"o", oper}, {"f", f.desc().caption}});
}

// A family without a fee table counts as 0 rows, so lifeCycle can make the same call for each
// member.
int feeRows(const Family& f, const QString& lsh)
{
    if (f.desc().feeTable.isEmpty()) return 0;
    return count("select count(*) from " + f.desc().feeTable + " where lsh = :l", {{"l", lsh}});
}

// What a customer owes: sale + fees − allowance − received over his audited rows that are neither
// advance payments nor deposits.
Fixed balance(const QString& cust)
{
    // With a sale of 1000 and an audited receipt this gives 1000 + 40 − 20 − 500 = 520. A row
    // whose stype is NULL also drops out, since "not in" is then unknown; inserted test rows
    // therefore need an stype. coalesce turns the sum over no rows into 0.
    return Fixed::fromVariant(db::scalar("select coalesce(sum(salemoney + fymoney - yhmoney - inmoney), 0) from cust_imoney "
                                         "where cust_no = :c and flag = '1' and stype not in ('1','2')",
                                         {{"c", cust}}));
}

QDate edate(const QString& member)
{
    return db::toDate(db::scalar("select Edate from BaseCounter where CounterNo = :c", {{"c", member}}));
}

} // namespace

class TestLightDoc : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and each data row, so documents, log rows and the operator
    // switched by lifeCycle do not carry over into the next one.
    void init() { QVERIFY(qrtest::freshDatabaseWith(seed).isEmpty()); }

    void lifeCycle_data()
    {
        QTest::addColumn<QString>("member");
        for (const QString& m : members().keys()) QTest::newRow(qPrintable(m)) << m;
    }
    // Save → edit by a GaiDanNo holder (refused for others) → audit → un-audit → delete.
    void lifeCycle()
    {
        QFETCH(QString, member);
        const Member m = members().value(member);
        const Family& f = *m.family;
        const bool fees = !f.desc().feeTable.isEmpty();

        LightDoc doc = m.make();
        // The save fills in doc.lsh, which is why the document is a variable. A first save writes
        // no 修改 row; only the later save under an existing number does.
        QVERIFY(f.save(doc).ok());
        const QString lsh = doc.lsh;
        QVERIFY(!lsh.isEmpty());
        QCOMPARE(flagOf(f, lsh), QString("0"));
        QCOMPARE(feeRows(f, lsh), fees ? 2 : 0);
        QCOMPARE(logRows(f, lsh, "修改"), 0);
        if (fees) QCOMPARE(Fixed::fromVariant(db::scalar("select fymoney from " + f.desc().table + " where lsh = :l", {{"l", lsh}})),
                           Fixed(40));

        // The maker and a GaiDanNo holder may edit; another operator may not.
        QCOMPARE(f.editRefusal(lsh, "OP1"), QString());
        // OP1 passed above for the maker op1, so the code is compared without regard to case. op2
        // passes by right, and op3 is neither maker nor holder.
        QCOMPARE(f.editRefusal(lsh, "op2"), QString());
        QCOMPARE(f.editRefusal(lsh, "op3"), QString("您非制单人，无法修改!！"));

        // From here the log and checkman must show op2, while man has to stay op1: an edit does
        // not take over the document.
        core::setOperator(TCurrUser{.Emp_Code = "op2", .Emp_Name = "改单员"});
        std::optional<LightDoc> stored = f.load(lsh);
        QVERIFY(stored);
        stored->set("remarks", "改过");
        if (fees) {
            QCOMPARE(stored->lines.size(), 2);
            stored->lines[1].fyno.clear();      // a blanked code takes the line out
            stored->lines[1].fyname.clear();
        }
        QVERIFY(f.save(*stored).ok());
        QCOMPARE(db::text(db::scalar("select remarks from " + f.desc().table + " where lsh = :l", {{"l", lsh}})), QString("改过"));
        QCOMPARE(db::text(db::scalar("select man from " + f.desc().table + " where lsh = :l", {{"l", lsh}})), QString("op1"));
        QCOMPARE(logRows(f, lsh, "修改"), 1);
        QCOMPARE(db::text(db::scalar("select Emp_code from T_Operlog where lsh = :l and Oper = '修改'", {{"l", lsh}})),
                 QString("op2"));
        QCOMPARE(feeRows(f, lsh), fees ? 1 : 0);
        // The cleared line still holds its je of 10, yet the total falls from 40 to 30: an amount
        // on a line without a fee code does not count.
        if (fees) QCOMPARE(Fixed::fromVariant(db::scalar("select fymoney from " + f.desc().table + " where lsh = :l", {{"l", lsh}})),
                           Fixed(30));

        QVERIFY(f.audit(lsh).ok());
        QCOMPARE(flagOf(f, lsh), QString("1"));
        QCOMPARE(db::text(db::scalar("select checkman from " + f.desc().table + " where lsh = :l", {{"l", lsh}})), QString("op2"));
        QCOMPARE(f.audit(lsh).message, QString("该单据已经审核,无需再次审核"));
        // Even the maker is refused now; the audited state is decided before the question of who
        // is asking.
        QCOMPARE(f.editRefusal(lsh, "op1"), QString("该单据已经审核,不能修改"));
        QCOMPARE(f.remove(lsh).message, QString("该单据已经审核,不能删除"));

        QVERIFY(f.unAudit(lsh).ok());
        QCOMPARE(flagOf(f, lsh), QString("0"));
        QCOMPARE(db::text(db::scalar("select checkman from " + f.desc().table + " where lsh = :l", {{"l", lsh}})), QString());
        QCOMPARE(f.unAudit(lsh).message, QString("该单据未审核,不能反审核"));
        // The un-audit leaves no log row under this name, unlike the edit and the delete.
        QCOMPARE(logRows(f, lsh, "反审核"), 0);

        // The delete takes the fee rows with it, but its own log row stays and can still be found
        // by the number.
        QVERIFY(f.remove(lsh).ok());
        QCOMPARE(count("select count(*) from " + f.desc().table + " where lsh = :l", {{"l", lsh}}), 0);
        QCOMPARE(feeRows(f, lsh), 0);
        QCOMPARE(logRows(f, lsh, "删除"), 1);
        QCOMPARE(f.editRefusal(lsh, "op1"), QString("该单据不存在,不能修改"));
        QCOMPARE(f.audit(lsh).message, QString("该单据不存在,不能审核"));
    }

    // Required fields in the member's order, each with its message.
    void saveChecks_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("column");
        // A QVariant lets one column carry text, dates and amounts. Each row spoils a single field
        // of an otherwise valid document, so the message can only come from that field.
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("receipt customer") << "客户收款单" << "cust_name" << QVariant("") << "客户不能为空!";
        QTest::newRow("receipt date") << "客户收款单" << "orderdate" << QVariant(QDate()) << "到款日期不能为空!";
        QTest::newRow("receipt method") << "客户收款单" << "pay_name" << QVariant("") << "结算方式不能为空!";
        QTest::newRow("payment date") << "供应商付款单" << "orderdate" << QVariant(QDate()) << "付款日期不能为空!";
        QTest::newRow("slip site") << "存款单" << "countername" << QVariant("") << "场地输入错误，请重新选择!";
        // zr is already 0 in slip(), so this makes both amounts zero. A zero zr beside a zc of 100
        // is accepted elsewhere.
        QTest::newRow("slip amounts") << "存款单" << "zc" << money("0") << "存款金额 不能为0!";
        QTest::newRow("slip shift") << "存款单" << "stype_no" << QVariant("0") << "班次 不能为空!";
        QTest::newRow("pause member") << "会员暂停申请" << "countername" << QVariant("") << "会员输入错误，请重新选择!";
        QTest::newRow("pause end") << "会员暂停申请" << "EndDT" << QVariant(QDate()) << "终止日期不能为空!";
        // The pause starts on 2024-03-01 and 2024 is a leap year, so this end is just one day too
        // early. An end equal to the start is valid and counts as one day.
        QTest::newRow("pause reversed") << "会员暂停申请" << "EndDT" << QVariant(QDate(2024, 2, 29))
                                        << "终止日期不能小于起始日期!";
    }
    void saveChecks()
    {
        QFETCH(QString, member);
        QFETCH(QString, column);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        const Member m = members().value(member);
        LightDoc doc = m.make();
        doc.set(column, value);
        const goodsdoc::Result r = m.family->save(doc);
        QCOMPARE(r.message, message);
        // A refused save must leave no row behind, not merely return the message.
        QCOMPARE(count("select count(*) from " + m.family->desc().table), 0);
    }

    // 到款 500, 优惠 20, fees 30 + 10: fymoney 40, and the audit lowers the balance by 480. Advance
    // payments and deposits leave it; a sale row under the receipt's number is never touched.
    void receiptMovesTheBalance()
    {
        const Family& f = parties::custReceipt();
        db::execute("insert into cust_imoney(lsh, Ys_lsh, cust_no, cust_name, salemoney, flag, mark, stype) "
                    "values('X1','X1','C01','张三',1000,'1','1','0')");
        QCOMPARE(balance("C01"), Fixed(1000));
        LightDoc doc = receipt("C01", "张三", "cust_no", "cust_name");
        QVERIFY(f.save(doc).ok());
        QCOMPARE(doc.money("fymoney"), Fixed(40));
        QCOMPARE(balance("C01"), Fixed(1000));      // saved is not yet counted
        // A sale row under the same number as the receipt.
        db::execute("insert into cust_imoney(lsh, Ys_lsh, cust_no, salemoney, flag, mark, stype) "
                    "values(:l, :l, 'C02', 77, '1', '1', '0')", {{"l", doc.lsh}});
        QVERIFY(f.audit(doc.lsh).ok());
        QCOMPARE(balance("C01"), Fixed(520));
        QVERIFY(f.unAudit(doc.lsh).ok());
        QCOMPARE(balance("C01"), Fixed(1000));
        QVERIFY(f.remove(doc.lsh).ok());
        // The sale row shares the receipt's number, so un-audit and delete must select by more
        // than lsh. Otherwise the un-audit would have reset this row's flag, or the delete would
        // have removed it.
        QCOMPARE(qrtest::rowsText("select cust_no, salemoney from cust_imoney where lsh = '" + doc.lsh + "'"),
                 QStringList{"C02|77.00"});
        QCOMPARE(count("select count(*) from cust_imoney where lsh = :l and mark = '1' and flag = '1'", {{"l", doc.lsh}}), 1);

        for (const char* type : {"1", "2"}) {
            LightDoc advance = receipt("C01", "张三", "cust_no", "cust_name");
            advance.set("stype", type);
            QVERIFY(f.save(advance).ok());
            QVERIFY(f.audit(advance.lsh).ok());
            QCOMPARE(balance("C01"), Fixed(1000));
        }
    }

    // Amounts are typed text read by the fixed-point parser, never a guess.
    void amountsAreParsed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("value");
        // Empty text is a valid zero, while unreadable text gives no value at all; the optional
        // keeps the two apart.
        QTest::newRow("empty") << "" << true << "0.0000";
        QTest::newRow("cents") << "9.99" << true << "9.9900";
        QTest::newRow("negative") << "-100" << true << "-100.0000";
        QTest::newRow("garbled") << "1-2.3.4" << false << "";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("too long") << "123456789012345" << false << "";
    }
    void amountsAreParsed()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, value);
        const std::optional<Fixed> f = lightdoc::amountOf(text);
        QCOMPARE(f.has_value(), ok);
        if (ok) QCOMPARE(f->toString(4), value);
    }

    // A slip of 存款额 100 alone stores zr 0, zrc −100; a posted site-day refuses its audit and
    // un-audit until the day is taken back.
    void postedSiteDayFreezesSlips()
    {
        const Family& f = parties::depositSlip();
        LightDoc doc = slip();
        QVERIFY(f.save(doc).ok());
        // zrc is zr − zc, here 0 − 100 = −100.
        QCOMPARE(qrtest::rowsText("select zr, zc, zrc, stype_name from basecounter_zzd"), QStringList{"0.00|100.00|-100.00|早班"});
        // The posted row matches the slip by site S01 and date kDay. Posting is done by direct
        // insert so that it can be switched on and off around each step.
        auto post = [] {
            db::execute("insert into basecounter_jzday(lsh, orderdate, counterno, flag) values('RJ1', :d, 'S01', '1')",
                        {{"d", db::dateText(kDay)}});
        };
        auto unpost = [] { db::execute("delete from basecounter_jzday"); };
        post();
        QCOMPARE(f.audit(doc.lsh).message, QString("该柜台-日期 已经日结转,不能再存款审核"));
        QCOMPARE(flagOf(f, doc.lsh), QString("0"));
        unpost();
        QVERIFY(f.audit(doc.lsh).ok());
        post();
        QCOMPARE(f.unAudit(doc.lsh).message, QString("该柜台-日期 已经日结转,不能再存款反审核"));
        QCOMPARE(flagOf(f, doc.lsh), QString("1"));
        // sameDaySlips lists audited slips only: one while the flag is 1, none after the un-audit
        // below, though the slip itself still exists.
        QCOMPARE(parties::sameDaySlips("S01", kDay).size(), 1);
        unpost();
        QVERIFY(f.unAudit(doc.lsh).ok());
        QCOMPARE(parties::sameDaySlips("S01", kDay).size(), 0);
    }

    // The audit moves Edate later by sqDay, the un-audit back exactly; a member without an end
    // date counts from today.
    void pauseMovesTheEndDate()
    {
        const Family& f = parties::pauseRequest();
        LightDoc one = pause("C01", QDate(2024, 3, 1), QDate(2024, 3, 1));
        QVERIFY(f.save(one).ok());
        // Both end days count, so a pause from 1 March to 1 March is 1 day, and 1 to 10 March is
        // 10.
        QCOMPARE(db::scalar("select SqDay from basecounter_psDateSQ where lsh = :l", {{"l", one.lsh}}).toInt(), 1);

        LightDoc ten = pause("C01", QDate(2024, 3, 1), QDate(2024, 3, 10));
        QVERIFY(f.save(ten).ok());
        QVERIFY(f.audit(ten.lsh).ok());
        // 2024-12-31 plus 10 days. The one-day request saved above is not audited, so it adds
        // nothing here and is missing from auditedPauses.
        QCOMPARE(edate("C01"), QDate(2025, 1, 10));
        QCOMPARE(parties::auditedPauses("C01").size(), 1);
        QVERIFY(f.unAudit(ten.lsh).ok());
        QCOMPARE(edate("C01"), QDate(2024, 12, 31));

        LightDoc open = pause("C03", QDate(2024, 3, 1), QDate(2024, 3, 5));
        QVERIFY(f.save(open).ok());
        const QDate today = db::serverNow().date();
        QVERIFY(f.audit(open.lsh).ok());
        QCOMPARE(edate("C03"), today.addDays(5));
        QVERIFY(f.unAudit(open.lsh).ok());
        // The un-audit subtracts the 5 days from the stored date, so C03 ends with today as his
        // end date and not with the empty one he started with.
        QCOMPARE(edate("C03"), today);
    }

    // Two desks audit the same request at once: one wins, the end date moves once.
    void twoDesksAuditOnce()
    {
        if (!qrtest::onPostgres()) QSKIP("desks racing on one row: the PostgreSQL round");
        const Family& f = parties::pauseRequest();
        LightDoc doc = pause("C01", QDate(2024, 3, 1), QDate(2024, 3, 10));
        QVERIFY(f.save(doc).ok());
        // Atomic because both desks run the lambda below at the same time and count into the same
        // two variables.
        std::atomic<int> done{0}, refused{0};
        const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
            // The auditor is passed in explicitly, one code per desk, together with the desk's own
            // connection, so the race does not depend on the shared session operator.
            const goodsdoc::Auditor a{.code = "op" + QString::number(desk + 1), .name = "审核员",
                                      .at = QDateTime(kDay, QTime(10, 0))};
            try {
                const goodsdoc::Result r = f.audit(c, doc.lsh, a);
                (r.ok() ? done : refused)++;
            } catch (const db::DbError&) {
                // The loser may get a refusal as a result or a database error, depending on where
                // the two meet; either counts as refused.
                refused++;
            }
        });
        QCOMPARE(unconnected, 0);
        QCOMPARE(done.load(), 1);
        QCOMPARE(refused.load(), 1);
        // Ten days added once. Had both audits gone through, the date would be 2025-01-20.
        QCOMPARE(edate("C01"), QDate(2025, 1, 10));
    }

    // The fixed-cell print of 客户到款: the draft title until audited, the header cells only.
    void printSheet()
    {
        const Family& f = purchasing::supplierPayment();
        LightDoc doc = receipt("P01", "供货一厂", "sup_no", "sup_name");
        QVERIFY(f.save(doc).ok());
        goodsdoc::PrintSheet s = f.printSheet(*f.load(doc.lsh));
        QCOMPARE(s.title, QString("供应商付款(草稿)"));
        // Keyed by row and column, so the order in which the sheet lists its cells does not
        // matter; a cell that is not there reads as empty text and fails its comparison.
        QMap<std::pair<int, int>, QString> cells;
        for (const goodsdoc::PrintCell& c : s.cells) cells[{c.row, c.col}] = c.text;
        QCOMPARE(cells.value({3, 3}), doc.lsh);
        QCOMPARE(cells.value({3, 7}), QString("500.00"));
        QCOMPARE(cells.value({3, 11}), QString("2026-01-15"));
        QCOMPARE(cells.value({4, 1}), QString(" 供应商 ："));
        QCOMPARE(cells.value({4, 3}), QString("供货一厂"));
        QCOMPARE(cells.value({5, 7}), QString("转账"));
        QCOMPARE(cells.value({5, 11}), QString("6222 0001"));
        QVERIFY(f.audit(doc.lsh).ok());
        // The audit went by number and left doc as it was, so the document is loaded again for the
        // title to follow the stored flag.
        QCOMPARE(f.printSheet(*f.load(doc.lsh)).title, QString("供应商付款单"));
    }
};

QR_TEST_MAIN(TestLightDoc)
#include "tst_lightdoc.moc"
