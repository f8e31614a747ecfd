/*
 * Saves, audits, un-audits, deletes, loads and tallies the delivery note and the member return.
 * Both kinds run on one engine description, and a Kind record supplies the tables, messages and
 * signs in which they differ. The public calls pick the engine of their kind, and the engine is
 * given the functions here for checking, binding, reading and unposting. The tally bypasses the
 * engine: it needs an audited document, sets tflag and writes a cust_imoney row, which untally
 * deletes when the audit is undone. Column lists, parameter names and read positions are matched
 * by hand and must change together.
 */
#include "sales/SaleDocument.h"
#include <algorithm>
#include "core/Session.h"
#include <QSqlRecord>

namespace sales {

using namespace goodsdoc;

namespace {

// What differs between the two kinds; everything else is one layout.
struct Kind {
    // The table names are joined into the SQL text, because a bound parameter cannot stand for a
    // table. They come only from the literals in kindOf and must never be filled from input.
    QString headTable, lineTable, numberKey, formId;
    QString dateMissing;
    int auditSign;                  // stock on the audit: -1 out, 1 in
    QString shortOnAudit, shortOnUnAudit;
    QString ledgerMark;             // the ledger row of the tally
    // 1 or -1, multiplied into the amounts received, allowed and sold when tallyOn writes the
    // ledger row.
    int ledgerSign;
};

// The records are function statics, so the returned reference stays valid for the whole run. The
// unpost lambda in makeEngine keeps such a reference and would dangle if this returned a
// temporary. Any kind other than DeliveryNote gets the return's record.
const Kind& kindOf(SaleKind k)
{
    static const Kind note{.headTable = "mat_xchumt",
                           .lineTable = "mat_xchudt",
                           .numberKey = "XcSTOR",
                           .formId = "frmMat_Xchu",
                           .dateMissing = "销售日期不能为空,请输入数据",
                           .auditSign = -1,
                           .shortOnAudit = "库存不足,该单据审核失败",
                           .shortOnUnAudit = "库存不足,该单据审核失败",
                           .ledgerMark = "1",
                           .ledgerSign = 1};
    static const Kind back{.headTable = "Mat_Xthmt",
                           .lineTable = "Mat_Xthdt",
                           .numberKey = "XtSTOR",
                           .formId = "frmMat_Xth",
                           .dateMissing = "退货日期不能为空,请输入数据",
                           .auditSign = 1,
                           .shortOnAudit = "该单据审核失败",
                           .shortOnUnAudit = "该单据审核失败",
                           .ledgerMark = "2",
                           .ledgerSign = -1};
    return k == SaleKind::DeliveryNote ? note : back;
}

// Keeps the value as a Fixed inside the variant, so no conversion to a floating type happens here
// on its way to a bound parameter.
QVariant fx(Fixed f) { return QVariant::fromValue(f); }

// The header as the audit, the un-audit and load read it, in headOf's order.
const QStringList kHeadRead{"lsh",      "orderdate", "Dept_no",   "Dept_name", "storeno",   "storename",
                            "LLno",     "LLname",    "custno",    "custname",  "man",       "man_na",
                            "mandate",  "remarks",   "isprint",   "flag",      "tflag",     "zdiscount",
                            "sgh",      "hh",        "fkMoney",   "yhMoney",   "payment",   "delivery",
                            "flno",     "flname",    "checkman",  "checkman_na", "checkdate"};

// Reads by position, so each index is the place of its name in kHeadRead: 0 is lsh, 17 zdiscount,
// 28 checkdate. A column inserted in the middle of that list shifts every later index, so add new
// ones at the end or renumber here. The lines are not filled in here.
SaleDoc headOf(const db::Rows& q)
{
    auto t = [&](int i) { return db::text(q.value(i)); };
    auto f = [&](int i) { return Fixed::fromVariant(q.value(i)); };
    return SaleDoc{.lsh = t(0), .orderdate = db::toDate(q.value(1)), .deptNo = t(2), .deptName = t(3),
                   .storeNo = t(4), .storeName = t(5), .llNo = t(6), .llName = t(7), .custNo = t(8),
                   .custName = t(9), .man = t(10), .manName = t(11), .mandate = db::toDateTime(q.value(12)),
                   .remarks = t(13), .isprint = q.value(14).toInt(), .flag = t(15), .tflag = t(16),
                   .zdiscount = f(17), .sgh = t(18), .hh = t(19), .fkMoney = f(20), .yhMoney = f(21),
                   .payment = t(22), .delivery = t(23), .flNo = t(24), .flName = t(25), .checkman = t(26),
                   .checkmanName = t(27), .checkdate = db::toDateTime(q.value(28))};
}

// The keys are the parameter names paired with columns in makeEngine's head list; a name changed
// on one side only leaves a placeholder without its value. Names listed there but not added here,
// such as od, rem and hjje, are left to goodsHeadParams.
db::Params headParams(const SaleDoc& d)
{
    db::Params p = goodsHeadParams(d);
    p.insert({{"deptno", d.deptNo.trimmed()},
              {"deptna", d.deptName.trimmed()},
              {"sno", d.storeNo.trimmed()},
              {"sname", d.storeName.trimmed()},
              {"llno", d.llNo.trimmed()},
              {"llna", d.llName.trimmed()},
              {"custno", d.custNo.trimmed()},
              {"custna", d.custName.trimmed()},
              {"fk", fx(d.fkMoney)},
              {"yh", fx(d.yhMoney)},
              {"pay", d.payment.trimmed()},
              {"dlv", d.delivery.trimmed()},
              {"flno", d.flNo.trimmed()},
              {"flna", d.flName.trimmed()}});
    return p;
}

// Adds the unit cost to the family's line parameters. The name cb must match the extra cbprice
// column in makeEngine, and lineOf reads the same column back.
db::Params lineParams(const QString& lsh, const GoodsLine& l)
{
    db::Params p = goodsLineParams(lsh, l);
    p.insert("cb", fx(l.cbprice));
    return p;
}

GoodsLine lineOf(const QSqlRecord& r)
{
    GoodsLine l = goodsLineOf(r);
    l.cbprice = Fixed::fromVariant(r.value("cbprice"));
    return l;
}

// The tally's ledger row goes with the un-audit that takes the stock back; the audit is
// claimed again from held only.
QString untally(const Desk& d, const Kind& k, const QString& lsh)
{
    // The ledger's mark tells a note's row from a return's, so both conditions are needed to hit
    // only this document's row. It is not the head table's mark, which is '0' for both kinds. The
    // number of rows hit is not checked, so a document that was never tallied passes through as
    // well.
    d.execute("DELETE FROM cust_imoney WHERE mark = :mark AND Ys_lsh = :lsh", {{"mark", k.ledgerMark}, {"lsh", lsh}});
    d.execute("UPDATE " + k.headTable + " SET tflag = '0' WHERE lsh = :lsh AND mark = '0'", {{"lsh", lsh}});
    return {};
}

using SaleEngine = Engine<SaleDoc>;

// Describes one kind to the engine. Apart from the Kind values, caption and check, both kinds get
// the same columns, month lock on storeno and stock procedure. The sign passed with the stock
// settings is what makes the audit take goods out for a note and bring them in for a return.
SaleEngine makeEngine(SaleKind kind)
{
    const Kind& k = kindOf(kind);
    const QList<Column> lines = goodsLineColumns() << Column{.name = "cbprice", .param = "cb"};
    return SaleEngine(DocType<SaleDoc>{
        .caption = saleCaption(kind),
        .headTable = k.headTable,
        .lineTable = k.lineTable,
        .mark = "0",
        .numberKey = k.numberKey,
        .head = columns({{"orderdate", "od"}, {"Dept_no", "deptno"}, {"Dept_name", "deptna"}, {"storeno", "sno"},
                         {"storename", "sname"}, {"LLno", "llno"}, {"LLname", "llna"}, {"custno", "custno"},
                         {"custname", "custna"}, {"remarks", "rem"}, {"hjsl", "hjsl"}, {"hjje", "hjje"},
                         {"hjlsje", "hjlsje"}, {"zdiscount", "zd"}, {"sgh", "sgh"}, {"hh", "hh"},
                         {"fkMoney", "fk"}, {"yhMoney", "yh"}, {"payment", "pay"}, {"delivery", "dlv"},
                         {"flno", "flno"}, {"flname", "flna"}})
            + madeColumns(),
        .lines = lines,
        .headRead = kHeadRead,
        .lock = {.kind = LockKind::MonthLock, .column = "storeno"},
        .stock = {.procedure = "p_matXS_update",
                  .storeColumn = "storeno",
                  .auditSign = k.auditSign,
                  .shortOnAudit = k.shortOnAudit,
                  .shortOnUnAudit = k.shortOnUnAudit},
        .auditRedates = false,
        .madeHeader = true,
        .check = [kind](const SaleDoc& d) { return checkSale(kind, d); },
        .headParams = headParams,
        .lineParams = lineParams,
        .isLine = [](const GoodsLine& l) { return l.hasGoods(); },
        .readHead = headOf,
        // The tally's flag comes back with the made time and flag.
        .afterInsert = [](SaleDoc& d, const std::function<SaleDoc()>& stored) {
            // The stored document is fetched once and only these three fields are taken from it;
            // everything else in the caller's document stays as it was entered.
            const SaleDoc s = stored();
            d.mandate = s.mandate;
            d.flag = s.flag;
            d.tflag = s.tflag;
        },
        .unpost = [&k](const Desk& d, const QString& lsh, const SaleDoc&) { return untally(d, k, lsh); },
        .lineOf = lineOf,
    });
}

// Both engines are built on the first call, whichever kind is asked for, and then kept. The
// caption inside them is therefore fixed at that moment, while save, un-audit and delete pass a
// freshly made one.
const SaleEngine& engine(SaleKind kind)
{
    static const SaleEngine note = makeEngine(SaleKind::DeliveryNote);
    static const SaleEngine back = makeEngine(SaleKind::MemberReturn);
    return kind == SaleKind::DeliveryNote ? note : back;
}

// Finds the reason after the claim in tallyOn has matched no row. No row here means the document
// does not exist under mark '0', which also covers a retail bill in the shared table. A flag of
// '1' means the audit was not the obstacle, so the tally must have been taken already; any other
// flag means it is not audited.
QString tallyRefusal(const Desk& d, const Kind& k, const QString& lsh)
{
    db::Rows q = d.exec("SELECT flag, tflag FROM " + k.headTable + " WHERE lsh = :lsh AND mark = '0'", {{"lsh", lsh}});
    if (!q.next()) return QStringLiteral("该单据不存在,不能记账");
    const bool audited = db::text(q.value(0)) == QLatin1String("1");
    q.finish();
    return audited ? QStringLiteral("该单据已经记账,不能再次记账") : QStringLiteral("该单据未审核,不能记账");
}

// Claims the document with a conditional UPDATE and builds the ledger row from what that same
// statement returns, so the amounts booked are those of the row just locked. An empty number is
// refused without a message before any transaction starts.
Result tallyOn(SaleKind kind, const Desk& d, const QString& lsh)
{
    if (lsh.isEmpty()) return refused({});
    const Kind& k = kindOf(kind);
    return d.inTransaction([&]() -> Result {
        // The claim: only an audited, untallied document, and the row stays locked until the
        // ledger row is written, so a racing tally or un-audit waits and then finds it taken.
        db::Rows q = d.exec("UPDATE " + k.headTable
                                 + " SET tflag = '1' WHERE lsh = :lsh AND mark = '0' AND flag = '1' AND tflag = '0' "
                                   "RETURNING custno, custname, fkMoney, yhMoney, hjje, orderdate, man, man_na, "
                                   "mandate, checkman, checkman_na, checkdate, remarks",
                             {{"lsh", lsh}});
        if (!q.next()) {
            q.finish();
            return refused(tallyRefusal(d, k, lsh));
        }
        auto t = [&](int i) { return db::text(q.value(i)); };
        // Positions follow the RETURNING list: 2 is received, 3 the allowance, 4 the total. With
        // sign -1, a return of 250 with 10 allowed is booked as salemoney -250 and yhmoney -10; a
        // note keeps its figures as they are.
        auto money = [&](int i) { return fx(Fixed::fromVariant(q.value(i)) * Fixed(k.ledgerSign)); };
        // Keeps the day and drops the time. A missing or unreadable date becomes a null variant,
        // so the ledger gets NULL instead of an invalid date text.
        auto day = [&](int i) {
            const QDate date = db::toDateTime(q.value(i)).date();
            return date.isValid() ? QVariant(db::dateText(date)) : QVariant();
        };
        const QDate od = db::toDate(q.value(5));
        // The document's number goes into both lsh and Ys_lsh; untally searches by Ys_lsh together
        // with mark, so those two must stay as written here.
        const db::Params row{{"lsh", lsh},         {"yslsh", lsh},     {"cust", t(0)},     {"custna", t(1)},
                             {"inm", money(2)},    {"yhm", money(3)},  {"sale", money(4)},
                             {"od", od.isValid() ? QVariant(db::dateText(od)) : QVariant()},
                             {"man", t(6)},        {"manna", t(7)},    {"md", day(8)},
                             {"cm", t(9)},         {"cmna", t(10)},    {"cd", day(11)},
                             {"rem", t(12)},       {"mark", k.ledgerMark}};
        // All returned values have been copied into row by now. The lambdas above read from q, so
        // they must not be called after this point.
        q.finish();
        d.execute("INSERT INTO cust_imoney(lsh, Ys_lsh, cust_no, cust_name, inmoney, yhmoney, salemoney, QK, fymoney, "
                  "pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, "
                  "bankcard, remarks, flag, mark, stype) VALUES (:lsh, :yslsh, :cust, :custna, :inm, :yhm, :sale, 0, 0, "
                  "'', '', :od, :man, :manna, :md, :cm, :cmna, :cd, '', '', :rem, '1', :mark, '0')",
                  row);
        return {};
    });
}

} // namespace

// The note's caption is fixed, while the return's begins with the shop's own word for a customer.
// With CustName set to 会员 it reads 会员退货单; when blank it falls back to 客户退货单.
QString saleCaption(SaleKind kind)
{
    if (kind == SaleKind::DeliveryNote) return QStringLiteral("销售出库单");
    const QString party = core::session().Switches.CustName.trimmed();
    return (party.isEmpty() ? QStringLiteral("客户") : party) + QStringLiteral("退货单");
}

QString saleFormId(SaleKind kind) { return kindOf(kind).formId; }
QString saleHeadTable(SaleKind kind) { return kindOf(kind).headTable; }
QString saleLineTable(SaleKind kind) { return kindOf(kind).lineTable; }

// Reports only the first failure, so the order of the list decides which message the operator
// sees. Follower and deliverer are optional: an empty code passes, but a code without a name is
// refused. Line checks come next and the allowance last.
std::optional<Problem> checkSale(SaleKind kind, const SaleDoc& doc)
{
    // A code counts by its looked-up name: a code that names none is missing.
    const QList<Required<SaleDoc>> head{
        {.field = "storeno", .message = "仓库不能为空,请输入数据",
         .filled = [](const SaleDoc& d) { return !d.storeName.trimmed().isEmpty(); }},
        {.field = "custno", .message = "会员不能为空,请输入数据",
         .filled = [](const SaleDoc& d) { return !d.custName.trimmed().isEmpty(); }},
        {.field = "flno", .message = "跟单人为空或不存在,请输入数据",
         .filled = [](const SaleDoc& d) { return d.flNo.trimmed().isEmpty() || !d.flName.trimmed().isEmpty(); }},
        {.field = "llno", .message = "送货人为空或不存在,请输入数据",
         .filled = [](const SaleDoc& d) { return d.llNo.trimmed().isEmpty() || !d.llName.trimmed().isEmpty(); }},
        {.field = "orderdate", .message = kindOf(kind).dateMissing,
         .filled = [](const SaleDoc& d) { return d.orderdate.isValid(); }}};
    if (auto p = firstMissing(head, doc)) return p;
    if (auto p = checkLines(doc.lines)) return p;
    // An allowance takes off what the goods come to, never more: the ledger would owe the customer.
    const Fixed amount = totals(doc.lines).amount;
    // The allowance is compared only when some line has goods. With goods worth 300, an allowance
    // of 300 passes and 300.01 is refused.
    const bool goods = std::any_of(doc.lines.begin(), doc.lines.end(), [](const GoodsLine& l) { return l.hasGoods(); });
    if (goods && doc.yhMoney > amount)
        return Problem{.message = "优惠额(" + doc.yhMoney.format("0.00") + ")大于本单金额(" + amount.format("0.00")
                                  + "),请重新输入",
                       .field = "yhMoney"};
    return std::nullopt;
}

// Compares the price of the line's unit with the cost of the base units in it. At a rate of 12 and
// a cost of 4.5 the limit is 54: a price of 50 is listed, 54 is not. Row numbers count every line
// from 1, including those without a code, so they match positions in the document.
QString belowCostQuestion(const SaleDoc& doc)
{
    QString list;
    for (int i = 0; i < doc.lines.size(); ++i) {
        const GoodsLine& l = doc.lines[i];
        if (l.hasCode() && l.price < l.hsl * l.cbprice)
            list += " 第" + QString::number(i + 1) + "行 " + l.matno.trimmed() + " " + l.matname.trimmed() + "\r\n";
    }
    return list.isEmpty() ? QString() : "下面的物品 销售价 小于 成本价,是否允许通过?\r\n" + list;
}

Result saveSale(SaleKind kind, SaleDoc& doc) { return engine(kind).save(doc, saleCaption(kind)); }
Result auditSale(SaleKind kind, const QString& lsh) { return engine(kind).audit(lsh, sessionAuditor()); }
// Takes the connection and the auditor from the caller, where the overload above uses the
// session's auditor.
Result auditSale(SaleKind kind, QSqlDatabase connection, const QString& lsh, const Auditor& a)
{
    return engine(kind).audit(connection, lsh, a);
}
Result unAuditSale(SaleKind kind, const QString& lsh) { return engine(kind).unAudit(lsh, saleCaption(kind)); }
Result unAuditSale(SaleKind kind, QSqlDatabase connection, const QString& lsh)
{
    return engine(kind).unAudit(connection, lsh, saleCaption(kind));
}
Result deleteSale(SaleKind kind, const QString& lsh) { return engine(kind).remove(lsh, saleCaption(kind)); }
std::optional<SaleDoc> loadSale(SaleKind kind, const QString& lsh) { return engine(kind).load(lsh); }

// The whole tally is the unit that is retried: each attempt makes a new Desk and claims the row
// again, so nothing read in a failed attempt is reused.
Result tallySale(SaleKind kind, const QString& lsh)
{
    return db::retryConflicts([&] { return tallyOn(kind, Desk(), lsh.trimmed()); });
}
Result tallySale(SaleKind kind, QSqlDatabase connection, const QString& lsh)
{
    return db::retryConflicts([&] { return tallyOn(kind, Desk(connection), lsh.trimmed()); });
}

// Raises and reads the counter in one statement, so two desks printing at once get different
// numbers. The mark condition keeps retail bills in the shared table from being counted.
int countPrint(SaleKind kind, const QString& lsh)
{
    return db::scalar("UPDATE " + kindOf(kind).headTable
                          + " SET isprint = isprint + 1 WHERE lsh = :lsh AND mark = '0' RETURNING isprint",
                      {{"lsh", lsh.trimmed()}})
        .toInt();
}

}
