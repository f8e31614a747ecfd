#include "../common/Shop.h"
#include "../common/TestHarness.h"
#include "core/Session.h"
#include "warehouse/StoreDoc.h"
#include <QSqlRecord>

// The one-warehouse documents on the goods-document engine: lines valued at the stock's cost, the
// checks of each kind, what each audit moves (profit and loss by signed quantity, requisition
// out, return in, stocktake nothing), refused audits that change nothing, the requisitioner with
// his department, and the fields a save carries.
namespace {

using warehouse::StoreDoc;
using warehouse::StoreDocKind;
using goodsdoc::GoodsLine;

// Warehouse 01 总仓 holds G1 可乐 (个; 箱 of 24): 100 at 7.3333, and G2 雪碧: 5 at 2. Warehouse 02
// holds nothing. Department D1 仓储部 with the active employee E1 张三 and the stopped E2.
void seed()
{
    qrtest::Shop()
        .store("01", "总仓")
        .store("02", "分仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个", .xiaolb = "A",
                .units = {{.unit = "个", .cgprice = Fixed(8), .xsprice = Fixed::fromString("12.5")},
                          {.unit = "箱", .hsl = Fixed(24), .cgprice = Fixed(150), .xsprice = Fixed(240), .mark = "1"}}})
        .goods({.matno = "G2", .name = "雪碧", .unit = "个", .xiaolb = "A",
                .units = {{.unit = "个", .cgprice = Fixed(2), .xsprice = Fixed(4)}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("7.3333"),
                .amount = Fixed::fromString("733.33")})
        .stock({.store = "01", .matno = "G2", .num = Fixed(5), .price = Fixed(2), .amount = Fixed(10)});
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('A','饮料','')");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','仓储部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values"
                "('E1','张三','D1','0'),('E2','李四','D1','1')");
    core::setOperator(TCurrUser{.Emp_Code = "Admin", .Emp_Name = "仓管员"});
}

GoodsLine line(const QString& code, const char* num)
{
    std::optional<GoodsLine> l = warehouse::storeDocLine(code, "01");
    if (!l) qFatal("no goods %s", qPrintable(code));
    l->setNum(Fixed::fromString(num));
    return *l;
}

StoreDoc doc(QList<GoodsLine> lines = {})
{
    StoreDoc d{.orderdate = QDate(2026, 1, 15), .storeno = "01", .storename = "总仓", .deptNo = "D1",
               .deptName = "仓储部", .llNo = "E1", .llName = "张三", .man = "Admin", .manName = "仓管员"};
    d.lines = lines;
    return d;
}

QString headTable(StoreDocKind k) { return warehouse::storeDocInfo(k).headTable; }

// Stock, documents and log: everything an action may change.
QStringList snapshot(StoreDocKind k)
{
    const QString h = headTable(k);
    return qrtest::rowsText("select storeno, matno, num, alMoney from mat_kc order by storeno, matno")
        + qrtest::rowsText("select lsh, flag, checkman from " + h + " order by lsh")
        + qrtest::rowsText("select lsh, Oper from T_Operlog order by lsh, Oper");
}

QString stockText() { return qrtest::rowsText("select matno, num, alMoney from mat_kc where storeno = '01' order by matno").join(' '); }

} // namespace

Q_DECLARE_METATYPE(StoreDocKind)

