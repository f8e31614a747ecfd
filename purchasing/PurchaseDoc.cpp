#include "purchasing/PurchaseDoc.h"
#include "families/goodsdoc/DocType.h"
#include "purchasing/PurchaseLookups.h"

namespace purchasing {

using namespace goodsdoc;

namespace {

const KindInfo kKinds[] = {
    {.caption = "商品入库单", .frmId = "frmMat_RK", .headTable = "Mat_RKmt", .lineTable = "Mat_RKdt", .numberKey = "MRSTOR"},
    {.caption = "商品退货单", .frmId = "frmMat_TH", .headTable = "Mat_THmt", .lineTable = "Mat_THdt", .numberKey = "MTSTOR"},
    {.caption = "采购申请单", .frmId = "frmMat_SQ", .headTable = "Mat_Sqmt", .lineTable = "Mat_Sqdt", .numberKey = "SQSTOR"},
    {.caption = "采购订单", .frmId = "frmMat_Cg", .headTable = "Mat_CGmt", .lineTable = "Mat_CGdt", .numberKey = "CGSTOR"},
};

bool moves(Kind k) { return k == Kind::Receipt || k == Kind::Return; }

} // namespace

const KindInfo& kindInfo(Kind k) { return kKinds[int(k)]; }

std::optional<Problem> checkDoc(Kind k, const PurchaseDoc& d)
{
    using R = Required<PurchaseDoc>;
    // A supplier, warehouse, department or requester counts by its looked-up name: a code that
    // names none is missing.
    static const R supplier{.field = "sup_no", .message = "供应商不能为空,请输入数据",
                            .filled = [](const PurchaseDoc& d) { return !d.supName.trimmed().isEmpty(); }};
    static const R store{.field = "storeno", .message = "仓库不能为空,请输入数据",
                         .filled = [](const PurchaseDoc& d) { return !d.storename.trimmed().isEmpty(); }};
    auto date = [](const char* message) {
        return R{.field = "orderdate", .message = message,
                 .filled = [](const PurchaseDoc& d) { return d.orderdate.isValid(); }};
    };
    auto due = [](const char* column) {
        return R{.field = column, .message = "交货日期不能为空,请输入数据",
                 .filled = [](const PurchaseDoc& d) { return d.dueDate.isValid(); }};
    };
    static const QList<R> receipt{supplier, store, date("入库日期不能为空,请输入数据")};
    static const QList<R> order{supplier, store, date("采购日期不能为空,请输入数据"), due("dueDate")};
    static const QList<R> request{
        {.field = "Dept_no", .message = "部门不能为空,请输入数据",
         .filled = [](const PurchaseDoc& d) { return !d.deptName.trimmed().isEmpty(); }},
        {.field = "sqno", .message = "申请人不能为空,请输入数据",
         .filled = [](const PurchaseDoc& d) { return !d.sqName.trimmed().isEmpty(); }},
        date("申请日期不能为空,请输入数据"), due("dueDate")};
    const QList<R>& head = moves(k) ? receipt : k == Kind::Order ? order : request;
    if (auto p = firstMissing(head, d)) return p;
    if (auto p = checkLines(d.lines)) return p;
    // Every line again, pasted ones too: the goods as the document can take them today.
    if (const auto r = firstRefusedLine(k, d))
        return Problem{.message = "第" + QString::number(r->row + 1) + "行" + r->why + ",不能保存!", .field = "Matno",
                       .row = r->row};
    return std::nullopt;
}

namespace {

QVariant fx(Fixed f) { return QVariant::fromValue(f); }
QVariant dateOrNull(const QDate& d) { return d.isValid() ? QVariant(db::dateText(d)) : QVariant(); }

// The header columns each kind reads back and writes, beyond those the four share.
QStringList ownColumns(Kind k)
{
    switch (k) {
    case Kind::Receipt:
    case Kind::Return: return {"sup_no", "sup_name", "storeno", "storename", "yslsh"};
    case Kind::Order: return {"ghdate", "sup_no", "sup_name", "storeno", "storename", "fkMoney"};
    case Kind::Request: return {"jhdate", "Dept_no", "Dept_name", "sqno", "sqname", "fkMoney"};
    }
    return {};
}

const QStringList kShared{"lsh",     "orderdate", "man",      "man_na",      "mandate",   "remarks",
                          "zdiscount", "sgh",     "hh",       "isprint",     "flag",      "checkman",
                          "checkman_na", "checkdate", "hjje"};

// The parameter each written column binds.
const QList<std::pair<const char*, const char*>> kParams{
    {"orderdate", "od"}, {"ghdate", "due"},     {"jhdate", "due"},       {"sup_no", "sup"},   {"sup_name", "supna"},
    {"storeno", "sno"},  {"storename", "sname"}, {"Dept_no", "dept"},    {"Dept_name", "deptna"},
    {"sqno", "sq"},      {"sqname", "sqna"},    {"remarks", "rem"},      {"hjsl", "hjsl"},    {"hjje", "hjje"},
    {"hjlsje", "hjlsje"}, {"yslsh", "yslsh"},   {"zdiscount", "zd"},     {"fkMoney", "fk"},   {"sgh", "sgh"},
    {"hh", "hh"}};

QList<Column> headColumns(Kind k)
{
    const QStringList written = QStringList{"orderdate"} + ownColumns(k)
        + QStringList{"remarks", "hjsl", "hjje", "hjlsje", "zdiscount", "sgh", "hh"};
    QList<Column> out;
    for (const QString& c : written)
        for (const auto& [name, param] : kParams)
            if (c == QLatin1String(name)) out << Column{.name = c, .param = param};
    return out + madeColumns();
}

db::Params headParams(const QList<Column>& columns, const PurchaseDoc& d)
{
    db::Params all = goodsHeadParams(d);
    all.insert({{"due", dateOrNull(d.dueDate)},
                {"sup", d.supNo.trimmed()},
                {"supna", d.supName.trimmed()},
                {"sno", d.storeno.trimmed()},
                {"sname", d.storename.trimmed()},
                {"dept", d.deptNo.trimmed()},
                {"deptna", d.deptName.trimmed()},
                {"sq", d.sqNo.trimmed()},
                {"sqna", d.sqName.trimmed()},
                {"yslsh", d.yslsh.trimmed()},
                {"fk", fx(d.fkMoney)}});
    // Only what the kind's statements name is bound.
    db::Params p{{"lsh", d.lsh}};
    for (const Column& c : columns)
        if (!c.param.isEmpty()) p.insert(c.param, all.value(c.param));
    return p;
}

PurchaseDoc headOf(const QStringList& read, const db::Rows& q)
{
    auto v = [&](const char* c) {
        for (int i = 0; i < read.size(); ++i)
            if (read[i].compare(QLatin1String(c), Qt::CaseInsensitive) == 0) return q.value(i);
        return QVariant();
    };
    auto t = [&](const char* c) { return db::text(v(c)); };
    const bool request = read.contains("jhdate", Qt::CaseInsensitive);
    return PurchaseDoc{.lsh = t("lsh"), .orderdate = db::toDate(v("orderdate")),
                       .dueDate = db::toDate(v(request ? "jhdate" : "ghdate")), .supNo = t("sup_no"),
                       .supName = t("sup_name"), .storeno = t("storeno"), .storename = t("storename"),
                       .deptNo = t("Dept_no"), .deptName = t("Dept_name"), .sqNo = t("sqno"), .sqName = t("sqname"),
                       .man = t("man"), .manName = t("man_na"), .mandate = db::toDateTime(v("mandate")),
                       .remarks = t("remarks"), .yslsh = t("yslsh"), .zdiscount = Fixed::fromVariant(v("zdiscount")),
                       .fkMoney = Fixed::fromVariant(v("fkMoney")), .sgh = t("sgh"), .hh = t("hh"),
                       .isprint = v("isprint").toInt(), .flag = t("flag"), .checkman = t("checkman"),
                       .checkmanName = t("checkman_na"), .checkdate = db::toDateTime(v("checkdate")),
                       .hjje = Fixed::fromVariant(v("hjje"))};
}

// The payable row of an audited receipt ('1', the total) or return ('2', the total negated).
QString payableMark(Kind k) { return k == Kind::Receipt ? QStringLiteral("1") : QStringLiteral("2"); }

QString writePayable(Kind k, const Desk& d, const QString& lsh, const PurchaseDoc& h, const Auditor& a)
{
    d.later("INSERT INTO sup_imoney(lsh, Ys_lsh, sup_no, sup_name, inmoney, yhmoney, salemoney, fyMoney, QK, "
              "pay_no, pay_name, orderdate, man, man_na, mandate, checkman, checkman_na, checkdate, bank, bankcard, "
              "remarks, flag, mark, stype) VALUES (:lsh, :lsh2, :sup, :supna, 0, 0, :sale, 0, 0, '', '', :od, :man, "
              ":manna, :md, :cm, :cmna, :cd, '', '', :rem, '1', :mark, '0')",
              {{"lsh", lsh},
               {"lsh2", lsh},
               {"sup", h.supNo},
               {"supna", h.supName},
               {"sale", fx(k == Kind::Receipt ? h.hjje : -h.hjje)},
               {"od", dateOrNull(h.orderdate)},
               {"man", h.man},
               {"manna", h.manName},
               {"md", dateOrNull(h.mandate.date())},
               {"cm", a.code.trimmed()},
               {"cmna", a.name.trimmed()},
               {"cd", db::dateText(a.at.date())},
               {"rem", h.remarks},
               {"mark", payableMark(k)}});
    return {};
}

QString deletePayable(Kind k, const Desk& d, const QString& lsh)
{
    // Exactly the row this document's audit wrote: its number in both keys, its mark.
    d.execute("DELETE FROM sup_imoney WHERE lsh = :lsh AND Ys_lsh = :lsh2 AND mark = :mark",
              {{"lsh", lsh}, {"lsh2", lsh}, {"mark", payableMark(k)}});
    return {};
}

// A receipt taken from an order marks what it received on the order's lines (RKnum, in base
// units). Each receipt line goes to the order's lines of its goods, those in its own unit first:
// the audit fills each up to what it still lacks and puts the rest on the first; the un-audit
// takes back from each up to what it holds, the rest from the first. Per order and goods the sum
// is always what audited receipts took.
void markReceived(const Desk& d, const QString& lsh, const QString& orderLsh, int sign)
{
    if (orderLsh.trimmed().isEmpty()) return;
    struct Taken {
        QString matno, unit;
        Fixed qty;
    };
    QList<Taken> taken;
    db::Rows q = d.exec("SELECT Matno, Unit, hsnum FROM Mat_RKdt WHERE lsh = :l ORDER BY ord", {{"l", lsh}});
    while (q.next())
        taken.append({db::text(q.value(0)), db::text(q.value(1)), Fixed::fromVariant(q.value(2))});
    q.finish();
    for (const Taken& t : taken) {
        if (t.qty.isZero()) continue;
        QList<std::pair<qint64, Fixed>> lines;      // ord, room (audit) or what it holds (un-audit)
        db::Rows l = d.exec("SELECT ord, num * hsl - RKnum, RKnum FROM Mat_CGdt WHERE lsh = :o AND Matno = :m "
                             "ORDER BY CASE WHEN Unit = :u THEN 0 ELSE 1 END, ord",
                             {{"o", orderLsh.trimmed()}, {"m", t.matno}, {"u", t.unit}});
        while (l.next())
            lines.append({l.value(0).toLongLong(), Fixed::fromVariant(l.value(sign > 0 ? 1 : 2))});
        l.finish();
        if (lines.isEmpty()) continue;
        auto move = [&](qint64 ord, Fixed qty) {
            d.execute("UPDATE Mat_CGdt SET RKnum = " + db::dialect::figureSum("RKnum", ":q") + " WHERE ord = :ord",
                      {{"q", QVariant::fromValue(sign > 0 ? qty : -qty)}, {"ord", ord}});
        };
        Fixed left = t.qty;
        for (const auto& [ord, room] : lines) {
            const Fixed step = std::max(Fixed(), std::min(left, room));
            if (step.isZero()) continue;
            move(ord, step);
            left = left - step;
        }
        if (!left.isZero()) move(lines.first().first, left);
    }
}

Engine<PurchaseDoc> makeEngine(Kind k)
{
    const KindInfo& info = kindInfo(k);
    const QList<Column> head = headColumns(k);
    const QStringList read = kShared + ownColumns(k);
    DocType<PurchaseDoc> t{
        .caption = info.caption,
        .headTable = info.headTable,
        .lineTable = info.lineTable,
        .numberKey = info.numberKey,
        .head = head,
        .lines = goodsLineColumns(),
        .headRead = read,
        .auditRedates = false,
        // The un-audit of a goods document writes no log row.
        .unAuditLogged = false,
        .madeHeader = true,
        .check = [k](const PurchaseDoc& d) { return checkDoc(k, d); },
        .headParams = [head](const PurchaseDoc& d) { return headParams(head, d); },
        .lineParams = goodsLineParams,
        .isLine = [](const GoodsLine& l) { return l.hasGoods(); },
        .readHead = [read](const db::Rows& q) { return headOf(read, q); },
        .lineOf = goodsLineOf,
    };
    if (moves(k)) {
        t.lock = {.kind = LockKind::MonthLock, .column = "storeno"};
        t.stock = {.procedure = "p_matKC_update",
                   .storeColumn = "storeno",
                   .auditSign = k == Kind::Receipt ? 1 : -1,
                   .shortOnAudit = QStringLiteral("该单据审核失败"),
                   .shortOnUnAudit = QStringLiteral("该单据审核失败")};
        t.post = [k](const Desk& d, const QString& lsh, const PurchaseDoc& h, const Auditor& a) {
            if (k == Kind::Receipt) markReceived(d, lsh, h.yslsh, 1);
            return writePayable(k, d, lsh, h, a);
        };
        t.unpost = [k](const Desk& d, const QString& lsh, const PurchaseDoc& h) {
            if (k == Kind::Receipt) markReceived(d, lsh, h.yslsh, -1);
            return deletePayable(k, d, lsh);
        };
    }
    return Engine<PurchaseDoc>(t);
}

const Engine<PurchaseDoc>& engine(Kind k)
{
    static const Engine<PurchaseDoc> engines[] = {makeEngine(Kind::Receipt), makeEngine(Kind::Return),
                                                  makeEngine(Kind::Request), makeEngine(Kind::Order)};
    return engines[int(k)];
}

} // namespace

Result saveDoc(Kind k, PurchaseDoc& d) { return engine(k).save(d, kindInfo(k).caption); }
Result auditDoc(Kind k, const QString& lsh) { return engine(k).audit(lsh, sessionAuditor()); }
Result unAuditDoc(Kind k, const QString& lsh) { return engine(k).unAudit(lsh, kindInfo(k).caption); }
Result deleteDoc(Kind k, const QString& lsh) { return engine(k).remove(lsh, kindInfo(k).caption); }
std::optional<PurchaseDoc> loadDoc(Kind k, const QString& lsh) { return engine(k).load(lsh); }

}
