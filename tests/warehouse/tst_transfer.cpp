#include "../common/TestHarness.h"
#include "core/Session.h"
#include "families/goodsdoc/DocLookups.h"
#include "warehouse/Transfer.h"
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <thread>

// The transfer on the goods-document engine: pricing of an entered code, the save's checks, the
// life cycle with its stock and log rows, the month-end lock over both warehouses, and several
// desks at once on PostgreSQL.
namespace {

using warehouse::Transfer;
using goodsdoc::GoodsLine;

// Warehouses 01 总仓, 02 分仓, 03 三仓. G1 可乐 (个; 箱 of 24) stocked in 01: 100 at 7.3333;
// G2 雪碧 stocked only in 02. The operator is Admin: every goods category is his.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName) values('01','总仓'),('02','分仓'),('03','三仓')");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, gg, unit, xiaolb) values"
                "('G1','可乐','500ml','个','A'),('G2','雪碧','','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, flag) values"
                "('G1','个',1,8,12.5,'0','0'),('G1','箱',24,150,240,'1','0'),('G2','个',1,2,4,'0','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                "('01','G1',100,7.3333,733.33),('02','G2',5,2,10)");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "仓管员"});
}

GoodsLine line(const QString& code, Fixed num, const QString& unit = "个")
{
    std::optional<GoodsLine> l = warehouse::transferLine(code, "01");
    if (!l) qFatal("no goods %s", qPrintable(code));
    if (unit != l->unit && !warehouse::changeTransferUnit(*l, unit, "01")) qFatal("no unit");
    l->setNum(num);
    return *l;
}

// From 01 to 02 on 2026-01-15: one 箱 and 6 个 of G1, 30 pieces.
Transfer transfer()
{
    Transfer t{.orderdate = QDate(2026, 1, 15), .storeRno = "02", .storeRname = "分仓", .storeno = "01",
               .storename = "总仓", .man = "Admin", .manName = "仓管员", .remarks = "补货"};
    t.lines = {line("G1", Fixed(1), "箱"), line("G1", Fixed(6))};
    return t;
}

Fixed num(const QString& sql, const db::Params& p = {}) { return Fixed::fromVariant(db::scalar(sql, p)); }
Fixed stock(const QString& store, const QString& matno = "G1")
{
    return num("select coalesce(sum(num), 0) from mat_kc where storeno = :s and matno = :m", {{"s", store}, {"m", matno}});
}
int logRows(const QString& lsh, const QString& oper)
{
    return db::scalar("select count(*) from T_Operlog where lsh = :l and Oper = :o", {{"l", lsh}, {"o", oper}}).toInt();
}
QString flag(const QString& lsh)
{
    return db::text(db::scalar("select flag from Mat_YKmt where lsh = :l", {{"l", lsh}}));
}
// Everything an action may change.
QStringList snapshot()
{
    return qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by storeno, matno")
        + qrtest::rowsText("select lsh, flag, checkman, orderdate from Mat_YKmt order by lsh")
        + qrtest::rowsText("select lsh, Matno, Unit, num, hsnum, almoney from Mat_YKdt order by ord")
        + qrtest::rowsText("select lsh, Oper from T_Operlog order by lsh, Oper");
}

} // namespace

