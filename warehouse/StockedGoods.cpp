/*
 * Answers whether a warehouse document may name a goods item and what a base unit of it costs in
 * the warehouse. An item passes when it has a base unit row with mark '0', lies in the caller's
 * category scope and has a mat_kc row for the warehouse. goodsFor puts these conditions for one
 * code, firstRefusedLine for the codes of a whole document, and lineRefusal takes them apart to
 * pick the message. A condition changed in one of the three must change in the others, or a line
 * that can be entered is refused on save.
 */
#include "warehouse/StockedGoods.h"
#include "core/powerCK.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/db/Db.h"
#include "platform/db/RowList.h"

namespace warehouse {

// The column is given as a.xiaolb, so a statement that appends this scope has to name baseMats a.
SqlFragment goodsScope() { return GetDataPower("matlb", "a.xiaolb"); }

namespace {
// A refused line as the window numbers it (row from 0).
QString nthLine(int row) { return "第" + QString::number(row + 1) + "行"; }
// The lines' goods codes, each once.
QStringList codesOf(const QList<goodsdoc::GoodsLine>& lines)
{
    // Codes are trimmed before duplicates are dropped, so "A1" and "A1 " become one entry;
    // look-ups in the result must trim the line's code too.
    QStringList codes;
    for (const goodsdoc::GoodsLine& l : lines)
        if (l.hasCode()) codes << l.matno.trimmed();
    codes.removeDuplicates();
    return codes;
}
}

// The goods' base unit for a warehouse: in the operator's scope and stocked there.
std::optional<QSqlRecord> goodsFor(const QString& code, const QString& storeno, const SqlFragment& scope)
{
    // The scope's own values go into the same map because its SQL text is appended to this
    // statement.
    db::Params p = scope.params;
    p.insert("code", code.trimmed());
    p.insert("store", storeno.trimmed());
    const QList<QSqlRecord> rows = db::records(
        "SELECT a.MatName, a.gg, c.unit, c.hsl, c.cgprice, c.xsprice FROM baseMats a "
        "JOIN baseMats_Unit c ON c.matno = a.matno WHERE a.Matno = :code AND c.mark = '0' "
        "AND EXISTS (SELECT 1 FROM mat_kc e WHERE e.matno = a.matno AND e.storeno = :store)"
            + (scope.isEmpty() ? QString() : " AND " + scope.sql),
        p);
    if (rows.isEmpty()) return std::nullopt;
    return rows.first();
}

std::optional<goodsdoc::Problem> firstRefusedLine(const QList<goodsdoc::GoodsLine>& lines, const QString& storeno,
                                                  const SqlFragment& scope)
{
    const QStringList codes = codesOf(lines);
    db::Params p = scope.params;
    p.insert("store", storeno.trimmed());
    const QSet<QString> found = db::codesWhere(
        codes,
        "EXISTS (SELECT 1 FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno WHERE a.Matno = "
            + db::listCode("v.c0") + " AND c.mark = '0' AND EXISTS (SELECT 1 FROM mat_kc e WHERE e.matno = a.matno "
            "AND e.storeno = :store)" + (scope.isEmpty() ? QString() : " AND " + scope.sql) + ")",
        p, scope.isEmpty());
    // Lines without a code are passed over. The extra queries of lineRefusal run for the first
    // refused line alone, as the loop returns there.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].hasCode() && !found.contains(lines[i].matno.trimmed()))
            return goodsdoc::Problem{.message = lineRefusal(i, lines[i].matno, storeno, scope), .field = "Matno", .row = i};
    return std::nullopt;
}

std::optional<goodsdoc::Problem> firstUnknownGoods(const QList<goodsdoc::GoodsLine>& lines)
{
    // Tests existence without warehouse or scope, for lines that were not picked by the operator.
    const QSet<QString> known = goodsdoc::existingGoods(codesOf(lines));
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].hasCode() && !known.contains(lines[i].matno.trimmed()))
            return goodsdoc::Problem{.message = nthLine(i) + QStringLiteral("商品编码不存在,不能保存!"),
                                     .field = "Matno",
                                     .row = i};
    return std::nullopt;
}

QString lineRefusal(int row, const QString& code, const QString& storeno, const SqlFragment& scope)
{
    const QString n = nthLine(row);
    db::Params p = scope.params;
    p.insert("code", code.trimmed());
    if (!db::exists("SELECT 1 FROM baseMats a JOIN baseMats_Unit c ON c.matno = a.matno WHERE a.Matno = :code "
                    "AND c.mark = '0'", {{"code", code.trimmed()}}))
        return n + QStringLiteral("商品编码不存在,不能保存!");
    // An empty scope means no restriction and is skipped, since a bare AND would break the
    // statement.
    if (!scope.isEmpty() && !db::exists("SELECT 1 FROM baseMats a WHERE a.Matno = :code AND " + scope.sql, p))
        return n + QStringLiteral("商品不在您可用的商品类别内,不能保存!");
    return n + QStringLiteral("商品在该仓库没有库存记录,不能保存!");
}

// The cost of one base unit in the warehouse's latest stock row.
std::optional<Fixed> stockCost(const QString& code, const QString& storeno)
{
    // The row with the highest ord counts as the latest. No row gives nullopt, which lets
    // priceAtCost in StoreDoc.cpp fall back to the purchase price.
    const QList<QSqlRecord> rows = db::records(
        "SELECT price FROM mat_kc WHERE matno = :code AND storeno = :store ORDER BY ord DESC LIMIT 1",
        {{"code", code.trimmed()}, {"store", storeno.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return Fixed::fromVariant(rows.first().value(0));
}

}
