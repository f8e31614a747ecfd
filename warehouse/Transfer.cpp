/*
 * Checks, prices, saves and audits the transfer of goods between two warehouses, and converts it
 * to and from the window's document. The life cycle runs in a generic engine; this code describes
 * the transfer to it once, as tables, column lists, readers and checks, and the public functions
 * are thin calls into it. Throughout, storeno is the warehouse that gives the goods and storeRno
 * the one that receives them. Lines are priced and checked against the giving one.
 */
#include "warehouse/StockedGoods.h"
#include "warehouse/Transfer.h"
#include "families/goodsdoc/DocType.h"
#include "core/powerCK.h"
#include <QSet>
#include <QSqlRecord>

namespace warehouse {

using namespace goodsdoc;

// Reports one problem at a time, in the order of the list, so that order decides which message the
// operator sees first.
std::optional<Problem> checkTransfer(const Transfer& t)
{
    // A warehouse counts by its looked-up name: a code that names none is missing.
    static const QList<Required<Transfer>> head{
        {.field = "storeRno", .message = "入库不能为空,请输入数据",
         .filled = [](const Transfer& t) { return !t.storeRname.trimmed().isEmpty(); }},
        {.field = "storeno", .message = "出库不能为空,请输入数据",
         .filled = [](const Transfer& t) { return !t.storename.trimmed().isEmpty(); }},
        {.field = "orderdate", .message = "调拨日期不能为空,请输入数据",
         .filled = [](const Transfer& t) { return t.orderdate.isValid(); }},
        // The window refuses the same warehouse twice when it is entered; the save holds to it too.
        {.field = "storeRno", .message = "入库不能与出库一样", .filled = [](const Transfer& t) {
             // Trimmed and without regard to case, so "a1 " and "A1" are the same warehouse and
             // are refused. Coming last in the list, this is reached only when both names and the
             // date are present.
             return t.storeRno.trimmed().compare(t.storeno.trimmed(), Qt::CaseInsensitive) != 0;
         }}};
    // The lines are looked at only once the head has passed.
    if (auto p = firstMissing(head, t)) return p;
    return checkLines(t.lines);
}

namespace {


// The record must hold unit, hsl, cgprice and xsprice under these names. Both the goods lookup in
// transferLine and the query in changeTransferUnit feed it, so a renamed column has to be followed
// in both.
UnitPrice unitOf(const QSqlRecord& r)
{
    return UnitPrice{.unit = db::text(r.value("unit")),
                     .hsl = Fixed::fromVariant(r.value("hsl")),
                     .cgprice = Fixed::fromVariant(r.value("cgprice")),
                     .xsprice = Fixed::fromVariant(r.value("xsprice"))};
}

} // namespace

// Looks the goods up for the given warehouse within the operator's goods scope; when nothing is
// found there is no line at all, not an empty one. The line keeps the code as entered, trimmed,
// while name, specification and unit come from the record.
std::optional<GoodsLine> transferLine(const QString& code, const QString& storeno)
{
    const auto g = goodsFor(code, storeno, goodsScope());
    if (!g) return std::nullopt;
    GoodsLine l{.matno = code.trimmed(), .matname = db::text(g->value("MatName")), .gg = db::text(g->value("gg")),
                .zunit = db::text(g->value("unit"))};
    // Pricing needs two sources: the unit's own prices from the record and the stock cost in the
    // giving warehouse.
    priceAtSale(l, unitOf(*g), stockCost(code, storeno));
    return l;
}

// Accepts a unit only if the goods have it with flag '0'. The conversion and the new price are
// left to changeUnit, which gets the unit's record and the stock cost.
bool changeTransferUnit(GoodsLine& l, const QString& unit, const QString& storeno)
{
    const QList<QSqlRecord> rows =
        db::records("SELECT unit, hsl, cgprice, xsprice FROM basemats_unit WHERE unit = :u AND matno = :m AND flag = '0'",
                    {{"u", unit.trimmed()}, {"m", l.matno.trimmed()}});
    // Leaves before the line is touched, so a refused unit keeps the old unit, quantity and price
    // together.
    if (rows.isEmpty()) return false;
    changeUnit(l, unitOf(rows.first()), stockCost(l.matno, storeno));
    return true;
}

// Has no condition but the code, so a warehouse no longer in use still resolves while its row
// exists. The one-warehouse windows use this lookup too.
QString storeName(const QString& storeno)
{
    return db::text(db::scalar("SELECT StoreName FROM basestore WHERE StoreNo = :s", {{"s", storeno.trimmed()}}));
}

namespace {

// The order is a contract with headOf, which reads by position from 0 to 16. A column inserted in
// the middle shifts those after it: one put before "zdiscount" would move it from 11 to 12, where
// headOf expects isprint.
const QStringList kHeadRead{"lsh",     "orderdate", "storeRno", "storeRname", "storeno",   "storename",
                            "man",     "man_na",    "mandate",  "remarks",    "yslsh",     "zdiscount",
                            "isprint", "flag",      "checkman", "checkman_na", "checkdate"};

// Fills the head only; lines and removedOrds keep their defaults here.
Transfer headOf(const db::Rows& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    return Transfer{.lsh = t(0), .orderdate = db::toDate(q.value(1)), .storeRno = t(2), .storeRname = t(3),
                    .storeno = t(4), .storename = t(5), .man = t(6), .manName = t(7),
                    .mandate = db::toDateTime(q.value(8)), .remarks = t(9), .yslsh = t(10),
                    .zdiscount = Fixed::fromVariant(q.value(11)), .isprint = q.value(12).toInt(), .flag = t(13),
                    .checkman = t(14), .checkmanName = t(15), .checkdate = db::toDateTime(q.value(16))};
}

// Adds the warehouses and yslsh to the parameters common to goods documents. The keys must match
// the second names in the engine's head columns, where "storeRno" is written from "rno".
db::Params headParams(const Transfer& t)
{
    db::Params p = goodsHeadParams(t);
    p.insert({{"rno", t.storeRno.trimmed()},
              {"rname", t.storeRname.trimmed()},
              {"sno", t.storeno.trimmed()},
              {"sname", t.storename.trimmed()},
              {"yslsh", t.yslsh.trimmed()}});
    return p;
}

// A saved line must still be one the out warehouse can give: pasted and edited lines alike.
std::optional<Problem> linesStillValid(const Transfer& t) { return firstRefusedLine(t.lines, t.storeno, goodsScope()); }

// Built on the first call and shared from then on. The audit sign of -1 belongs to storeno, so a
// line of 5 leaves that warehouse as -5, with storeRno named as the receiving side. The month lock
// covers both warehouses because the audit moves the stock of both.
const Engine<Transfer>& engine()
{
    static const Engine<Transfer> e(DocType<Transfer>{
        .caption = kTransferCaption,
        .headTable = "Mat_YKmt",
        .lineTable = "Mat_YKdt",
        .numberKey = "MYSTOR",
        .head = columns({{"orderdate", "od"}, {"storeRno", "rno"}, {"storeRname", "rname"}, {"storeno", "sno"},
                         {"storename", "sname"}, {"remarks", "rem"}, {"hjsl", "hjsl"}, {"hjje", "hjje"},
                         {"yslsh", "yslsh"}, {"zdiscount", "zd"}, {"hjlsje", "hjlsje"}})
            + madeColumns(),
        .lines = goodsLineColumns(),
        .headRead = kHeadRead,
        .lock = {.kind = LockKind::MonthLock, .column = "storeno", .also = {"storeRno"}},
        .stock = {.procedure = "p_matYK_updatekc",
                  .storeColumn = "storeno",
                  .inStoreColumn = "storeRno",
                  .auditSign = -1,
                  .shortOnAudit = QStringLiteral("该单据审核失败"),
                  .shortOnUnAudit = QStringLiteral("该单据反审核失败")},
        .auditRedates = false,
        // The un-audit of a goods document writes no log row.
        .unAuditLogged = false,
        .madeHeader = true,
        .check = [](const Transfer& t) -> std::optional<Problem> {
            // The second check asks about the goods in the giving warehouse, so it has to wait
            // until the first has made sure that one is entered.
            if (auto p = checkTransfer(t)) return p;
            return linesStillValid(t);
        },
        .headParams = headParams,
        .lineParams = goodsLineParams,
        .isLine = [](const GoodsLine& l) { return l.hasGoods(); },
        .readHead = headOf,
        .lineOf = goodsLineOf,
    });
    return e;
}

} // namespace

Result saveTransfer(Transfer& t) { return engine().save(t, kTransferCaption); }
Result auditTransfer(const QString& lsh) { return engine().audit(lsh, sessionAuditor()); }
// For a caller that brings its own connection and auditor, where the shorter form takes the
// auditor from the session.
Result auditTransfer(QSqlDatabase connection, const QString& lsh, const Auditor& a)
{
    return engine().audit(connection, lsh, a);
}
Result unAuditTransfer(const QString& lsh) { return engine().unAudit(lsh, kTransferCaption); }
Result unAuditTransfer(QSqlDatabase connection, const QString& lsh)
{
    return engine().unAudit(connection, lsh, kTransferCaption);
}
Result deleteTransfer(const QString& lsh) { return engine().remove(lsh, kTransferCaption); }
std::optional<Transfer> loadTransfer(const QString& lsh) { return engine().load(lsh); }

// Chosen by argument type beside the overload for StoreDoc. A transfer needs just the two
// warehouses with their names among the codes.
goodsdoc::FormDoc formOf(const Transfer& t)
{
    goodsdoc::FormDoc d;
    d.head = goodsdoc::DocHead{.lsh = t.lsh, .orderdate = t.orderdate, .man = t.man, .manName = t.manName,
                               .mandate = t.mandate, .checkman = t.checkman, .checkmanName = t.checkmanName,
                               .checkdate = t.checkdate, .remarks = t.remarks, .yslsh = t.yslsh,
                               .zdiscount = t.zdiscount, .isprint = t.isprint, .flag = t.flag,
                               .codes = {{"storeRno", t.storeRno},
                                         {"storeRname", t.storeRname},
                                         {"storeno", t.storeno},
                                         {"storename", t.storename}}};
    d.lines = t.lines;
    d.removedOrds = t.removedOrds;
    return d;
}

// The names must come back with the codes, since checkTransfer judges a warehouse by its name: a
// code whose name was lost on the way would be reported as missing.
Transfer transferOf(const goodsdoc::FormDoc& d)
{
    const goodsdoc::DocHead& h = d.head;
    return Transfer{.lsh = h.lsh, .orderdate = h.orderdate, .storeRno = h.code("storeRno"),
                    .storeRname = h.codes.value("storeRname"), .storeno = h.code("storeno"),
                    .storename = h.codes.value("storename"), .man = h.man, .manName = h.manName,
                    .mandate = h.mandate, .remarks = h.remarks, .yslsh = h.yslsh, .zdiscount = h.zdiscount,
                    .isprint = h.isprint, .flag = h.flag, .checkman = h.checkman, .checkmanName = h.checkmanName,
                    .checkdate = h.checkdate, .lines = d.lines, .removedOrds = d.removedOrds};
}

}
