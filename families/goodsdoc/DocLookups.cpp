/*
 * Answers a goods-document window's short questions to the database: which goods a scan means,
 * which document lies next, how lines sum up, what is in stock. No state is kept between calls, so
 * an answer reflects the tables at that moment. Scanned texts and document numbers travel as bound
 * parameters, while table names and the scope condition are joined into the statement. makerScope
 * yields a fragment that neighbour takes as its scope.
 */
#include "families/goodsdoc/DocLookups.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "platform/db/Like.h"
#include "platform/db/RowList.h"
#include <QSqlRecord>

namespace goodsdoc {

BarcodeHit findGoodsByBarcode(const QString& text)
{
    const QString t = text.trimmed();
    // Stops an empty scan here: the pattern below would become "%%" and match any code.
    if (t.isEmpty()) return {};
    const QList<QSqlRecord> byCode = db::records(
        "SELECT matno, unit FROM basemats_unit WHERE barcode = :t ORDER BY ord LIMIT 1", {{"t", t}});
    if (!byCode.isEmpty())
        return BarcodeHit{.kind = BarcodeHit::One, .matno = db::text(byCode.first().value(0)),
                          .unit = db::text(byCode.first().value(1))};
    // Two rows are enough to tell one hit from several. With goods T1 and T10, the text "T1" finds
    // both and gives Several, without a code to use.
    const QList<QSqlRecord> found = db::records(
        "SELECT matno, unit FROM basemats WHERE matno LIKE :p" + db::likeEscape() + " OR matname LIKE :p"
            + db::likeEscape() + " ORDER BY matno LIMIT 2",
        {{"p", "%" + db::likeLiteral(t) + "%"}});
    if (found.isEmpty()) return {};
    if (found.size() > 1) return BarcodeHit{.kind = BarcodeHit::Several};
    return BarcodeHit{.kind = BarcodeHit::One, .matno = db::text(found.first().value(0)),
                      .unit = db::text(found.first().value(1))};
}

QString neighbour(const QString& headTable, Step step, qint64 ord, const SqlFragment& scope)
{
    // The sort direction picks the nearest document. With ords 3, 7 and 9, Previous from 7 asks
    // for ord < 7 descending and gets 3, Next gets 9; First and Last ignore the ord passed and get
    // 3 and 9.
    const bool back = step == Step::Previous || step == Step::Last;
    QString where = step == Step::Previous ? QStringLiteral("ord < :ord")
                    : step == Step::Next   ? QStringLiteral("ord > :ord")
                                           : QStringLiteral("ord > 0");
    // The scope's own parameters come first and "ord" joins them, so a scope must not name a
    // parameter "ord".
    db::Params p = scope.params;
    if (step == Step::Previous || step == Step::Next) p.insert("ord", ord);
    if (!scope.isEmpty()) where += " AND " + scope.sql;
    return db::text(db::scalar("SELECT lsh FROM " + headTable + " WHERE " + where + " ORDER BY ord"
                                   + (back ? " DESC" : "") + " LIMIT 1",
                               p));
}

SqlFragment makerScope(const QString& frmId)
{
    const QString me = core::session().CurrUser.Emp_Code;
    // mid counts from 0, so this reads the ninth character of the rights string.
    if (GetPowerStr(me, frmId).mid(8, 1) != QLatin1String("0")) return {};
    return SqlFragment("man = :nb_man", {{"nb_man", me}});
}

QList<GoodsLine> summaryLines(const QString& lineTable, const QString& lsh)
{
    QList<GoodsLine> out;
    // Grouping includes price and discount, so the same goods at two prices stay two lines.
    // MIN(ord) keeps the groups in the order their first lines were entered, and the constant 0 as
    // ord marks them as not being saved lines.
    const QList<QSqlRecord> rows = db::records(
        "SELECT 0 AS ord, Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, remark, SUM(num) AS num, "
        "SUM(almoney) AS almoney FROM " + lineTable + " WHERE lsh = :lsh "
        "GROUP BY Matno, Matname, GG, Colorid, zUnit, Unit, hsl, price, discount, remark ORDER BY MIN(ord)",
        {{"lsh", lsh.trimmed()}});
    for (const QSqlRecord& r : rows) out << goodsLineOf(r);
    return out;
}

QSet<QString> existingGoods(const QStringList& codes)
{
    return db::codesWhere(codes, "EXISTS (SELECT 1 FROM baseMats WHERE Matno = " + db::listCode("v.c0") + ")", {}, true);
}

qint64 headOrd(const QString& headTable, const QString& lsh)
{
    return db::scalar("SELECT ord FROM " + headTable + " WHERE lsh = :lsh", {{"lsh", lsh.trimmed()}}).toLongLong();
}

QString remarkText(const QString& code)
{
    return db::text(db::scalar("SELECT codename FROM baseremark WHERE codeno = :c", {{"c", code.trimmed()}}));
}

std::optional<Fixed> stockNum(const QString& storeno, const QString& matno)
{
    // Should several rows exist for the pair, the one with the highest ord counts. No row gives
    // nullopt, which a caller can tell from a stock of zero.
    const QList<QSqlRecord> rows = db::records(
        "SELECT num FROM mat_kc WHERE matno = :m AND storeno = :s ORDER BY ord DESC LIMIT 1",
        {{"m", matno.trimmed()}, {"s", storeno.trimmed()}});
    if (rows.isEmpty()) return std::nullopt;
    return Fixed::fromVariant(rows.first().value(0));
}

int countPrint(const QString& headTable, const QString& lsh)
{
    // Counted where it is stored: two desks printing at once both count.
    const QVariant n = db::scalar("UPDATE " + headTable + " SET isprint = COALESCE(isprint, 0) + 1 WHERE lsh = :lsh "
                                  "RETURNING isprint",
                                  {{"lsh", lsh.trimmed()}});
    // An unknown number updates no row, so nothing is returned and the result is -1; a document
    // whose isprint is NULL returns 1.
    return n.isValid() ? n.toInt() : -1;
}

QDateTime serverTime() { return db::serverNow(); }

QString soleStore()
{
    // The second row is fetched only to notice that the choice is not unique.
    const QList<QSqlRecord> rows = db::records("SELECT StoreNo FROM basestore WHERE static = '0' ORDER BY StoreNo LIMIT 2");
    return rows.size() == 1 ? db::text(rows.first().value(0)).trimmed() : QString();
}

}
