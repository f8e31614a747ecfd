#include "../common/TestHarness.h"
#include "core/Session.h"
#include "purchasing/PurchaseDoc.h"
#include "purchasing/PurchaseLookups.h"
#include <QSqlRecord>

// The purchasing documents beside the engine's cycle: what each kind's save refuses and stores,
// how a typed code is priced (purchase price, the supplier's last price, units, 总折扣), the
// return's goods limited to the warehouse, an audited order taken into a receipt, and audits
// that are refused without changing anything.
namespace {

using namespace purchasing;
using goodsdoc::GoodsLine;
using goodsdoc::Outcome;

// Warehouses 01 总仓 and 02 分仓 (and 09, closed). Suppliers P1 (discount 0.95), P2 (none), P9
// inactive. G1 可乐: 个 at 8, 箱 of 24 at 150 (the purchase unit); G2 雪碧: 个 at 2. Stock: 100 G1 in
// 01 at 7.3333; G2 has a row in 02 holding nothing. Requester E1 李四 of department D1 采购部.
void seed()
{
    db::execute("insert into basestore(StoreNo, StoreName, static) values('01','总仓','0'),('02','分仓','0'),"
                "('09','旧仓','1')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static, discount) values"
                "('P1','甲商行','0',0.95),('P2','乙商行','0',NULL),('P9','旧商行','1',1)");
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','食品','')");
    db::execute("insert into BaseMats(Matno, MatName, gg, unit, xiaolb) values"
                "('G1','可乐','500ml','个','A'),('G2','雪碧','','个','A')");
    db::execute("insert into BaseMats_Unit(matno, unit, hsl, cgprice, xsprice, mark, iscg, flag) values"
                "('G1','个',1,8,12.5,'0','0','0'),('G1','箱',24,150,240,'1','1','0'),('G2','个',1,2,4,'0','0','0')");
    db::execute("insert into mat_kc(storeno, matno, num, price, alMoney) values"
                "('01','G1',100,7.3333,733.33),('02','G2',0,2,0)");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','采购部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values"
                "('E1','李四','D1','0'),('E2','王五','D1','1')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "管理员"});
}

GoodsLine g1(const QString& unit, Fixed hsl, const QString& price, const QString& num)
{
    return GoodsLine{.matno = "G1", .matname = "可乐", .gg = "500ml", .zunit = "个", .unit = unit, .hsl = hsl,
                     .price = Fixed::fromString(price), .num = Fixed::fromString(num)};
}

// A document of the kind that its save accepts, dated 2026-01-15.
PurchaseDoc doc(Kind k, const QString& supNo = "P1")
{
    PurchaseDoc d{.orderdate = QDate(2026, 1, 15), .man = "Admin", .manName = "管理员", .remarks = "首批"};
    if (k == Kind::Request) {
        d.dueDate = QDate(2026, 1, 22);
        d.deptNo = "D1", d.deptName = "采购部", d.sqNo = "E1", d.sqName = "李四";
    } else {
        d.supNo = supNo, d.supName = supplier(supNo).name, d.storeno = "01", d.storename = "总仓";
        if (k == Kind::Order) d.dueDate = QDate(2026, 1, 22);
    }
    d.lines = {g1("个", Fixed(1), "9.99", "1.5")};
    return d;
}

QString saved(Kind k, PurchaseDoc d)
{
    const goodsdoc::Result r = saveDoc(k, d);
    if (!r.ok()) qFatal("not saved: %s", qPrintable(r.message));
    return d.lsh;
}
QString audited(Kind k, const PurchaseDoc& d)
{
    const QString lsh = saved(k, d);
    const goodsdoc::Result r = auditDoc(k, lsh);
    if (!r.ok()) qFatal("not audited: %s", qPrintable(r.message));
    return lsh;
}

// Everything an audit or un-audit may change.
QStringList snapshot()
{
    return qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by storeno, matno")
        + qrtest::rowsText("select lsh, flag, checkman from Mat_RKmt order by lsh")
        + qrtest::rowsText("select lsh, flag, checkman from Mat_THmt order by lsh")
        + qrtest::rowsText("select lsh, Ys_lsh, mark, salemoney from sup_imoney order by ord")
        + qrtest::rowsText("select lsh, Oper from T_Operlog order by lsh, Oper");
}

} // namespace