class TestTransfer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // A code entered for the out warehouse: the goods' base unit at sale price, the stock's cost
    // as whole per cent; goods without stock row there are not found.
    void enteredCodeIsPricedFromTheOutWarehouse()
    {
        const auto l = warehouse::transferLine(" g1 ", "01");
        QVERIFY(l);
        QCOMPARE(l->matname, QString("可乐"));
        QCOMPARE(l->gg, QString("500ml"));
        QCOMPARE(l->unit, QString("个"));
        QCOMPARE(l->hsl, Fixed(1));
        QCOMPARE(l->price, Fixed::fromString("12.5"));
        QCOMPARE(l->discount, Fixed(59));          // 7.3333 × 100 / 12.5 = 58.67
        QVERIFY(!warehouse::transferLine("G2", "01"));
        QVERIFY(!warehouse::transferLine("G9", "01"));

        GoodsLine box = *l;
        box.setNum(Fixed(48));
        QVERIFY(warehouse::changeTransferUnit(box, "箱", "01"));
        QCOMPARE(box.num, Fixed(2));
        QCOMPARE(box.hsnum(), Fixed(48));
        QCOMPARE(box.price, Fixed(240));
        QCOMPARE(box.discount, Fixed(73));          // 24 × 7.3333 × 100 / 240 = 73.33
        QVERIFY(!warehouse::changeTransferUnit(box, "桶", "01"));
    }

    // Goods outside the operator's categories are not found, and a line of them already in the
    // document (pasted, or entered by another operator) refuses the save.
    void categoryScope()
    {
        Transfer t = transfer();
        core::setOperator(TCurrUser{.Emp_Code = "E2", .Emp_Name = "仓管员"});
        QVERIFY(!warehouse::transferLine("G1", "01"));
        QCOMPARE(warehouse::saveTransfer(t).message, QString("第1行商品不在您可用的商品类别内,不能保存!"));
        QCOMPARE(db::scalar("select count(*) from Mat_YKmt").toInt(), 0);
    }

    // The save's checks in their order: nothing is written on a refusal.
    void saveRefuses_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no in warehouse") << 0 << "入库不能为空,请输入数据";
        QTest::newRow("no out warehouse") << 1 << "出库不能为空,请输入数据";
        QTest::newRow("no date") << 2 << "调拨日期不能为空,请输入数据";
        QTest::newRow("same warehouses") << 3 << "入库不能与出库一样";
        QTest::newRow("code without name") << 4 << "第2行与品名为空,不能保存!";
        QTest::newRow("no unit") << 5 << "第2行与单位为空,不能保存!";
        QTest::newRow("rate 0") << 6 << "第2行与换算率不能为0或空,不能保存!";
        QTest::newRow("pasted line the out warehouse does not stock") << 7 << "第2行商品在该仓库没有库存记录,不能保存!";
    }
    void saveRefuses()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        Transfer t = transfer();
        GoodsLine& second = t.lines[1];
        switch (fault) {
        case 0: t.storeRname.clear(); break;
        case 1: t.storename.clear(); break;
        case 2: t.orderdate = QDate(); break;
        case 3: t.storeRno = "01", t.storeRname = "总仓"; break;
        case 4: second.matname.clear(); break;
        case 5: second.unit.clear(); break;
        case 6: second.hsl = Fixed(0); break;
        case 7: second = GoodsLine{.matno = "G2", .matname = "雪碧", .unit = "个", .hsl = Fixed(1), .num = Fixed(1)}; break;
        }
        const QStringList before = snapshot();
        const goodsdoc::Result r = warehouse::saveTransfer(t);
        QCOMPARE(r.message, message);
        QVERIFY(t.lsh.isEmpty());
        QCOMPARE(snapshot(), before);
    }

    // What a save stores: every value bound and as computed, amounts as typed.
    void saveStoresTheLinesAndTotals()
    {
        Transfer t = transfer();
        t.lines << GoodsLine{};                                  // the grid's empty last row
        goodsdoc::typeAmount(t.lines[1], Fixed::fromString("44.99"), Fixed(0));
        QVERIFY(warehouse::saveTransfer(t).ok());
        QVERIFY(!t.lsh.isEmpty());
        QCOMPARE(qrtest::rowsText("select Matno, Unit, hsl, price, discount, num, hsnum, zkMoney, almoney "
                                  "from Mat_YKdt order by ord"),
                 QStringList({"G1|箱|24.00|240.00|73.00|1.00|24.00|175.20|175.20",
                              "G1|个|1.00|12.71|59.00|6.00|6.00|44.99|44.99"}));
        QCOMPARE(db::text(db::scalar("select storeRno || '|' || storeRname || '|' || storeno || '|' || storename "
                                     "|| '|' || man || '|' || flag || '|' || mark from Mat_YKmt")),
                 QString("02|分仓|01|总仓|Admin|0|0"));
        QCOMPARE(qrtest::rowsText("select isprint, hjsl, hjje, hjlsje from Mat_YKmt"),
                 QStringList({"0.00|7.00|220.19|316.25"}));
        QCOMPARE(db::text(db::scalar("select orderdate from Mat_YKmt")).left(10), QString("2026-01-15"));
        QCOMPARE(t.lines.size(), 3);
        QVERIFY(t.lines[0].ord > 0 && t.lines[1].ord > 0);
        const auto loaded = warehouse::loadTransfer(t.lsh);
        QVERIFY(loaded);
        QCOMPARE(loaded->lines.size(), 2);
        QCOMPARE(loaded->lines[1].almoney(), Fixed::fromString("44.99"));
        QCOMPARE(loaded->lines[1].price, Fixed::fromString("12.709"));   // 44.99 × 100 / 59 / 6
    }

    // An edit rewrites the kept lines, deletes the removed ones and logs "修改"; an audited
    // transfer cannot be saved.
    void editSavesAndLogs()
    {
        Transfer t = transfer();
        t.lines << line("G1", Fixed(2));
        QVERIFY(warehouse::saveTransfer(t).ok());
        t.removedOrds = {t.lines[0].ord};
        t.lines.removeFirst();
        t.lines[0].setNum(Fixed(9));
        QVERIFY(warehouse::saveTransfer(t).ok());
        QCOMPARE(qrtest::rowsText("select num, hsnum from Mat_YKdt order by ord"), QStringList({"9.00|9.00", "2.00|2.00"}));
        QCOMPARE(logRows(t.lsh, "修改"), 1);
        QCOMPARE(num("select hjsl from Mat_YKmt"), Fixed(11));
        QVERIFY(warehouse::auditTransfer(t.lsh).ok());
        t.lines[0].setNum(Fixed(1));
        QCOMPARE(warehouse::saveTransfer(t).message, QString("该单据已经审核,不能保存"));
        QCOMPARE(num("select num from Mat_YKdt order by ord limit 1"), Fixed(9));
    }

    // The life cycle moves the goods out of one warehouse into the other at the out warehouse's
    // cost and back, keeps the document's date and names the auditor; each refusal its message.
    void lifeCycleBetweenTwoWarehouses()
    {
        Transfer t = transfer();
        const QStringList stockBefore = qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by storeno, matno");
        QVERIFY(warehouse::saveTransfer(t).ok());
        const QString lsh = t.lsh;
        QCOMPARE(flag(lsh), QString("0"));
        QCOMPARE(stock("01"), Fixed(100));

        auto audited = [&] {
            QCOMPARE(flag(lsh), QString("1"));
            QCOMPARE(db::text(db::scalar("select checkman from Mat_YKmt where lsh = :l", {{"l", lsh}})), QString("Admin"));
            // The audit keeps the document's date.
            QCOMPARE(db::text(db::scalar("select orderdate from Mat_YKmt where lsh = :l", {{"l", lsh}})).left(10),
                     QString("2026-01-15"));
            QCOMPARE(stock("01"), Fixed(70));
            QCOMPARE(stock("02"), Fixed(30));
            // Moved at the out warehouse's cost.
            QCOMPARE(num("select alMoney from mat_kc where storeno = '02' and matno = 'G1'").rounded(2),
                     Fixed::fromString("220.00"));
        };
        auto held = [&] {
            QCOMPARE(flag(lsh), QString("0"));
            QCOMPARE(db::text(db::scalar("select checkman from Mat_YKmt where lsh = :l", {{"l", lsh}})), QString());
            QVERIFY(db::scalar("select checkdate from Mat_YKmt where lsh = :l", {{"l", lsh}}).isNull());
            QCOMPARE(stock("01"), Fixed(100));
            QCOMPARE(stock("02"), Fixed(0));
        };

        QVERIFY(warehouse::auditTransfer(lsh).ok());
        audited();
        QCOMPARE(warehouse::auditTransfer(lsh).message, QString("该单据已经审核,无需再次审核"));
        audited();

        // The un-audit of a goods document writes no log row.
        QVERIFY(warehouse::unAuditTransfer(lsh).ok());
        held();
        QCOMPARE(logRows(lsh, "反审核"), 0);
        QCOMPARE(warehouse::unAuditTransfer(lsh).message, QString("该单据未审核,不能反审核"));
        QCOMPARE(logRows(lsh, "反审核"), 0);

        QVERIFY(warehouse::auditTransfer(lsh).ok());
        audited();
        QCOMPARE(warehouse::deleteTransfer(lsh).message, QString("该单据已经审核,不能删除"));
        audited();
        QCOMPARE(logRows(lsh, "删除"), 0);

        QVERIFY(warehouse::unAuditTransfer(lsh).ok());
        held();
        QCOMPARE(logRows(lsh, "反审核"), 0);
        QVERIFY(warehouse::deleteTransfer(lsh).ok());
        QCOMPARE(logRows(lsh, "删除"), 1);
        QCOMPARE(db::scalar("select count(*) from Mat_YKmt").toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from Mat_YKdt").toInt(), 0);
        QCOMPARE(qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc where num <> 0 order by storeno, matno"),
                 stockBefore);

        QCOMPARE(warehouse::auditTransfer(lsh).message, QString("该单据不存在,不能审核"));
        QCOMPARE(warehouse::unAuditTransfer(lsh).message, QString("该单据不存在,不能反审核"));
        QCOMPARE(warehouse::deleteTransfer(lsh).message, QString("该单据不存在,不能删除"));
    }

    // The lines of one goods item share what it moved in their order, the last line taking the
    // rounding cent, however the server happens to hold them: a line rewritten after the save
    // keeps its place, at every audit.
    void linesShareWhatMovedInTheirOrder()
    {
        Transfer t = transfer();
        t.lines = {line("G1", Fixed(1)), line("G1", Fixed(1)), line("G1", Fixed(1))};
        QVERIFY(warehouse::saveTransfer(t).ok());
        const QList<QSqlRecord> ords = db::records("select ord from Mat_YKdt where lsh = :l order by ord", {{"l", t.lsh}});
        QCOMPARE(ords.size(), 3);
        // A line written anew after the others: on the server its row and its index entry then
        // stand behind theirs, as after an edit on a full page.
        auto rewrite = [&](const QVariant& ord) {
            db::execute("update Mat_YKdt set lsh = lsh || '~' where ord = :o", {{"o", ord}});
            db::execute("update Mat_YKdt set lsh = :l where ord = :o", {{"l", t.lsh}, {"o", ord}});
        };
        rewrite(ords[0].value(0));
        auto shares = [&] {
            QStringList out;
            for (const QSqlRecord& r : db::records("select cbmoney from Mat_YKdt where lsh = :l order by ord", {{"l", t.lsh}}))
                out << Fixed::fromVariant(r.value(0)).toString(2);
            return out;
        };
        // 3 of 100 at 733.33 move 22.00: 7.33, 7.33 and the cent left on the last line.
        const QStringList want{"7.33", "7.33", "7.34"};
        QVERIFY(warehouse::auditTransfer(t.lsh).ok());
        QCOMPARE(shares(), want);
        QVERIFY(warehouse::unAuditTransfer(t.lsh).ok());
        rewrite(ords[1].value(0));
        QVERIFY(warehouse::auditTransfer(t.lsh).ok());
        QCOMPARE(shares(), want);
        QCOMPARE(num("select alMoney from mat_kc where storeno = '02' and matno = 'G1'"), Fixed::fromString("22.00"));
    }

    // An un-audit that posts afresh (another transfer moved the rows since its audit) plans one
    // of its statements once for the connection, that statement alone: what runs after it in the
    // same transaction is planned as the server would.
    void unAuditLeavesThePlanningAsFound()
    {
        if (db::engine() != db::Engine::PostgreSQL) QSKIP("the server's planning");
        Transfer first = transfer(), second = transfer();
        QVERIFY(warehouse::saveTransfer(first).ok());
        QVERIFY(warehouse::saveTransfer(second).ok());
        QVERIFY(warehouse::auditTransfer(first.lsh).ok());
        QVERIFY(warehouse::auditTransfer(second.lsh).ok());
        db::Transaction tx;
        const QString before = db::scalar("select current_setting('plan_cache_mode')").toString();
        QVERIFY(!before.isEmpty());
        QVERIFY(warehouse::unAuditTransfer(first.lsh).ok());
        QCOMPARE(db::scalar("select current_setting('plan_cache_mode')").toString(), before);
        QCOMPARE(stock("02"), Fixed(30));
    }

    // A posting rewrites its stock rows where they stand: on the server a row's new version
    // stays on its page, with room left there, so no index of the stock table takes a new entry
    // for it, however full the table was written.
    void postingUpdatesStockRowsInPlace()
    {
        if (db::engine() != db::Engine::PostgreSQL) QSKIP("the server's pages");
        db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) select '03', 'F' || i, i, 1, i "
                    "from generate_series(1, 2000) i");
        Transfer t = transfer();
        QVERIFY(warehouse::saveTransfer(t).ok());
        db::Transaction tx;
        QVERIFY(warehouse::auditTransfer(t.lsh).ok());
        QVERIFY(warehouse::unAuditTransfer(t.lsh).ok());
        const QSqlRecord r = db::records("select pg_stat_get_xact_tuples_updated('mat_kc'::regclass), "
                                         "pg_stat_get_xact_tuples_hot_updated('mat_kc'::regclass)").value(0);
        QVERIFY(r.value(0).toInt() >= 2);
        QCOMPARE(r.value(1).toInt(), r.value(0).toInt());
    }

    // A transfer that would take more than the out warehouse holds is not audited, and nothing
    // of the audit stays.
    void shortStockRefusesTheWholeAudit()
    {
        Transfer t = transfer();
        t.lines[0].setNum(Fixed(5));                     // 120 pieces + 6
        QVERIFY(warehouse::saveTransfer(t).ok());
        const QStringList before = snapshot();
        QCOMPARE(warehouse::auditTransfer(t.lsh).message, QString("该单据审核失败"));
        QCOMPARE(snapshot(), before);
    }

    // The month-end lock is read from the stored date over both warehouses, on the audit and
    // on the un-audit, and a locked action changes nothing.
    void monthLock_data()
    {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("endDate");
        QTest::addColumn<bool>("blocks");
        QTest::newRow("out warehouse closed past the date") << "01" << "2026-01-31" << true;
        QTest::newRow("out warehouse closed on the date") << "01" << "2026-01-15" << true;
        QTest::newRow("out warehouse closed before the date") << "01" << "2026-01-14" << false;
        QTest::newRow("in warehouse closed past the date") << "02" << "2026-01-31" << true;
        QTest::newRow("in warehouse closed before the date") << "02" << "2025-12-31" << false;
        QTest::newRow("another warehouse closed") << "03" << "2026-12-31" << false;
    }
    void monthLock()
    {
        QFETCH(QString, store);
        QFETCH(QString, endDate);
        QFETCH(bool, blocks);
        const QString closed = QStringLiteral("该时间段仓库已经结转,需反结转！");
        auto close = [&] {
            db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('J1', :s, :e)", {{"s", store}, {"e", endDate}});
        };
        // The audit.
        Transfer t = transfer();
        QVERIFY(warehouse::saveTransfer(t).ok());
        close();
        QStringList before = snapshot();
        goodsdoc::Result r = warehouse::auditTransfer(t.lsh);
        QCOMPARE(r.message, blocks ? closed : QString());
        if (blocks) QCOMPARE(snapshot(), before);
        // The un-audit of a transfer audited before the period was closed.
        db::execute("delete from Mat_jzmt");
        if (blocks) QVERIFY(warehouse::auditTransfer(t.lsh).ok());
        close();
        before = snapshot();
        r = warehouse::unAuditTransfer(t.lsh);
        QCOMPARE(r.message, blocks ? closed : QString());
        if (blocks) QCOMPARE(snapshot(), before);
        QCOMPARE(flag(t.lsh), blocks ? QString("1") : QString("0"));
    }

    // A scan: the unit's barcode, else one goods whose code or name holds the text; the text's
    // own % and _ match only themselves.
    void barcodeSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("found");
        QTest::newRow("barcode of the box") << " 6902 " << int(goodsdoc::BarcodeHit::One) << "G1|箱";
        QTest::newRow("part of a name") << "可" << int(goodsdoc::BarcodeHit::One) << "G1|个";
        QTest::newRow("part of two codes") << "g" << int(goodsdoc::BarcodeHit::Several) << "|";
        QTest::newRow("underscore is no wildcard") << "G_" << int(goodsdoc::BarcodeHit::None) << "|";
        QTest::newRow("percent is no wildcard") << "%" << int(goodsdoc::BarcodeHit::None) << "|";
        QTest::newRow("empty") << "" << int(goodsdoc::BarcodeHit::None) << "|";
    }
    void barcodeSearch()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(QString, found);
        db::execute("update BaseMats_Unit set barcode = '6902' where matno = 'G1' and unit = '箱'");
        const goodsdoc::BarcodeHit hit = goodsdoc::findGoodsByBarcode(text);
        QCOMPARE(int(hit.kind), kind);
        QCOMPARE(hit.matno + "|" + hit.unit, found);
    }

    // The browse buttons by ord, within the operator's own documents when his scope says so;
    // the summary view sums like lines and keeps no keys.
    void browseAndSummary()
    {
        QStringList numbers;
        for (const QString& man : {"Admin", "E2", "Admin"}) {
            Transfer t = transfer();
            t.man = man;
            t.lines << line("G1", Fixed(4));
            QVERIFY(warehouse::saveTransfer(t).ok());
            numbers << t.lsh;
        }
        auto ordOf = [](const QString& lsh) {
            return db::scalar("select ord from Mat_YKmt where lsh = :l", {{"l", lsh}}).toLongLong();
        };
        using goodsdoc::Step;
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::First, 0), numbers[0]);
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Last, 0), numbers[2]);
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Next, ordOf(numbers[0])), numbers[1]);
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Previous, ordOf(numbers[0])), QString());
        const SqlFragment mine("man = :m", {{"m", "Admin"}});
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Next, ordOf(numbers[0]), mine), numbers[2]);
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Previous, ordOf(numbers[2]), mine), numbers[0]);
        // Admin sees every transfer; an operator whose rights do not open the query scope his own.
        QVERIFY(goodsdoc::makerScope("frmMat_YK").isEmpty());
        core::setOperator(TCurrUser{.Emp_Code = "E2", .Emp_Name = "仓管员"});
        QCOMPARE(goodsdoc::neighbour("Mat_YKmt", Step::Last, 0, goodsdoc::makerScope("frmMat_YK")), numbers[1]);
        core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "仓管员"});

        const QList<GoodsLine> sum = goodsdoc::summaryLines("Mat_YKdt", numbers[0]);
        QCOMPARE(sum.size(), 2);
        QCOMPARE(sum[0].unit, QString("箱"));
        QCOMPARE(sum[1].num, Fixed(10));
        QCOMPARE(sum[1].hsnum(), Fixed(10));
        QCOMPARE(sum[1].almoney(), num("select sum(almoney) from Mat_YKdt where lsh = :l and Unit = '个'",
                                       {{"l", numbers[0]}}));
        QCOMPARE(sum[1].ord, qint64(0));
    }

    // ---- several desks ----

    // Two desks audit one transfer at once: one moves the stock, the other is refused; likewise
    // the un-audit.
    void twoDesksAuditAndUnAuditOneTransfer()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        for (int round = 0; round < 4; ++round) {
            Transfer t = transfer();
            QVERIFY(warehouse::saveTransfer(t).ok());
            for (const bool auditing : {true, false}) {
                const QDateTime now = db::serverNow();
                std::atomic<int> done{0}, refused{0}, errors{0};
                const int unconnected = qrtest::runDesks(2, [&](int desk, QSqlDatabase& c) {
                    try {
                        const goodsdoc::Result r =
                            auditing ? warehouse::auditTransfer(c, t.lsh,
                                                                goodsdoc::Auditor{.code = QString("E%1").arg(desk),
                                                                                  .name = "仓管员", .at = now})
                                     : warehouse::unAuditTransfer(c, t.lsh);
                        ++(r.ok() ? done : refused);
                    } catch (const db::DbError&) {
                        ++errors;
                    }
                });
                QCOMPARE(unconnected, 0);
                QCOMPARE(errors.load(), 0);
                QCOMPARE(done.load(), 1);
                QCOMPARE(refused.load(), 1);
                QCOMPARE(stock("01"), auditing ? Fixed(70) : Fixed(100));
                QCOMPARE(stock("02"), auditing ? Fixed(30) : Fixed(0));
            }
            QCOMPARE(logRows(t.lsh, "反审核"), 0);
        }
    }

    // An edit-save racing an audit: whichever comes first, the audited transfer's lines are the
    // ones its stock moved, never lines changed after.
    void editSaveRacingAudit()
    {
        if (!qrtest::onPostgres()) QSKIP("concurrent connections: PostgreSQL round");
        db::execute("update mat_kc set num = 1000, alMoney = 7333.3 where storeno = '01'");
        Fixed moved;
        for (int round = 0; round < 6; ++round) {
            Transfer t = transfer();
            QVERIFY(warehouse::saveTransfer(t).ok());
            std::atomic<bool> go{false};
            goodsdoc::Result audit;
            const QDateTime now = db::serverNow();
            std::thread other([&] {
                {
                    QSqlDatabase c = qrtest::ownConnection("other");
                    while (!go) QThread::yieldCurrentThread();
                    audit = warehouse::auditTransfer(
                        c, t.lsh, goodsdoc::Auditor{.code = "E2", .name = "仓管员", .at = now});
                }
                QSqlDatabase::removeDatabase("other");
            });
            Transfer edit = t;
            edit.removedOrds = {edit.lines[0].ord};
            edit.lines.removeFirst();
            edit.lines[0].setNum(Fixed(2));
            go = true;
            // Later and later: the save first, then the audit first.
            QThread::usleep(4000 * round);
            const goodsdoc::Result saved = warehouse::saveTransfer(edit);
            other.join();
            QVERIFY2(audit.ok(), qPrintable(audit.message));
            QVERIFY(saved.ok() || saved.message == QString("该单据已经审核,不能保存"));
            QCOMPARE(flag(t.lsh), QString("1"));
            const Fixed lines = num("select coalesce(sum(hsnum), 0) from Mat_YKdt where lsh = :l", {{"l", t.lsh}});
            QCOMPARE(lines, saved.ok() ? Fixed(2) : Fixed(30));
            moved += lines;
            QCOMPARE(stock("01"), Fixed(1000) - moved);
            QCOMPARE(stock("02"), moved);
        }
    }
};

QR_TEST_MAIN(TestTransfer)
#include "tst_transfer.moc"
