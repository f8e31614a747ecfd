/*
 * Reads sold lines of audited bills and writes them into copies of a workbook sheet. Criteria pass
 * through common() first, whose conditions rely on the table aliases of the two queries;
 * deliveryLines() and salesRows() then turn result rows into structs by column position. The print
 * functions format these structs as text cells and hand them to fill(), which alone opens and
 * saves the workbook. Figures stay Fixed until they become cells, so totals are summed from the
 * unformatted values.
 */
#include "sales/FreshReports.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/office/XlsxTemplate.h"
#include <QSqlRecord>
#include <algorithm>
#include <map>

namespace sales::fresh {

namespace {

const QString kWorkbook = QStringLiteral("Quon_print.xlsx");

Fixed fx(const QVariant& v) { return Fixed::fromVariant(v); }
QString num(const Fixed& f) { return f.format("0.##"); }

// The conditions every report shares, after the family's.
SqlFragment common(const Criteria& c)
{
    // The fragments below speak of the goods as d and the party as c, so a caller's FROM clause
    // must use these aliases.
    SqlFragment w = c.where;
    // The code is looked up first, at the cost of an extra query. A code that names no goods adds
    // no condition, so the report then covers all goods instead of coming out empty.
    if (!c.goods.trimmed().isEmpty() &&
        !db::text(db::scalar("SELECT matname FROM basemats WHERE matno = :m", {{"m", c.goods.trimmed()}})).isEmpty()) {
        const QString n = SqlFragment::unique("fr_goods");
        w &= SqlFragment("d.Matno = :" + n, {{n, c.goods.trimmed()}});
    }
    if (!c.categories.isEmpty()) w &= SqlFragment::inList("d.XiaoLb", c.categories);
    if (!c.areas.isEmpty()) w &= SqlFragment::inList("c.quyu", c.areas);
    if (!c.types.isEmpty()) w &= SqlFragment::inList("c.lb", c.types);
    return w;
}

// These three follow one rule: a party whose FkNo is NULL or empty pays for itself, any other is
// represented by the party joined as f. If FkNo names no existing party, f is missing and the
// expressions give NULL.
const QString kPayerNo = "CASE WHEN COALESCE(c.FkNo, '') = '' THEN c.counterno ELSE f.counterno END";
const QString kPayerName = "CASE WHEN COALESCE(c.FkNo, '') = '' THEN c.countername ELSE f.countername END";
const QString kPayerAddress = "CASE WHEN COALESCE(c.FkNo, '') = '' THEN c.address ELSE f.address END";

}

Fixed pricePerJin(const Fixed& packPrice, const Fixed& packWeight)
{
    // A pack at 10 weighing 4 gives 2.5, one at 10 weighing 3 gives 3.33. The zero test keeps the
    // division from running without a weight.
    return packWeight.isZero() ? Fixed() : (packPrice / packWeight).rounded(2);
}

QString weightText(const Fixed& w) { return w.isZero() ? QString() : num(w); }

QString dayText(const QDate& d) { return d.isValid() ? d.toString(QStringLiteral("MM月dd日")) : QString(); }

// The joins are inner ones, so a line whose bill, party, goods or area row is missing does not
// appear. The order by date, bill and line number carries through to the running numbers on the
// prints.
QList<DeliveryLine> deliveryLines(const Criteria& c)
{
    const SqlFragment w = common(c);
    const QList<QSqlRecord> recs = db::records(
        "SELECT a.ord, a.lsh, a.matname, a.hsl, a.num, a.hsnum, a.cbprice, a.price, a.alMoney, b.orderdate, b.custname, "
        "c.address, c.tel, b.remarks, c.quyu, e.codename "
        "FROM mat_xchudt a JOIN mat_xchumt b ON b.lsh = a.lsh JOIN BaseCounter c ON c.counterno = b.custno "
        "JOIN BaseMats d ON d.matno = a.Matno JOIN BaseQuyu e ON e.codeno = c.quyu "
        "WHERE b.flag = '1'" + w.andClause() + " ORDER BY b.orderdate, a.lsh, a.ord",
        w.params);
    QList<DeliveryLine> out;
    for (const QSqlRecord& r : recs) {
        // Fields are read by position, so the select list above and these indexes must change
        // together. Column 7, the pack price, is not kept as such; it only feeds zprice below.
        DeliveryLine l{.ord = r.value(0).toLongLong(), .lsh = db::text(r.value(1)), .matname = db::text(r.value(2)),
                       .hsl = fx(r.value(3)), .num = fx(r.value(4)), .hsnum = fx(r.value(5)), .cbprice = fx(r.value(6)),
                       .alMoney = fx(r.value(8)), .orderdate = db::toDate(r.value(9)), .custname = db::text(r.value(10)),
                       .address = db::text(r.value(11)), .tel = db::text(r.value(12)), .remarks = db::text(r.value(13)),
                       .quyu = db::text(r.value(14)), .quyuName = db::text(r.value(15))};
        l.zprice = pricePerJin(fx(r.value(7)), l.hsl);
        out << l;
    }
    return out;
}

QString packCounts(const QList<DeliveryLine>& lines)
{
    // By the weight as shown; a weight of 0 shows empty and comes first.
    std::map<Fixed, Fixed> packs;
    // The map sorts by weight and merges weights that are equal after rounding to two places.
    // Lines of 5 packs at 4, 3 packs at 8 and 7 packs at 4 give "4斤装12份,8斤装3份".
    for (const DeliveryLine& l : lines) packs[l.hsl.rounded(2)] += l.num;
    QStringList parts;
    for (const auto& [w, n] : packs) parts << weightText(w) + "斤装" + num(n) + "份";
    if (parts.isEmpty()) parts << QStringLiteral("斤装0份");
    return parts.join(',');
}

QStringList salesFigures()
{
    // The order is that of the ten sums in the query of salesRows(), which assigns them by
    // position; a name added or moved here needs the same change there.
    return {"num", "hsnum", "num_xs", "money_xs", "cbMoney", "num_cb", "money_cb", "num_zs", "money_zs", "profit"};
}

// Runs one grouped query whose leading columns depend on the mode, while the member type and the
// ten sums after them stay the same. Every mode must select eight columns before the type name,
// with constants where it has no value, because the rows are read by fixed index.
QList<SalesRow> salesRows(const Criteria& crit, Mode m)
{
    SqlFragment w = common(crit);
    if (!crit.customer.trimmed().isEmpty()) {
        // A customer billed to a payer stands for every party billed to that payer.
        const QString n = SqlFragment::unique("fr_payer");
        // For a customer A settled by P, the value is P and the condition matches A, the other
        // parties with FkNo P, and P itself if its own FkNo is empty. Without a payer the
        // customer's own code is compared.
        w &= SqlFragment("COALESCE(NULLIF(c.FkNo, ''), c.counterno) = :" + n,
                         {{n, crit.payer.trimmed().isEmpty() ? crit.customer.trimmed() : crit.payer.trimmed()}});
    }
    QString select, group, order;
    switch (m) {
    case Mode::Detail:
        select = "b.lsh, b.orderdate, c.counterno, c.countername, c.address, a.hsl, a.price, a.cbprice, ";
        group = "b.lsh, b.orderdate, c.counterno, c.countername, c.address, a.hsl, a.price, a.cbprice, ";
        order = "b.orderdate, b.lsh, c.counterno, a.hsl, a.cbprice, a.price, ";
        break;
    case Mode::ByPayer:
        select = "'' AS lsh, NULL AS orderdate, " + kPayerNo + " AS counterno, " + kPayerName + " AS countername, " +
                 kPayerAddress + " AS address, a.hsl, a.price, a.cbprice, ";
        group = kPayerNo + ", " + kPayerName + ", " + kPayerAddress + ", a.hsl, a.price, a.cbprice, ";
        order = "4, a.hsl, a.cbprice, a.price, ";
        break;
    case Mode::ByType:
        // No group prefix is set in this mode, so the type name alone groups the rows. The zero
        // weight and price make pricePerJin() return 0 further down.
        select = "'' AS lsh, NULL AS orderdate, '' AS counterno, '' AS countername, '' AS address, 0 AS hsl, 0 AS price, "
                 "0 AS cbprice, ";
        break;
    }
    // A payer that names no party sorts as an empty code on both engines.
    if (m == Mode::ByPayer) order = "COALESCE(" + kPayerNo + ", ''), a.hsl, a.cbprice, a.price, ";
    // A line of price 0 is a gift; a price that is NULL counts as a sale.
    const QString gift = "COALESCE(a.price, 1) = 0";
    // Each line falls in either the sale or the gift columns. A gift of weight 5 at cost 2 adds 5
    // to num_zs and 10 to money_zs and nothing to num_xs, num_cb or money_cb, yet its cost still
    // counts in cbMoney and lowers the profit. Only the payer is joined with LEFT JOIN, as most
    // expressions must also work for a party without one; a line lacking goods, party or type is
    // dropped.
    const QString sql =
        "SELECT " + select + "e.lbname, SUM(a.num), SUM(a.hsnum), SUM(CASE WHEN " + gift + " THEN 0 ELSE a.hsnum END), "
        "SUM(CASE WHEN " + gift + " THEN 0 ELSE a.alMoney END), SUM(a.cbprice * a.hsnum), "
        "SUM(CASE WHEN " + gift + " THEN 0 ELSE a.hsnum END), SUM(CASE WHEN " + gift + " THEN 0 ELSE a.cbprice * a.hsnum END), "
        "SUM(CASE WHEN " + gift + " THEN a.hsnum ELSE 0 END), SUM(CASE WHEN " + gift + " THEN a.cbprice * a.hsnum ELSE 0 END), "
        "SUM(a.alMoney - a.cbprice * a.hsnum) "
        "FROM mat_xchudt a JOIN mat_xchumt b ON b.lsh = a.lsh JOIN BaseCounter c ON c.counterno = b.custno "
        "JOIN BaseMats d ON d.matno = a.Matno JOIN BasecounterLb e ON e.lb = c.lb "
        "LEFT JOIN BaseCounter f ON f.counterno = c.FkNo WHERE b.flag = '1'" + w.andClause() +
        " GROUP BY " + group + "e.lbname ORDER BY " + order + "e.lbname";
    QList<SalesRow> out;
    const QStringList figs = salesFigures();
    for (const QSqlRecord& r : db::records(sql, w.params)) {
        SalesRow s{.lsh = db::text(r.value(0)), .counterno = db::text(r.value(2)), .countername = db::text(r.value(3)),
                   .address = db::text(r.value(4)), .lbname = db::text(r.value(8)), .orderdate = db::toDate(r.value(1)),
                   .hsl = fx(r.value(5)), .cbprice = fx(r.value(7))};
        s.price = pricePerJin(fx(r.value(6)), s.hsl);
        // The figures start at column 9, after the eight leading columns and the type name: i = 0
        // reads num, i = 9 reads profit from column 18.
        for (int i = 0; i < figs.size(); ++i) s.figures[figs[i]] = fx(r.value(9 + i));
        // SUM gives NULL only when the profit of every line in the group is NULL, for instance
        // without a cost price. The flag keeps that apart from a true zero, and the print leaves
        // the cell blank.
        s.profitNull = r.value(9 + int(figs.size()) - 1).isNull();
        out << s;
    }
    return out;
}

QString periodTitle(const QString& head, const QDate& from, const QDate& to)
{
    auto day = [](const QDate& d) { return d.isValid() ? db::dateText(d) : QString(11, ' '); };
    return head + "   从" + day(from) + "  到  " + day(to);
}

namespace {

// The lines from `lineRow` on (its style copied down) and the total row after them.
QString fill(const QString& sheet, const QString& copyName, const QString& title, int lineRow, int timeRow, int timeCol,
             const QDateTime& now, const QList<QStringList>& lines, const QStringList& total, QString* error)
{
    // Rows and columns are counted from the sheet as designed, with one styled line row. On
    // failure the result is empty and the reason goes to error, which may be null.
    office::XlsxTemplate t;
    if (!t.open(paths::inProgram(kWorkbook), sheet)) {
        if (error) *error = t.error();
        return {};
    }
    t.setText(2, 1, title);
    // The time cell is addressed by its row in the untouched sheet, so it is filled before the
    // line row is multiplied.
    t.appendText(timeRow, timeCol, now.toString(QStringLiteral("yyyy-MM-dd hh:mm")));
    // The sheet already has one line row, so n lines need n - 1 copies. With lineRow 4 and three
    // lines, two copies are made from row 5 on, the lines fill rows 4 to 6 and the total goes to
    // row 7.
    if (lines.size() > 1) t.copyRows(lineRow, lineRow, lineRow + 1, int(lines.size()) - 1);
    int row = lineRow;
    for (const QStringList& l : lines) {
        for (int c = 0; c < l.size(); ++c) t.setText(row, c + 1, l[c]);
        ++row;
    }
    // An empty list keeps its line row empty; the total comes under it.
    if (lines.isEmpty()) ++row;
    for (int c = 0; c < total.size(); ++c) t.setText(row, c + 1, total[c]);
    const QString path = office::filledCopyPath(copyName);
    if (!t.save(path)) {
        if (error) *error = t.error();
        return {};
    }
    return path;
}

QStringList deliveryCells(int n, const DeliveryLine& l)
{
    return {QString::number(n), l.matname, weightText(l.hsl), num(l.num), num(l.hsnum), dayText(l.orderdate),
            l.custname, l.address, l.tel, l.remarks};
}

}

QStringList printDeliveryByArea(const QList<DeliveryLine>& lines, const Period& p, const QDateTime& now, QString* error)
{
    // Area codes are gathered in the order they first occur, ignoring case, so "a1" and "A1" share
    // one sheet. No lines means no areas, and the result is an empty list with error untouched.
    QStringList areas;
    for (const DeliveryLine& l : lines)
        if (!areas.contains(l.quyu, Qt::CaseInsensitive)) areas << l.quyu;
    QStringList paths;
    for (const QString& area : areas) {
        QList<QStringList> out;
        Fixed packs, weight, four, eight, loose;
        QString name;
        for (const DeliveryLine& l : lines) {
            // The comparison must ignore case just as the gathering above does, or lines with a
            // differently written code would be on no sheet.
            if (l.quyu.compare(area, Qt::CaseInsensitive) != 0) continue;
            name = l.quyuName;
            out << deliveryCells(int(out.size()) + 1, l);
            packs += l.num;
            weight += l.hsnum;
            // Sorted by the weight as shown, so 4.00 counts as "4", while 4.5 and a missing
            // weight, which shows as empty text, go to the loose packs.
            const QString w = weightText(l.hsl);
            (w == "4" ? four : w == "8" ? eight : loose) += l.num;
        }
        const QString counts = " 4斤装" + num(four) + "份 8斤装" + num(eight) + "份 散装" + num(loose) + "份";
        const QString path = fill("会员配送表", "会员配送表-" + name, periodTitle(deliveryHeading, p.from, p.to), 4, 6, 10, now,
                                  out, {"", "合计:", "", num(packs), num(weight), counts}, error);
        // One failed sheet empties the whole result, although copies saved for earlier areas
        // remain on disk.
        if (path.isEmpty()) return {};
        paths << path;
    }
    return paths;
}

QString printDeliveryWhole(const QList<DeliveryLine>& lines, const Period& p, const QDateTime& now, QString* error)
{
    QList<QStringList> out;
    Fixed packs, weight;
    for (const DeliveryLine& l : lines) {
        out << deliveryCells(int(out.size()) + 1, l);
        packs += l.num;
        weight += l.hsnum;
    }
    // Unlike the sheets by area, the total row here lists each pack weight that occurs through
    // packCounts() instead of the three fixed groups.
    return fill("会员配送表", "会员配送表", periodTitle(deliveryHeading, p.from, p.to), 4, 6, 10, now, out,
                {"", "合计:", "", num(packs), num(weight), packCounts(lines)}, error);
}

QString printSales(const QList<SalesRow>& rows, Mode m, const Period& p, const QDateTime& now, QString* error)
{
    QList<QStringList> out;
    QMap<QString, Fixed> sums;
    const QStringList figs = salesFigures();
    for (const SalesRow& r : rows) {
        // The cells must match the 19 columns of the sheet and the total row below: 13 here, five
        // figures from the loop, then the profit. Only the detail mode has a bill date to show.
        QStringList l{QString::number(out.size() + 1), m == Mode::Detail ? dayText(r.orderdate) : QString(), r.address,
                      r.countername, r.lbname, r.lsh, num(r.hsl), num(r.figures["num"]), num(r.figures["hsnum"]),
                      num(r.figures["num_xs"]), num(r.price), num(r.figures["money_xs"]), num(r.cbprice)};
        for (const QString& f : {"cbMoney", "num_cb", "money_cb", "num_zs", "money_zs"}) l << num(r.figures[f]);
        l << (r.profitNull ? QString() : num(r.figures["profit"]));
        for (const QString& f : figs) sums[f] += r.figures[f];
        out << l;
    }
    // Weight, price per 斤 and cost price stay blank in columns 7, 11 and 13, since adding them up
    // over rows has no meaning.
    QStringList total{"", "", "合计:", "", "", "", "", num(sums["num"]), num(sums["hsnum"]), num(sums["num_xs"]), "",
                      num(sums["money_xs"]), "", num(sums["cbMoney"]), num(sums["num_cb"]), num(sums["money_cb"]),
                      num(sums["num_zs"]), num(sums["money_zs"]), num(sums["profit"])};
    return fill("出入库销售统计表", "出入库销售统计表", periodTitle(salesHeading, p.from, p.to), 5, 7, 15, now, out, total, error);
}

QString memberName(const QString& code)
{
    // Accepts a wider set of party kinds than the lookup of the same name in the member balance,
    // which takes kind 4 only.
    return db::text(db::scalar("SELECT countername FROM BaseCounter WHERE counterno = :c AND stype IN ('4', '5')",
                               {{"c", code.trimmed()}}));
}

QString goodsName(const QString& code)
{
    return db::text(db::scalar("SELECT matname FROM basemats WHERE matno = :c", {{"c", code.trimmed()}}));
}

}
