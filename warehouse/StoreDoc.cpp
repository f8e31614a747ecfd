/*
 * Sets up the shared document engine for four kinds of warehouse document and prices their lines.
 * makeEngine gathers what differs by kind (tables, header columns, stock move, checks) into a
 * DocType, and the functions at the end pick the engine by kind and pass the call on. A save runs
 * checkStoreDoc first and then linesStillValid, which asks the database about the goods. While a
 * line is being entered, storeDocLine and changeStoreDocUnit both price it through priceAtCost.
 * Header columns are named in separate lists for reading and writing, so a new one usually has to
 * go into headRead, headOf, headColumns and headParams.
 */
#include "warehouse/StockedGoods.h"
#include "warehouse/StoreDoc.h"
#include "families/goodsdoc/DocType.h"
#include "core/powerCK.h"
#include <QSqlRecord>

namespace warehouse {

using namespace goodsdoc;

// The kind's number is the index, so the entries must stand in the order of the StoreDocKind
// values, as must those in engine().
const StoreDocInfo& storeDocInfo(StoreDocKind kind)
{
    static const StoreDocInfo info[] = {
        {.caption = QStringLiteral("商品损益单"), .form = "frmMat_SY", .headTable = "Mat_SYmt", .lineTable = "Mat_SYdt",
         .numberKey = "MSSTOR"},
        {.caption = QStringLiteral("商品盘点单"), .form = "frmMat_PD", .headTable = "Mat_PDmt", .lineTable = "Mat_PDdt",
         .numberKey = "MPSTOR"},
        {.caption = QStringLiteral("商品领料单"), .form = "frmMat_LL", .headTable = "Mat_LLmt", .lineTable = "Mat_LLdt",
         .numberKey = "LLSTOR"},
        {.caption = QStringLiteral("商品退料单"), .form = "frmMat_TL", .headTable = "Mat_TLmt", .lineTable = "Mat_TLdt",
         .numberKey = "TLSTOR"},
    };
    return info[int(kind)];
}

namespace {

// Decides both which header boxes are required and which columns are read back; headColumns
// reaches the same two kinds through its default branch.
bool withPerson(StoreDocKind k) { return k == StoreDocKind::Requisition || k == StoreDocKind::MaterialReturn; }


// The unit's purchase price, or the stock's cost of the unit where the warehouse has it.
void priceAtCost(GoodsLine& l, const QString& unit, Fixed hsl, Fixed cgprice, const std::optional<Fixed>& cost)
{
    l.unit = unit;
    l.hsl = hsl;
    // The stock's cost is per base unit and is multiplied by the rate: 2.5 at 12 to the box gives
    // 30. cgprice belongs to the unit's own row and is taken as it is.
    l.setPrice(cost ? (*cost * hsl).rounded(4) : cgprice);
}

} // namespace

// Empty when goodsFor finds nothing, that is when the item has no base unit, is out of scope or is
// not stocked there. The quantity is left for the caller to fill.
std::optional<GoodsLine> storeDocLine(const QString& code, const QString& storeno)
{
    const auto g = goodsFor(code, storeno, goodsScope());
    if (!g) return std::nullopt;
    GoodsLine l{.matno = code.trimmed(), .matname = db::text(g->value("MatName")), .gg = db::text(g->value("gg")),
                .zunit = db::text(g->value("unit"))};
    priceAtCost(l, l.zunit, Fixed::fromVariant(g->value("hsl")), Fixed::fromVariant(g->value("cgprice")),
                stockCost(code, storeno));
    l.setDiscount(Fixed(100));
    return l;
}

bool changeStoreDocUnit(GoodsLine& l, const QString& unit, const QString& storeno)
{
    const QList<QSqlRecord> rows =
        db::records("SELECT unit, hsl, cgprice FROM basemats_unit WHERE unit = :u AND matno = :m AND flag = '0'",
                    {{"u", unit.trimmed()}, {"m", l.matno.trimmed()}});
    // Nothing has been changed yet, so on false the line keeps its old unit, quantity and price.
    if (rows.isEmpty()) return false;
    const Fixed hsl = Fixed::fromVariant(rows.first().value("hsl"));
    // Read before priceAtCost overwrites the rate, because the quantity in base units is what must
    // survive the change: 24 pieces become 24 / 12 = 2 boxes.
    const Fixed base = l.hsnum();
    // A zero rate cannot be divided by; the entered number then stays.
    if (!hsl.isZero()) l.setNum(base / hsl);
    // 折扣% stays as the clerk left it.
    priceAtCost(l, db::text(rows.first().value("unit")), hsl, Fixed::fromVariant(rows.first().value("cgprice")),
                stockCost(l.matno, storeno));
    return true;
}

std::optional<Requisitioner> requisitioner(const QString& empCode)
{
    const QString c = empCode.trimmed();
    if (c.isEmpty()) return std::nullopt;
    // The left join still finds an employee whose department has no row, but without a department
    // name, and checkStoreDoc refuses a document where that name is blank.
    const QList<QSqlRecord> rows = db::records(
        "SELECT e.Emp_name, e.Dept_no, d.Dept_Name FROM baseemployee e LEFT JOIN baseDept d ON d.Dept_no = e.Dept_no "
        "WHERE e.Emp_code = :c AND e.static = '0'",
        {{"c", c}});
    if (rows.isEmpty()) return std::nullopt;
    const QSqlRecord& r = rows.first();
    return Requisitioner{.name = db::text(r.value(0)), .deptNo = db::text(r.value(1)), .deptName = db::text(r.value(2))};
}

// Reports one problem at a time, the header before the lines, so the message and the box it points
// at belong together.
std::optional<Problem> checkStoreDoc(StoreDocKind kind, const StoreDoc& d)
{
    // A code counts by its looked-up name: a code that names nothing is missing.
    using R = Required<StoreDoc>;
    static const R dept{.field = "Dept_no", .message = "部门不能为空,请输入数据",
                        .filled = [](const StoreDoc& d) { return !d.deptName.trimmed().isEmpty(); }};
    static const R store{.field = "storeno", .message = "仓库不能为空,请输入数据",
                         .filled = [](const StoreDoc& d) { return !d.storename.trimmed().isEmpty(); }};
    static const R person{.field = "LLno", .message = "领料人不能为空,请输入数据",
                          .filled = [](const StoreDoc& d) { return !d.llName.trimmed().isEmpty(); }};
    // Built on each call because the message differs by kind; the other requirements are fixed and
    // kept static.
    auto dated = [](const char* message) {
        return R{.field = "orderdate", .message = message,
                 .filled = [](const StoreDoc& d) { return d.orderdate.isValid(); }};
    };
    // The order of the list is the order in which missing boxes are reported: without department
    // and date, the department is named first.
    const QList<R> head = withPerson(kind) ? QList<R>{dept, store, person, dated("领料日期不能为空,请输入数据")}
                                           : QList<R>{store, dated("入库日期不能为空,请输入数据")};
    if (auto p = firstMissing(head, d)) return p;
    return checkLines(d.lines);
}

namespace {


// What each kind reads back of its header, in this order: the shared columns, then its own.
const QStringList kShared{"lsh",     "orderdate", "storeno", "storename", "man",      "man_na",      "mandate",
                          "remarks", "zdiscount", "isprint", "flag",      "checkman", "checkman_na", "checkdate",
                          "yslsh",   "sgh",       "hh",      "mark",      "state"};

QStringList headRead(StoreDocKind kind)
{
    // These names are matched by exact spelling in headOf, upper and lower case included.
    if (withPerson(kind)) return kShared + QStringList{"Dept_no", "Dept_name", "LLno", "LLname"};
    if (kind == StoreDocKind::ProfitLoss) return kShared + QStringList{"sup_no", "sup_name"};
    return kShared;
}

// The values are found by their position in read, so q must have been selected with that same list
// in that same order.
StoreDoc headOf(const db::Rows& q, const QStringList& read)
{
    auto t = [&](const char* c) { return db::text(q.value(int(read.indexOf(QLatin1String(c))))); };
    auto v = [&](const char* c) { return q.value(int(read.indexOf(QLatin1String(c)))); };
    StoreDoc d{.lsh = t("lsh"), .orderdate = db::toDate(v("orderdate")), .storeno = t("storeno"),
               .storename = t("storename"), .yslsh = t("yslsh"), .sgh = t("sgh"), .hh = t("hh"), .mark = t("mark"),
               .state = t("state"), .man = t("man"), .manName = t("man_na"), .mandate = db::toDateTime(v("mandate")),
               .remarks = t("remarks"), .zdiscount = Fixed::fromVariant(v("zdiscount")),
               .isprint = v("isprint").toInt(), .flag = t("flag"), .checkman = t("checkman"),
               .checkmanName = t("checkman_na"), .checkdate = db::toDateTime(v("checkdate"))};
    // A name not in the list would give position -1, so the columns of a kind's own are read only
    // after the list is seen to hold them.
    if (read.contains("LLno")) {
        d.deptNo = t("Dept_no");
        d.deptName = t("Dept_name");
        d.llNo = t("LLno");
        d.llName = t("LLname");
    }
    if (read.contains("sup_no")) {
        d.supNo = t("sup_no");
        d.supName = t("sup_name");
    }
    return d;
}

db::Params headParams(const StoreDoc& d)
{
    // One map serves every kind; headColumns decides which of these values a kind writes.
    db::Params p = goodsHeadParams(d);
    // Any mark other than "1", an empty one included, is stored as "0", the value by which
    // stocktakeDifferences picks the goods of a partial count.
    p.insert({{"sno", d.storeno.trimmed()},
              {"sname", d.storename.trimmed()},
              {"yslsh", d.yslsh.trimmed()},
              {"mark", d.mark.trimmed() == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0")},
              {"dno", d.deptNo.trimmed()},
              {"dname", d.deptName.trimmed()},
              {"llno", d.llNo.trimmed()},
              {"llname", d.llName.trimmed()},
              {"supno", d.supNo.trimmed()},
              {"supname", d.supName.trimmed()}});
    return p;
}

// The header as each kind's save writes it: the shared columns, its own, and what only the
// first save writes.
QList<Column> headColumns(StoreDocKind kind)
{
    // Each pair is a table column and the parameter that fills it, so the second name must be a
    // key that headParams supplies.
    QList<Column> c = columns({{"orderdate", "od"}, {"storeno", "sno"}, {"storename", "sname"}, {"remarks", "rem"},
                               {"hjsl", "hjsl"}, {"hjje", "hjje"}, {"hjlsje", "hjlsje"}, {"zdiscount", "zd"}});
    switch (kind) {
    case StoreDocKind::ProfitLoss:
        // yslsh is written from the document here, since an adjustment carries its stocktake's
        // number in it.
        c += columns({{"sup_no", "supno"}, {"sup_name", "supname"}, {"yslsh", "yslsh"}, {"sgh", "sgh"}, {"hh", "hh"}});
        break;
    case StoreDocKind::Stocktake:
        c += columns({{"mark", "mark"}});
        break;
    default:
        c += columns({{"Dept_no", "dno"}, {"Dept_name", "dname"}, {"LLno", "llno"}, {"LLname", "llname"}, {"sgh", "sgh"},
                      {"hh", "hh"}});
        // These kinds take no source number from the document: the column starts as an empty
        // string on the first save and later saves leave it alone.
        c += once("yslsh", "''");
        break;
    }
    // A stocktake's mark is its own (written by every save).
    return c + (kind == StoreDocKind::Stocktake ? madeColumns({"state", "tflag", "tmark"}) : madeColumns());
}

// The audit's stock move: profit and loss adds its signed lines, a requisition takes its lines
// out, a return puts them back; a stocktake moves nothing.
StockPosting stockOf(StoreDocKind kind)
{
    if (kind == StoreDocKind::Stocktake) return {};
    // A requisition of 5 is posted as -5 and a return of 5 as 5. A loss is already negative on its
    // line, so profit and loss keeps sign 1 and a line of -3 lowers the stock by 3.
    return StockPosting{.procedure = "p_matKC_update",
                        .storeColumn = "storeno",
                        .auditSign = kind == StoreDocKind::Requisition ? -1 : 1,
                        .shortOnAudit = QStringLiteral("该单据审核失败"),
                        .shortOnUnAudit = QStringLiteral("该单据反审核失败")};
}

// A saved line must still be one the warehouse can give or take: pasted and edited lines alike.
// The lines of a stocktake's adjustment come from the books, which only documents and counts
// of existing goods fill: what may have changed since they were read is the goods itself.
std::optional<Problem> linesStillValid(const StoreDoc& d)
{
    // adjustStocktake sets fromBooks and headOf does not read it back, so the lighter check
    // belongs to the save that creates the adjustment.
    if (d.fromBooks) return firstUnknownGoods(d.lines);
    return firstRefusedLine(d.lines, d.storeno, goodsScope());
}

Engine<StoreDoc> makeEngine(StoreDocKind kind)
{
    const StoreDocInfo& info = storeDocInfo(kind);
    // The same list goes to the engine for its select and into the readHead lambda, which keeps
    // headOf's positions in step with the columns read. The lambdas hold copies, as they outlive
    // this call.
    const QStringList read = headRead(kind);
    return Engine<StoreDoc>(DocType<StoreDoc>{
        .caption = info.caption,
        .headTable = info.headTable,
        .lineTable = info.lineTable,
        .numberKey = info.numberKey,
        .head = headColumns(kind),
        .lines = goodsLineColumns(),
        .headRead = read,
        .lock = {.kind = LockKind::MonthLock, .column = "storeno"},
        .stock = stockOf(kind),
        .auditRedates = false,
        // The un-audit of a goods document writes no log row.
        .unAuditLogged = false,
        .madeHeader = true,
        // A stocktake's 0 says the goods were counted and none found.
        .zeroIsACount = kind == StoreDocKind::Stocktake,
        .check = [kind](const StoreDoc& d) -> std::optional<Problem> {
            // The form's own checks come first, so an incomplete document is refused without the
            // goods look-ups.
            if (auto p = checkStoreDoc(kind, d)) return p;
            return linesStillValid(d);
        },
        .headParams = headParams,
        .lineParams = goodsLineParams,
        .isLine = [](const GoodsLine& l) { return l.hasGoods(); },
        .readHead = [read](const db::Rows& q) { return headOf(q, read); },
        .lineOf = goodsLineOf,
    });
}

// All four engines are built on the first call and kept for the life of the program, so nothing in
// a DocType may depend on the operator or session; goodsScope is therefore asked for inside the
// check, at each save.
const Engine<StoreDoc>& engine(StoreDocKind kind)
{
    static const Engine<StoreDoc> engines[] = {makeEngine(StoreDocKind::ProfitLoss), makeEngine(StoreDocKind::Stocktake),
                                               makeEngine(StoreDocKind::Requisition),
                                               makeEngine(StoreDocKind::MaterialReturn)};
    return engines[int(kind)];
}

} // namespace

// d is not const because the save writes to it: adjustStocktake takes the new document's number
// from d.lsh afterwards.
Result saveStoreDoc(StoreDocKind kind, StoreDoc& d) { return engine(kind).save(d, storeDocInfo(kind).caption); }
Result auditStoreDoc(StoreDocKind kind, const QString& lsh) { return engine(kind).audit(lsh, sessionAuditor()); }
Result unAuditStoreDoc(StoreDocKind kind, const QString& lsh)
{
    return engine(kind).unAudit(lsh, storeDocInfo(kind).caption);
}
Result deleteStoreDoc(StoreDocKind kind, const QString& lsh)
{
    return engine(kind).remove(lsh, storeDocInfo(kind).caption);
}
// The kind selects the tables, so a number is looked up among the documents of that kind and must
// be passed with the kind it was saved under.
std::optional<StoreDoc> loadStoreDoc(StoreDocKind kind, const QString& lsh) { return engine(kind).load(lsh); }

}