class TestStoreDocs : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        const QString why = qrtest::freshDatabaseWith(seed);
        QVERIFY2(why.isEmpty(), qPrintable(why));
    }

    // A code entered for the warehouse: the base unit at the stock's cost, discount 100; another
    // unit keeps the base quantity and takes the cost of its rate; goods the warehouse does not
    // stock are not found.
    void linesAreValuedAtTheStockCost()
    {
        GoodsLine l = *warehouse::storeDocLine(" g1 ", "01");
        QCOMPARE(l.matname, QString("可乐"));
        QCOMPARE(l.unit, QString("个"));
        QCOMPARE(l.price, Fixed::fromString("7.3333"));
        QCOMPARE(l.discount, Fixed(100));
        l.setNum(Fixed(3));
        QCOMPARE(l.almoney(), Fixed::fromString("22"));     // 21.9999 to the cent
        l.setNum(Fixed(48));
        QVERIFY(warehouse::changeStoreDocUnit(l, "箱", "01"));
        QCOMPARE(l.num, Fixed(2));
        QCOMPARE(l.hsnum(), Fixed(48));
        QCOMPARE(l.price, Fixed::fromString("175.9992"));
        // 折扣% stays as the clerk set it (shown with CgDiscount on), the amount follows it.
        l.setDiscount(Fixed(90));
        QVERIFY(warehouse::changeStoreDocUnit(l, "个", "01"));
        QCOMPARE(l.discount, Fixed(90));
        QCOMPARE(l.num, Fixed(48));
        QCOMPARE(l.almoney(), Fixed::fromString("316.80"));
        QVERIFY(!warehouse::changeStoreDocUnit(l, "桶", "01"));
        QVERIFY(!warehouse::storeDocLine("G1", "02"));
        QVERIFY(!warehouse::storeDocLine("G9", "01"));
    }

    void requisitionerBringsHisDepartment()
    {
        const auto e1 = warehouse::requisitioner(" e1 ");
        QVERIFY(e1);
        QCOMPARE(e1->name, QString("张三"));
        QCOMPARE(e1->deptNo, QString("D1"));
        QCOMPARE(e1->deptName, QString("仓储部"));
        QVERIFY(!warehouse::requisitioner("E2"));   // stopped
        QVERIFY(!warehouse::requisitioner("E9"));
    }

    // The header checks of each kind in their order; nothing is written on a refusal.
    void saveRefuses_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("requisition without department") << StoreDocKind::Requisition << 0 << "部门不能为空,请输入数据";
        QTest::newRow("requisition without warehouse") << StoreDocKind::Requisition << 1 << "仓库不能为空,请输入数据";
        QTest::newRow("return without employee") << StoreDocKind::MaterialReturn << 2 << "领料人不能为空,请输入数据";
        QTest::newRow("return without date") << StoreDocKind::MaterialReturn << 3 << "领料日期不能为空,请输入数据";
        QTest::newRow("profit and loss without warehouse") << StoreDocKind::ProfitLoss << 1 << "仓库不能为空,请输入数据";
        QTest::newRow("stocktake without date") << StoreDocKind::Stocktake << 3 << "入库日期不能为空,请输入数据";
        QTest::newRow("a line without name") << StoreDocKind::Stocktake << 4 << "第1行与品名为空,不能保存!";
        QTest::newRow("a line the warehouse does not stock") << StoreDocKind::ProfitLoss << 5
                                                             << "第1行商品在该仓库没有库存记录,不能保存!";
    }
    void saveRefuses()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(int, fault);
        QFETCH(QString, message);
        StoreDoc d = doc({line("G1", "1")});
        switch (fault) {
        case 0: d.deptName.clear(); break;
        case 1: d.storename.clear(); break;
        case 2: d.llName.clear(); break;
        case 3: d.orderdate = {}; break;
        case 4: d.lines[0].matname.clear(); break;
        case 5: d.storeno = "02", d.storename = "分仓"; break;
        }
        QCOMPARE(warehouse::saveStoreDoc(kind, d).message, message);
        QCOMPARE(db::scalar("select count(*) from " + headTable(kind)).toInt(), 0);
        QVERIFY(d.lsh.isEmpty());
    }

    // What each audit moves in warehouse 01, and the un-audit takes back.
    void auditMovesTheStock_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("audited");
        // G1 at 7.3333 for 1.5: 11.00; G2 at 2.
        QTest::newRow("profit and loss: a gain of 5 G1, a loss of 2 G2") << StoreDocKind::ProfitLoss
                                                                         << "G1|105.00|770.00 G2|3.00|6.00";
        QTest::newRow("stocktake: nothing") << StoreDocKind::Stocktake << "G1|100.00|733.33 G2|5.00|10.00";
        QTest::newRow("requisition: 1.5 G1 out") << StoreDocKind::Requisition << "G1|98.50|722.33 G2|5.00|10.00";
        QTest::newRow("return: 1.5 G1 in") << StoreDocKind::MaterialReturn << "G1|101.50|744.33 G2|5.00|10.00";
    }
    void auditMovesTheStock()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, audited);
        const QString before = stockText();
        StoreDoc d = kind == StoreDocKind::ProfitLoss ? doc({line("G1", "5"), line("G2", "-2")}) : doc({line("G1", "1.5")});
        QVERIFY(warehouse::saveStoreDoc(kind, d).ok());
        QCOMPARE(stockText(), before);
        QVERIFY(warehouse::auditStoreDoc(kind, d.lsh).ok());
        QCOMPARE(stockText(), audited);
        QCOMPARE(db::text(db::scalar("select flag from " + headTable(kind) + " where lsh = :l", {{"l", d.lsh}})),
                 QString("1"));
        QVERIFY(warehouse::unAuditStoreDoc(kind, d.lsh).ok());
        QCOMPARE(stockText(), before);
        QCOMPARE(db::text(db::scalar("select checkman from " + headTable(kind) + " where lsh = :l", {{"l", d.lsh}})),
                 QString());
    }

    // A shortage or a closed month refuses the audit and changes nothing.
    void refusedAuditChangesNothing_data()
    {
        QTest::addColumn<StoreDocKind>("kind");
        QTest::addColumn<QString>("num");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("message");
        const QString shortage = "该单据审核失败", locked = "该时间段仓库已经结转,需反结转！";
        QTest::newRow("loss beyond the stock") << StoreDocKind::ProfitLoss << "-100.5" << false << shortage;
        QTest::newRow("requisition beyond the stock") << StoreDocKind::Requisition << "100.5" << false << shortage;
        QTest::newRow("profit and loss in a closed month") << StoreDocKind::ProfitLoss << "1" << true << locked;
        QTest::newRow("stocktake in a closed month") << StoreDocKind::Stocktake << "1" << true << locked;
        QTest::newRow("requisition in a closed month") << StoreDocKind::Requisition << "1" << true << locked;
        QTest::newRow("return in a closed month") << StoreDocKind::MaterialReturn << "1" << true << locked;
    }
    void refusedAuditChangesNothing()
    {
        QFETCH(StoreDocKind, kind);
        QFETCH(QString, num);
        QFETCH(bool, closed);
        QFETCH(QString, message);
        StoreDoc d = doc({line("G1", num.toLatin1().constData())});
        QVERIFY(warehouse::saveStoreDoc(kind, d).ok());
        if (closed) qrtest::Shop().closedMonth("01", QDate(2026, 1, 31));
        const QStringList before = snapshot(kind);
        const goodsdoc::Result r = warehouse::auditStoreDoc(kind, d.lsh);
        QVERIFY(!r.ok());
        QCOMPARE(r.message, message);
        QCOMPARE(snapshot(kind), before);
    }

    // The un-audit of a closed month is refused as well, with its stock left as audited.
    void unAuditInAClosedMonthIsRefused()
    {
        StoreDoc d = doc({line("G1", "1.5")});
        QVERIFY(warehouse::saveStoreDoc(StoreDocKind::Requisition, d).ok());
        QVERIFY(warehouse::auditStoreDoc(StoreDocKind::Requisition, d.lsh).ok());
        qrtest::Shop().closedMonth("01", QDate(2026, 1, 31));
        const QStringList before = snapshot(StoreDocKind::Requisition);
        QCOMPARE(warehouse::unAuditStoreDoc(StoreDocKind::Requisition, d.lsh).message,
                 QString("该时间段仓库已经结转,需反结转！"));
        QCOMPARE(snapshot(StoreDocKind::Requisition), before);
    }

    // Each kind under its own numbers and tables; what a save writes comes back on load.
    void savedFieldsComeBack()
    {
        StoreDoc pd = doc({line("G1", "7")});
        pd.mark = "1";
        QVERIFY(warehouse::saveStoreDoc(StoreDocKind::Stocktake, pd).ok());
        QVERIFY(pd.lsh.startsWith("MP"));
        QCOMPARE(warehouse::loadStoreDoc(StoreDocKind::Stocktake, pd.lsh)->mark, QString("1"));

        StoreDoc ll = doc({line("G1", "2"), line("G2", "1")});
        ll.hh = "工程A";
        QVERIFY(warehouse::saveStoreDoc(StoreDocKind::Requisition, ll).ok());
        const StoreDoc back = *warehouse::loadStoreDoc(StoreDocKind::Requisition, ll.lsh);
        QCOMPARE(back.llNo, QString("E1"));
        QCOMPARE(back.deptName, QString("仓储部"));
        QCOMPARE(back.hh, QString("工程A"));
        QCOMPARE(back.lines.size(), 2);
        QCOMPARE(back.lines[0].almoney(), Fixed::fromString("14.67"));     // 2 × 7.3333
        QCOMPARE(Fixed::fromVariant(db::scalar("select hjje from Mat_LLmt where lsh = :l", {{"l", ll.lsh}})),
                 Fixed::fromString("16.67"));
    }

    // A document of a stocktake's adjustment keeps its supplier mark, order number, production
    // number and state through an edit made in the profit-and-loss window.
    void profitAndLossCarriesItsHiddenFields()
    {
        StoreDoc d = doc({line("G1", "-1")});
        QVERIFY(warehouse::saveStoreDoc(StoreDocKind::ProfitLoss, d).ok());
        db::execute("update Mat_SYmt set sup_no = 'pdtz', sup_name = '盘点调整', yslsh = 'MP01', sgh = 'S9', state = '1' "
                    "where lsh = :l",
                    {{"l", d.lsh}});
        StoreDoc loaded = *warehouse::loadStoreDoc(StoreDocKind::ProfitLoss, d.lsh);
        loaded.remarks = "改";
        loaded.lines[0].setNum(Fixed(-2));
        QVERIFY(warehouse::saveStoreDoc(StoreDocKind::ProfitLoss, loaded).ok());
        QCOMPARE(qrtest::rowsText("select sup_no, sup_name, yslsh, sgh, state, remarks, hjsl from Mat_SYmt"),
                 QStringList{"pdtz|盘点调整|MP01|S9|1.00|改|-2.00"});
    }
};

QR_TEST_MAIN(TestStoreDocs)
#include "tst_storedocs.moc"