class TestPurchasing : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // Each kind's header checks in their order, then the lines; nothing is written.
    void saveRefuses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("field");
        const int rk = int(Kind::Receipt), th = int(Kind::Return), sq = int(Kind::Request), cg = int(Kind::Order);
        QTest::newRow("receipt: supplier code that names none") << rk << "supplier" << "供应商不能为空,请输入数据" << "sup_no";
        QTest::newRow("receipt: warehouse") << rk << "store" << "仓库不能为空,请输入数据" << "storeno";
        QTest::newRow("receipt: date") << rk << "date" << "入库日期不能为空,请输入数据" << "orderdate";
        QTest::newRow("return: date, the receipt's message") << th << "date" << "入库日期不能为空,请输入数据" << "orderdate";
        QTest::newRow("return: line without name") << th << "name" << "第2行与品名为空,不能保存!" << "Matno";
        QTest::newRow("order: supplier before all") << cg << "supplier+date" << "供应商不能为空,请输入数据" << "sup_no";
        QTest::newRow("order: date") << cg << "date" << "采购日期不能为空,请输入数据" << "orderdate";
        QTest::newRow("order: delivery date") << cg << "due" << "交货日期不能为空,请输入数据" << "dueDate";
        QTest::newRow("order: rate 0") << cg << "rate" << "第2行与换算率不能为0或空,不能保存!" << "hsl";
        QTest::newRow("request: department") << sq << "dept" << "部门不能为空,请输入数据" << "Dept_no";
        QTest::newRow("request: requester") << sq << "requester" << "申请人不能为空,请输入数据" << "sqno";
        QTest::newRow("request: date") << sq << "date" << "申请日期不能为空,请输入数据" << "orderdate";
        QTest::newRow("request: delivery date") << sq << "due" << "交货日期不能为空,请输入数据" << "dueDate";
        QTest::newRow("request: no unit") << sq << "unit" << "第2行与单位为空,不能保存!" << "Unit";
    }
    void saveRefuses()
    {
        QFETCH(int, kind);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        QFETCH(QString, field);
        const Kind k = Kind(kind);
        PurchaseDoc d = doc(k);
        d.lines << g1("箱", Fixed(24), "150", "1");
        if (fault.contains("supplier")) d.supNo = "P7", d.supName = supplier("P7").name;
        if (fault.contains("store")) d.storeno = "07", d.storename = storeName("07");
        if (fault.contains("date")) d.orderdate = {};
        if (fault == "due") d.dueDate = {};
        if (fault == "dept") d.deptName.clear();
        if (fault == "requester") d.sqName.clear();
        if (fault == "name") d.lines[1].matname.clear();
        if (fault == "unit") d.lines[1].unit.clear();
        if (fault == "rate") d.lines[1].hsl = Fixed();
        const goodsdoc::Result r = saveDoc(k, d);
        QCOMPARE(r.message, message);
        QCOMPARE(checkDoc(k, d)->field, field);
        QVERIFY(d.lsh.isEmpty());
        QCOMPARE(db::scalar("select count(*) from " + kindInfo(k).headTable).toInt(), 0);
    }

    // What each kind stores of its header and reads back, and an edit that updates it.
    void headerRoundTrip_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("receipt") << int(Kind::Receipt);
        QTest::newRow("return") << int(Kind::Return);
        QTest::newRow("request") << int(Kind::Request);
        QTest::newRow("order") << int(Kind::Order);
    }
    void headerRoundTrip()
    {
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        PurchaseDoc d = doc(k);
        d.yslsh = k == Kind::Receipt ? "CG001" : "";
        d.zdiscount = Fixed(95);
        d.fkMoney = k == Kind::Request || k == Kind::Order ? Fixed::fromString("120.50") : Fixed();
        d.hh = "项目一";
        // A return's discount takes four places; the amount is rounded once to the cent.
        d.lines << g1("箱", Fixed(24), "150", "1");
        d.lines[1].setDiscount(Fixed::fromString("92.5555"));
        QVERIFY(saveDoc(k, d).ok());
        QVERIFY(!d.lsh.isEmpty());
        const auto back = loadDoc(k, d.lsh);
        QVERIFY(back);
        QCOMPARE(back->orderdate, d.orderdate);
        QCOMPARE(back->dueDate, k == Kind::Request || k == Kind::Order ? d.dueDate : QDate());
        QCOMPARE(back->supName, d.supName);
        QCOMPARE(back->storeno, d.storeno);
        QCOMPARE(back->deptName, d.deptName);
        QCOMPARE(back->sqNo, d.sqNo);
        QCOMPARE(back->yslsh, d.yslsh);
        QCOMPARE(back->zdiscount, Fixed(95));
        QCOMPARE(back->fkMoney, d.fkMoney);
        QCOMPARE(back->hh, QString("项目一"));
        QCOMPARE(back->flag, QString("0"));
        QCOMPARE(back->hjje, Fixed::fromString("153.82"));       // 14.99 + 138.83 (150 × 92.5555%)
        QCOMPARE(back->lines.size(), 2);
        QCOMPARE(back->lines[1].discount, Fixed::fromString("92.5555"));
        QCOMPARE(back->lines[1].almoney(), Fixed::fromString("138.83"));

        // An edit: another date and remark, the first line removed.
        PurchaseDoc e = *back;
        e.orderdate = QDate(2026, 1, 16);
        e.remarks = "改";
        e.removedOrds << e.lines.takeFirst().ord;
        QVERIFY(saveDoc(k, e).ok());
        const auto again = loadDoc(k, d.lsh);
        QCOMPARE(again->orderdate, QDate(2026, 1, 16));
        QCOMPARE(again->remarks, QString("改"));
        QCOMPARE(again->lines.size(), 1);
        QCOMPARE(again->hjje, Fixed::fromString("138.83"));
        QCOMPARE(db::scalar("select count(*) from T_Operlog where lsh = :l and Oper = '修改' and Formname = :f",
                            {{"l", d.lsh}, {"f", kindInfo(k).caption}})
                     .toInt(),
                 1);
    }

    // A code typed on a receipt: its base unit at purchase price, unless the supplier's latest
    // audited receipt of the goods in that unit gives another price.
    void receiptPriceHistory()
    {
        const LineEntry p1{.kind = Kind::Receipt, .supNo = "P1"};
        QCOMPARE(purchaseLine("g1", p1)->price, Fixed(8));

        // P1's receipts: an old audited one at 7.5, a newer one at 7.25, a newest one held (unaudited) at 6.
        PurchaseDoc d = doc(Kind::Receipt);
        d.lines = {g1("个", Fixed(1), "7.5", "1")};
        audited(Kind::Receipt, d);
        d.orderdate = QDate(2026, 2, 1);
        d.lines = {g1("个", Fixed(1), "7.25", "1"), g1("箱", Fixed(24), "140", "1")};
        audited(Kind::Receipt, d);
        d.orderdate = QDate(2026, 3, 1);
        d.lines = {g1("个", Fixed(1), "6", "1")};
        saved(Kind::Receipt, d);

        QCOMPARE(purchaseLine("G1", p1)->price, Fixed::fromString("7.25"));
        QCOMPARE(purchaseLine("G1", {.kind = Kind::Receipt, .supNo = "P2"})->price, Fixed(8));
        QCOMPARE(lastPrice("G1", "箱", "P1"), std::optional<Fixed>(Fixed(140)));
        QVERIFY(!lastPrice("G1", "箱", "P2"));

        // Purchase units shown: the goods' purchase unit, priced from the history; another unit
        // keeps the quantity in base units.
        auto box = purchaseLine("G1", {.kind = Kind::Receipt, .supNo = "P1", .useCgUnit = true});
        QCOMPARE(box->unit, QString("箱"));
        QCOMPARE(box->hsl, Fixed(24));
        QCOMPARE(box->price, Fixed(140));
        box->setNum(Fixed::fromString("1.5"));
        QVERIFY(changePurchaseUnit(*box, "个", "P1"));
        QCOMPARE(box->num, Fixed(36));
        QCOMPARE(box->price, Fixed::fromString("7.25"));
        QCOMPARE(box->almoney(), Fixed(261));
        QVERIFY(!changePurchaseUnit(*box, "桶", "P1"));
        QCOMPARE(box->unit, QString("个"));
    }

    // The discount a typed line takes: the receipt's only while discounts are shown, the order's
    // always; 100 when 总折扣 is empty. A request has no price.
    void typedLineDiscount_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("cgDiscount");
        QTest::addColumn<QString>("header");        // empty: 总折扣 empty
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("amount");        // at 9.99 × 1.5
        QTest::newRow("receipt, discounts hidden") << int(Kind::Receipt) << false << "95" << "100" << "8" << "14.99";
        QTest::newRow("receipt, discounts shown") << int(Kind::Receipt) << true << "95" << "95" << "8" << "14.24";
        QTest::newRow("receipt, shown, empty") << int(Kind::Receipt) << true << "" << "100" << "8" << "14.99";
        QTest::newRow("order, hidden") << int(Kind::Order) << false << "80" << "80" << "0" << "11.99";
        QTest::newRow("order, supplier discount 0") << int(Kind::Order) << false << "0" << "0" << "0" << "0";
        QTest::newRow("order, empty") << int(Kind::Order) << true << "" << "100" << "0" << "14.99";
        QTest::newRow("request") << int(Kind::Request) << false << "" << "100" << "0" << "14.99";
    }
    void typedLineDiscount()
    {
        QFETCH(int, kind);
        QFETCH(bool, cgDiscount);
        QFETCH(QString, header);
        QFETCH(QString, discount);
        QFETCH(QString, price);
        QFETCH(QString, amount);
        LineEntry e{.kind = Kind(kind), .supNo = "P2", .cgDiscount = cgDiscount};
        if (!header.isEmpty()) e.headerDiscount = Fixed::fromString(header);
        auto l = purchaseLine("G1", e);
        QVERIFY(l);
        QCOMPARE(l->matname, QString("可乐"));
        QCOMPARE(l->gg, QString("500ml"));
        QCOMPARE(l->unit, QString("个"));
        QCOMPARE(l->hsl, Fixed(1));
        QCOMPARE(l->discount, Fixed::fromString(discount));
        QCOMPARE(l->price, Fixed::fromString(price));
        l->setPrice(Fixed::fromString("9.99"));
        l->setNum(Fixed::fromString("1.5"));
        QCOMPARE(l->almoney(), Fixed::fromString(amount));
    }

    // Goods outside the operator's categories are found by no kind; a return finds only goods
    // its warehouse has a stock row of, whatever the quantity.
    void goodsFound()
    {
        QVERIFY(!purchaseLine("G9", {.kind = Kind::Receipt}));
        QVERIFY(purchaseLine("G2", {.kind = Kind::Receipt}));
        QVERIFY(!purchaseLine("G2", {.kind = Kind::Return, .storeno = "01"}));
        QVERIFY(purchaseLine("G2", {.kind = Kind::Return, .storeno = "02"}));
        QVERIFY(purchaseLine("G1", {.kind = Kind::Return, .storeno = "01"}));
        QVERIFY(!purchaseLine("G1", {.kind = Kind::Return}));
        core::setOperator(TCurrUser{.Emp_Code = "E2", .Emp_Name = "王五"});
        for (Kind k : {Kind::Receipt, Kind::Request, Kind::Order})
            QVERIFY(!purchaseLine("G1", {.kind = k, .storeno = "01"}));
    }

    // Header look-ups: the supplier's discount as per cent, the single active supplier and
    // warehouse, the requester with his department.
    void headerLookups()
    {
        QCOMPARE(supplier(" p1 ").name, QString("甲商行"));
        QCOMPARE(supplier("P1").discount, std::optional<Fixed>(Fixed(95)));
        QVERIFY(!supplier("P2").discount);
        QVERIFY(supplier("P7").name.isEmpty());
        db::execute("update baseSupplier set discount = 0.955 where SupplierNo = 'P2'");
        QCOMPARE(supplier("P2").discount, std::optional<Fixed>(Fixed::fromString("95.5")));

        QVERIFY(soleActiveSupplier().isEmpty());
        QVERIFY(soleActiveStore().isEmpty());
        QVERIFY(newDoc(Kind::Receipt).supNo.isEmpty());
        QVERIFY(newDoc(Kind::Receipt).storeno.isEmpty());
        db::execute("update baseSupplier set static = '1' where SupplierNo = 'P2'");
        db::execute("update basestore set static = '1' where StoreNo = '02'");
        QCOMPARE(soleActiveSupplier(), QString("P1"));
        QCOMPARE(soleActiveStore(), QString("01"));

        // A new receipt or return proposes them; a request or order proposes none.
        const QDate today = db::serverNow().date();
        for (Kind k : {Kind::Receipt, Kind::Return}) {
            const PurchaseDoc d = newDoc(k);
            QCOMPARE(d.orderdate, today);
            QCOMPARE(d.man, QString("Admin"));
            QCOMPARE(d.manName, QString("管理员"));
            QCOMPARE(d.supName, QString("甲商行"));
            QCOMPARE(d.zdiscount, Fixed(95));
            QCOMPARE(d.storename, QString("总仓"));
            QVERIFY(!d.dueDate.isValid());
        }
        for (Kind k : {Kind::Request, Kind::Order}) {
            const PurchaseDoc d = newDoc(k);
            QCOMPARE(d.dueDate, today.addDays(7));
            QVERIFY(d.supNo.isEmpty() && d.storeno.isEmpty());
        }

        QCOMPARE(requester("E1").name, QString("李四"));
        QCOMPARE(deptName(requester("E1").deptNo), QString("采购部"));
        QVERIFY(requester("E2").name.isEmpty());     // left the company
        QVERIFY(requester("E2").deptNo.isEmpty());
    }

    // An audited order goes into a new receipt with its open lines, prices and amounts; the
    // receipt is saved and audited. An order that is not audited (any longer) gives nothing.
    void orderTakenIntoReceipt()
    {
        PurchaseDoc o = doc(Kind::Order);
        o.storeno = "02", o.storename = "分仓";
        o.zdiscount = Fixed(95);
        o.lines = {g1("箱", Fixed(24), "150", "2"), g1("个", Fixed(1), "8", "5"), g1("个", Fixed(1), "9.99", "1.5")};
        o.lines[0].setDiscount(Fixed(95));
        o.lines[2].typedAmount = Fixed(14);
        const QString order = audited(Kind::Order, o);
        db::execute("update Mat_CGdt set flag = '2' where lsh = :l and num = 5", {{"l", order}});   // closed

        PurchaseDoc r = doc(Kind::Receipt, "P2");
        r.lines.clear();
        QVERIFY(takeOrder(r, order));
        QCOMPARE(r.yslsh, order);
        QCOMPARE(r.supNo, QString("P1"));
        QCOMPARE(r.supName, QString("甲商行"));
        QCOMPARE(r.storeno, QString("02"));
        QCOMPARE(r.storename, QString("分仓"));
        QCOMPARE(r.remarks, QString("首批"));
        QCOMPARE(r.zdiscount, Fixed(95));
        QCOMPARE(r.lines.size(), 2);
        QCOMPARE(r.lines[0].ord, qint64(0));
        QCOMPARE(r.lines[0].unit, QString("箱"));
        QCOMPARE(r.lines[0].hsnum(), Fixed(48));
        QCOMPARE(r.lines[0].almoney(), Fixed(285));
        QCOMPARE(r.lines[1].almoney(), Fixed(14));       // the typed amount stays
        r.lines[0].setNum(Fixed(3));                      // more arrived than ordered: taken as it came
        const QString lsh = audited(Kind::Receipt, r);
        QCOMPARE(qrtest::rowsText("select num from mat_kc where storeno = '02' and matno = 'G1'"),
                 QStringList{"73.50"});
        QCOMPARE(qrtest::rowsText("select salemoney, sup_no from sup_imoney where Ys_lsh = '" + lsh + "'"),
                 QStringList{"441.50|P1"});
        QCOMPARE(db::text(db::scalar("select yslsh from Mat_RKmt where lsh = :l", {{"l", lsh}})), order);

        // The order is still open: it can be taken again (nothing closes its lines).
        PurchaseDoc again;
        QVERIFY(takeOrder(again, order));
        QCOMPARE(again.lines.size(), 2);

        QVERIFY(unAuditDoc(Kind::Order, order).ok());
        PurchaseDoc none = doc(Kind::Receipt, "P2");
        QVERIFY(!takeOrder(none, order));
        QCOMPARE(none.supNo, QString("P2"));
        QCOMPARE(none.lines.size(), 1);
        QVERIFY(!takeOrder(none, "CG-none"));
    }

    // An order line holds in RKnum the base quantity that audited receipts took from it: each
    // receipt line goes to the order's lines of its goods in its own unit first, up to what they
    // lack, the rest on the first; each un-audit takes back the same. A receipt without an order
    // marks nothing; the payables row carries tmark '0'.
    void receivedQuantityOnTheOrder()
    {
        PurchaseDoc o = doc(Kind::Order);
        o.lines = {g1("箱", Fixed(24), "150", "2"), g1("个", Fixed(1), "8", "5")};     // 48 + 5 个
        const QString order = audited(Kind::Order, o);
        auto received = [&] {
            return qrtest::rowsText("select RKnum from Mat_CGdt where lsh = '" + order + "' order by ord");
        };
        QCOMPARE(received(), (QStringList{"0.00", "0.00"}));

        PurchaseDoc first = doc(Kind::Receipt);
        QVERIFY(takeOrder(first, order));
        first.lines[1].setNum(Fixed::fromString("1.5"));            // 48 + 1.5 arrived
        const QString a = audited(Kind::Receipt, first);
        QCOMPARE(received(), (QStringList{"48.00", "1.50"}));
        QCOMPARE(db::text(db::scalar("select tmark from sup_imoney where Ys_lsh = :l", {{"l", a}})), QString("0"));

        PurchaseDoc second = doc(Kind::Receipt);
        QVERIFY(takeOrder(second, order));
        second.lines = {second.lines[1]};                           // 5 个 more than the 3.5 still open
        const QString b = audited(Kind::Receipt, second);
        QCOMPARE(received(), (QStringList{"48.00", "6.50"}));
        audited(Kind::Receipt, doc(Kind::Receipt));                 // no order: nothing marked
        QCOMPARE(received(), (QStringList{"48.00", "6.50"}));

        QVERIFY(unAuditDoc(Kind::Receipt, a).ok());
        QCOMPARE(received(), (QStringList{"0.00", "5.00"}));
        QVERIFY(unAuditDoc(Kind::Receipt, b).ok());
        QCOMPARE(received(), (QStringList{"0.00", "0.00"}));
        QVERIFY(auditDoc(Kind::Receipt, a).ok());
        QCOMPARE(received(), (QStringList{"48.00", "1.50"}));
    }

    // RKnum is a sum the statement works out: at the column's edge, the audit of a receipt that
    // pushes it beyond is refused aloud, naming the column, and leaves stock, order and receipt
    // as they were; just inside, it is stored exactly. On either engine.
    void receivedQuantityKeepsToTheColumn_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("pushed beyond") << "99999999999999" << "";
        QTest::newRow("just inside") << "99999999999998" << "99999999999999";
    }
    void receivedQuantityKeepsToTheColumn()
    {
        QFETCH(QString, start);
        QFETCH(QString, stored);
        PurchaseDoc o = doc(Kind::Order);
        o.lines = {g1("个", Fixed(1), "8", "1")};
        const QString order = audited(Kind::Order, o);
        PurchaseDoc r = doc(Kind::Receipt);
        QVERIFY(takeOrder(r, order));
        const QString lsh = saved(Kind::Receipt, r);
        db::execute("update Mat_CGdt set RKnum = :n where lsh = :l", {{"n", QVariant::fromValue(Fixed::fromString(start))}, {"l", order}});
        const QStringList before = qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by 1, 2");
        const QString said = qrtest::figureRefusal([&] {
            const goodsdoc::Result a = auditDoc(Kind::Receipt, lsh);
            return a.ok() ? QString() : a.message;
        });
        if (!stored.isEmpty()) {
            QVERIFY2(said.isEmpty(), qPrintable(said));
            QCOMPARE(Fixed::fromVariant(db::scalar("select RKnum from Mat_CGdt where lsh = :l", {{"l", order}})).toString(0),
                     stored);
            return;
        }
        QVERIFY2(qrtest::refusesBeyondColumn(said, "Mat_CGdt.RKnum"), qPrintable(said));
        QCOMPARE(Fixed::fromVariant(db::scalar("select RKnum from Mat_CGdt where lsh = :l", {{"l", order}})).toString(0), start);
        QCOMPARE(qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by 1, 2"), before);
        QCOMPARE(db::text(db::scalar("select flag from Mat_RKmt where lsh = :l", {{"l", lsh}})), QString("0"));
    }

    // The orders offered to a receipt: audited ones with an open line.
    void openOrders()
    {
        PurchaseDoc o = doc(Kind::Order);
        const QString held = saved(Kind::Order, o);
        const QString open = audited(Kind::Order, o);
        const QString closed = audited(Kind::Order, o);
        db::execute("update Mat_CGdt set flag = '2' where lsh = :l", {{"l", closed}});
        o.lines.clear();
        const QString empty = audited(Kind::Order, o);
        QVERIFY(!held.isEmpty() && !empty.isEmpty());
        const SqlFragment c = openOrderCondition();
        QCOMPARE(qrtest::rowsText("select lsh from Mat_CGmt a where " + c.sql), QStringList{open});
    }

    // Audits and un-audits that are refused leave stock, flags, the ledger and the log as they were.
    void refusalsChangeNothing_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("return above the stock") << "short return" << "该单据审核失败";
        QTest::newRow("receipt in a closed month") << "closed receipt" << "该时间段仓库已经结转,需反结转！";
        QTest::newRow("return in a closed month") << "closed return" << "该时间段仓库已经结转,需反结转！";
        // The un-audit's own words: the goods, the warehouse, what is held and what it would take.
        QTest::newRow("un-audit of a receipt whose goods left") << "sold receipt"
                                                                << "反审核库存不足: 商品 G1 在仓库 01 只有 40, 该单据需要 48, 该单据不能反审核";
        QTest::newRow("un-audit in a month closed since") << "closed later" << "该时间段仓库已经结转,需反结转！";
        QTest::newRow("un-audit of a return after a payment on it") << "paid return" << "";
    }
    void refusalsChangeNothing()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const bool isReturn = fault.contains("return");
        const Kind k = isReturn ? Kind::Return : Kind::Receipt;
        PurchaseDoc d = doc(k);
        QString lsh;
        if (fault == "short return") d.lines = {g1("箱", Fixed(24), "150", "5")};   // 120 > 100
        if (fault.startsWith("closed") && fault != "closed later")
            db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('J1','01','2026-01-31')");
        if (fault == "sold receipt" || fault == "closed later" || fault == "paid return") {
            d.lines = {g1("箱", Fixed(24), "150", "2")};
            lsh = audited(k, d);
        } else {
            lsh = saved(k, d);
        }
        if (fault == "sold receipt") db::execute("update mat_kc set num = 40 where storeno = '01'");
        if (fault == "closed later")
            db::execute("insert into Mat_jzmt(lsh, StoreNo, EndDate) values('J1','01','2026-01-31')");
        if (fault == "paid return")
            db::execute("insert into sup_imoney(lsh, Ys_lsh, sup_no, mark, flag, inmoney) values('F1', :l, 'P1', '0', '1', 50)",
                        {{"l", lsh}});
        const QStringList before = snapshot();
        const bool unAudit = !lsh.isEmpty() && db::text(db::scalar("select flag from " + kindInfo(k).headTable
                                                                       + " where lsh = :l", {{"l", lsh}})) == "1";
        const goodsdoc::Result r = unAudit ? unAuditDoc(k, lsh) : auditDoc(k, lsh);
        if (message.isEmpty()) {
            // Not refused: the un-audit takes away its own row only.
            QVERIFY2(r.ok(), qPrintable(r.message));
            QCOMPARE(qrtest::rowsText("select lsh, mark from sup_imoney"), QStringList{"F1|0.00"});
            return;
        }
        QCOMPARE(r.message, message);
        QCOMPARE(r.outcome == Outcome::StockShort, message == "该单据审核失败" || message.startsWith("反审核库存不足"));
        QCOMPARE(snapshot(), before);
    }
};

QR_TEST_MAIN(TestPurchasing)
#include "tst_purchasing.moc"
