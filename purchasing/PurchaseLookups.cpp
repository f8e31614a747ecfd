/*
 * Answers the purchasing windows' questions to the database and builds document lines from the
 * answers. Single look-ups return an empty or unset result when nothing matches, which lets
 * callers clear a field or fall back. purchaseLine turns an entered code into a line, with
 * priceForUnit setting unit, rate, quantity and price together; changePurchaseUnit uses the same
 * step on an existing line. firstRefusedLine tests goods and access again over a whole document.
 * takeOrder copies an audited order into a receipt after loadOrderLines has read it afresh.
 */
#include "purchasing/PurchaseLookups.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/db/RowList.h"
#include <QSet>
#include <QSqlRecord>

namespace purchasing {

using namespace goodsdoc;

// Has no filter on static, so a supplier no longer active still shows its name on older documents.
// An unknown code gives an empty value.
Supplier supplier(const QString& supNo)
{
    const QList<QSqlRecord> rows = db::records("SELECT SupplierName, discount FROM baseSupplier WHERE SupplierNo = :s",
                                               {{"s", supNo.trimmed()}});
    if (rows.isEmpty()) return {};
    Supplier s{.name = db::text(rows.first().value(0))};
    // Stored as a fraction, used as per cent: 0.8755 becomes 87.55. NULL leaves the discount
    // unset.
    if (!rows.first().value(1).isNull()) s.discount = (Fixed::fromVariant(rows.first().value(1)) * Fixed(100)).rounded(2);
    return s;
}

QString storeName(const QString& storeno)
{
    return db::text(db::scalar("SELECT StoreName FROM basestore WHERE StoreNo = :s", {{"s", storeno.trimmed()}}));
}

namespace {
// Gives the value only when the query returns exactly one row; none or several give an empty
// string. The callers' LIMIT 2 is enough to tell one from several, while LIMIT 1 would make the
// first of many look like the only one.
QString soleOf(const QString& sql)
{
    const QList<QSqlRecord> rows = db::records(sql);
    return rows.size() == 1 ? db::text(rows.first().value(0)) : QString();
}
}

QString soleActiveSupplier()
{
    return soleOf("SELECT SupplierNo FROM baseSupplier WHERE static = '0' ORDER BY SupplierNo LIMIT 2");
}
QString soleActiveStore() { return soleOf("SELECT StoreNo FROM basestore WHERE static = '0' ORDER BY StoreNo LIMIT 2"); }

PurchaseDoc newDoc(Kind k)
{
    const core::Session& s = core::session();
    // The database server's date, so a wrong clock on the workstation does not date the document.
    const QDate today = db::serverNow().date();
    PurchaseDoc d{.orderdate = today, .man = s.CurrUser.Emp_Code, .manName = s.CurrUser.Emp_Name};
    if (k == Kind::Request || k == Kind::Order) {
        d.dueDate = today.addDays(7);
        return d;
    }
    if (const QString sup = soleActiveSupplier(); !sup.isEmpty()) {
        const Supplier found = supplier(sup);
        d.supNo = sup;
        d.supName = found.name;
        // No discount becomes 0, which shows as empty and counts as full price.
        d.zdiscount = found.discount.value_or(Fixed());
    }
    if (const QString store = soleActiveStore(); !store.isEmpty()) {
        d.storeno = store;
        d.storename = storeName(store);
    }
    return d;
}

// Unlike supplier and storeName, this accepts active rows only. For another code both fields are
// empty, and the window then clears the department too.
Requester requester(const QString& empCode)
{
    const QList<QSqlRecord> rows = db::records(
        "SELECT Emp_name, Dept_no FROM BaseEmployee WHERE Emp_code = :e AND static = '0'", {{"e", empCode.trimmed()}});
    if (rows.isEmpty()) return {};
    return Requester{.name = db::text(rows.first().value(0)), .deptNo = db::text(rows.first().value(1))};
}

QString deptName(const QString& deptNo)
{
    return db::text(db::scalar("SELECT Dept_Name FROM baseDept WHERE Dept_no = :d", {{"d", deptNo.trimmed()}}));
}

// Finds the newest price from receipts with flag '1' for the same goods, unit and supplier; on
// equal dates the higher ord wins. Prices are not converted between units, so a price per box does
// not answer for a piece. A recorded price of 0 is still a result; only the absence of a row gives
// nullopt and lets the caller use cgprice.
std::optional<Fixed> lastPrice(const QString& matno, const QString& unit, const QString& supNo)
{
    const QList<QSqlRecord> rows = db::records(
        "SELECT a.price FROM Mat_RKdt a JOIN Mat_RKmt b ON b.lsh = a.lsh WHERE b.flag = '1' AND a.Unit = :u "
        "AND a.Matno = :m AND b.sup_no = :s ORDER BY b.orderdate DESC, a.ord DESC LIMIT 1",
        {{"u", unit.trimmed()}, {"m", matno.trimmed()}, {"s", supNo.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return Fixed::fromVariant(rows.first().value(0));
}

namespace {

// hsl is the number of base units in one of this unit; cgprice is the fallback when the supplier
// has no earlier receipt price.
struct UnitRow {
    QString unit;
    Fixed hsl, cgprice;
};

std::optional<UnitRow> unitRow(const QString& matno, const QString& unit)
{
    const QList<QSqlRecord> rows = db::records(
        "SELECT Unit, hsl, cgprice FROM BaseMats_Unit WHERE matno = :m AND Unit = :u AND flag = '0'",
        {{"m", matno.trimmed()}, {"u", unit.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return UnitRow{.unit = db::text(rows.first().value(0)), .hsl = Fixed::fromVariant(rows.first().value(1)),
                   .cgprice = Fixed::fromVariant(rows.first().value(2))};
}

// The unit the goods are bought in: the marked purchase unit, else the goods' first unit in use.
QString purchaseUnit(const QString& matno)
{
    // iscg puts the marked purchase unit first. Among the rest, mark DESC places the base unit,
    // which purchaseLine reads as mark '0', behind units with a higher mark, and ord settles ties.
    return db::text(db::scalar("SELECT Unit FROM BaseMats_Unit WHERE matno = :m AND flag = '0' "
                               "ORDER BY iscg DESC, mark DESC, ord LIMIT 1",
                               {{"m", matno.trimmed()}}));
}

void priceForUnit(GoodsLine& l, const UnitRow& u, const QString& supNo)
{
    // Must be read before unit and hsl change, since it is the quantity in base units under the
    // old rate. 24 pieces at rate 1 give a base of 24; a box with rate 12 then gets 24 / 12 = 2.
    const Fixed base = l.hsnum();
    l.unit = u.unit;
    l.hsl = u.hsl;
    // The quantity in base units stays; a zero rate leaves the quantity as it was.
    if (!u.hsl.isZero()) l.setNum(base / u.hsl);
    l.setPrice(lastPrice(l.matno, u.unit, supNo).value_or(u.cgprice));
}

} // namespace

// Builds a new line for an entered code. An unknown code, goods without a base unit row, goods
// outside the user's categories and, on a return, goods with no row in the warehouse give nullopt
// alike; firstRefusedLine is where reasons are told apart.
std::optional<GoodsLine> purchaseLine(const QString& code, const LineEntry& e)
{
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    db::Params p = scope.params;
    p.insert("code", code.trimmed());
    QString sql = "SELECT a.Matno, a.MatName, a.gg, c.Unit, c.hsl, c.cgprice FROM baseMats a "
                  "JOIN BaseMats_Unit c ON c.matno = a.Matno WHERE a.Matno = :code AND c.mark = '0'";
    if (!scope.isEmpty()) sql += " AND " + scope.sql;
    if (e.kind == Kind::Return) {
        // Only the existence of a stock row is asked for, not its quantity, so goods whose stock
        // is down to zero still pass.
        sql += " AND EXISTS (SELECT 1 FROM mat_kc k WHERE k.matno = a.Matno AND k.storeno = :store)";
        p.insert("store", e.storeno.trimmed());
    }
    const QList<QSqlRecord> rows = db::records(sql, p);
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    const UnitRow base{.unit = db::text(r.value(3)), .hsl = Fixed::fromVariant(r.value(4)),
                       .cgprice = Fixed::fromVariant(r.value(5))};
    GoodsLine l{.matno = db::text(r.value(0)), .matname = db::text(r.value(1)), .gg = db::text(r.value(2)),
                .zunit = base.unit, .unit = base.unit, .hsl = Fixed(1)};
    const QString wanted = e.unit.trimmed();
    const Fixed header = e.headerDiscount.value_or(Fixed(100));
    if (e.kind == Kind::Receipt || e.kind == Kind::Return) {
        // Without purchase units the base unit is used; with them a typed unit wins over the
        // goods' own purchase unit.
        const QString unit = !e.useCgUnit ? base.unit : !wanted.isEmpty() ? wanted : purchaseUnit(l.matno);
        // The base unit's row is already at hand from the query above, so only another unit needs
        // a look-up.
        if (const auto u = unit == base.unit ? std::optional<UnitRow>(base) : unitRow(l.matno, unit)) {
            priceForUnit(l, *u, e.supNo);
        } else {
            // A unit the goods do not have: no rate, so the save refuses the line.
            l.unit = unit;
            l.hsl = Fixed();
        }
        // Whole per cents here, two places in the branch below: a header discount of 87.6 gives 88
        // on a receipt line and 87.6 on an order line.
        l.setDiscount(e.cgDiscount ? header.rounded(0) : Fixed(100));
    } else {
        // A unit typed before the code stays where purchase units are shown.
        if (e.useCgUnit && !wanted.isEmpty())
            if (const auto u = unitRow(l.matno, wanted)) {
                // If the unit is not found the line stays in the base unit at rate 1, unlike a
                // receipt's, which gets rate 0. No price is set in this branch.
                l.unit = u->unit;
                l.hsl = u->hsl;
            }
        l.setDiscount(header.rounded(2));
    }
    return l;
}

// Collects the distinct codes, asks the database about them as sets, then walks the lines in
// order, so the number of queries does not grow with the lines. The index returned counts from 0
// and includes empty lines. For one line, existence is tested before category and category before
// stock.
std::optional<LineRefusal> firstRefusedLine(Kind k, const PurchaseDoc& d)
{
    QStringList codes;
    for (const GoodsLine& l : d.lines)
        if (l.hasGoods()) codes << l.matno.trimmed();
    codes.removeDuplicates();
    if (codes.isEmpty()) return std::nullopt;
    const QString code = db::listCode("v.c0");
    const QSet<QString> known = goodsdoc::existingGoods(codes);
    const SqlFragment scope = GetDataPower("matlb", "a.xiaolb");
    QSet<QString> allowed;
    // An empty condition means no restriction by category; allowed then stays empty and must not
    // be consulted, hence the same test in the loop.
    if (!scope.isEmpty()) {
        allowed = db::codesWhere(codes, "EXISTS (SELECT 1 FROM baseMats a WHERE a.Matno = " + code + " AND " + scope.sql + ")",
                                 scope.params, false);
        // What the receipt's order pick-up brought from the audited order stays, as the order holds it.
        if (k == Kind::Receipt && !d.yslsh.trimmed().isEmpty())
            allowed += db::codesWhere(codes, "EXISTS (SELECT 1 FROM Mat_CGdt WHERE lsh = :o AND Matno = " + code + ")",
                                      {{"o", d.yslsh.trimmed()}}, true);
    }
    QSet<QString> stocked;
    if (k == Kind::Return)
        stocked = db::codesWhere(codes, "EXISTS (SELECT 1 FROM mat_kc WHERE matno = " + code + " AND storeno = :s)",
                                 {{"s", d.storeno.trimmed()}}, true);
    for (int i = 0; i < d.lines.size(); ++i) {
        if (!d.lines[i].hasGoods()) continue;
        const QString matno = d.lines[i].matno.trimmed();
        if (!known.contains(matno)) return LineRefusal{i, QStringLiteral("商品编码不存在")};
        if (!scope.isEmpty() && !allowed.contains(matno))
            return LineRefusal{i, QStringLiteral("商品不在您可用的商品类别之内")};
        if (k == Kind::Return && !stocked.contains(matno))
            return LineRefusal{i, "商品在仓库" + d.storename.trimmed() + "没有库存记录"};
    }
    return std::nullopt;
}

// The unit is looked up before the line is touched, so false leaves it unchanged.
bool changePurchaseUnit(GoodsLine& l, const QString& unit, const QString& supNo)
{
    const auto u = unitRow(l.matno, unit);
    if (!u) return false;
    priceForUnit(l, *u, supNo);
    return true;
}

// The enclosing query must name the order header a. One line whose flag is not '2' keeps an order
// open; loadOrderLines applies the same two tests.
SqlFragment openOrderCondition()
{
    return SqlFragment("a.flag = '1' AND EXISTS (SELECT 1 FROM Mat_CGdt b WHERE b.lsh = a.lsh AND b.flag <> '2')");
}

std::optional<OrderTaken> loadOrderLines(const QString& orderLsh)
{
    const QString n = orderLsh.trimmed();
    // Only while the order is audited; read again here, whatever a list showed before.
    const QList<QSqlRecord> head = db::records(
        "SELECT lsh, remarks, sup_no, sup_name, storeno, storename, zdiscount FROM Mat_CGmt "
        "WHERE lsh = :l AND flag = '1'",
        {{"l", n}});
    if (head.isEmpty()) return std::nullopt;
    const QSqlRecord& h = head.first();
    OrderTaken o{.yslsh = db::text(h.value(0)), .remarks = db::text(h.value(1)), .supNo = db::text(h.value(2)),
                 .supName = db::text(h.value(3)), .storeno = db::text(h.value(4)), .storename = db::text(h.value(5)),
                 .zdiscount = Fixed::fromVariant(h.value(6))};
    // An audited order whose lines all have flag '2' gives a value with no lines, not nullopt.
    for (const QSqlRecord& r : db::records("SELECT * FROM Mat_CGdt WHERE lsh = :l AND flag <> '2' ORDER BY ord", {{"l", n}})) {
        GoodsLine l = goodsLineOf(r);
        l.ord = 0;      // new lines of the receipt
        o.lines << l;
    }
    return o;
}

// Reads the order first, so a refusal leaves the receipt untouched. The order's supplier,
// warehouse, remark and discount replace what was typed.
bool takeOrder(PurchaseDoc& receipt, const QString& orderLsh)
{
    const auto o = loadOrderLines(orderLsh);
    if (!o) return false;
    receipt.yslsh = o->yslsh;
    receipt.remarks = o->remarks;
    receipt.supNo = o->supNo;
    receipt.supName = o->supName;
    receipt.storeno = o->storeno;
    receipt.storename = o->storename;
    receipt.zdiscount = o->zdiscount;
    // The receipt's saved lines give way to the order's.
    for (const GoodsLine& l : receipt.lines)
        if (l.ord > 0) receipt.removedOrds << l.ord;
    // Has to follow the loop, which still needs the old lines: those with ord above 0 are saved
    // rows to delete, while those with ord 0, as from an earlier pick, just disappear.
    receipt.lines = o->lines;
    return true;
}

}
