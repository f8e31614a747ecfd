/*
 * Reads a site's tiles and works out what becomes of a bill's lines when a tile is added, the
 * whole-bill discount changes or a line is removed. siteTiles loads the tiles, splitTiles deals
 * them onto three pages, and those pages are later searched by item code so that a line can be
 * priced again from its tile. Nothing is kept here between calls: the line functions change the
 * list or bill handed in.
 */
#include "pos/CheckoutEntry.h"
#include "core/powerCK.h"
#include "families/goodsdoc/LineMath.h"
#include <QSqlRecord>

namespace pos::checkout {

int TilePages::pageCount() const
{
    // The last page is tested first: with a second limit below the first the middle page stays
    // empty, and tiles on the last page must still count as 3.
    return !pages[2].isEmpty() ? 3 : !pages[1].isEmpty() ? 2 : 1;
}

static bool sameCode(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

const Tile* TilePages::find(const QString& xmNo) const
{
    // The result points into these lists, so it holds only while the pages live and stay
    // unchanged.
    for (const QList<Tile>& page : pages)
        for (const Tile& t : page)
            if (sameCode(t.xmNo, xmNo)) return &t;
    return nullptr;
}

PageLimits pageLimits(const QString& a2, const QString& a3)
{
    PageLimits l;
    bool ok = false;
    // toInt yields 0 on failure, so ok protects the default: "abc" keeps 30, while "0" or a
    // negative number is taken as it stands.
    if (const int v = a2.trimmed().toInt(&ok); ok) l.first = v;
    if (const int v = a3.trimmed().toInt(&ok); ok) l.second = v;
    return l;
}

TilePages splitTiles(const QList<Tile>& tiles, const PageLimits& limits)
{
    TilePages out;
    for (int i = 0; i < tiles.size(); ++i) {
        const int n = i + 1;
        // With limits 30 and 60, tile 30 stays on page 0, tile 31 opens page 1 and tile 61 page 2.
        // Testing the first limit before the second would leave tile 61 on the middle page.
        out.pages[n > limits.second ? 2 : n > limits.first ? 1 : 0] << tiles[i];
    }
    return out;
}

QString siteName(const QString& counterNo)
{
    const SqlFragment scope = GetDataPower("baseZG", "a.counterno");
    // The scope's own parameters are taken over first, as its condition is appended to the
    // statement below and needs them bound.
    db::Params p = scope.params;
    p.insert("site_c", counterNo.trimmed());
    return db::text(db::scalar("SELECT countername FROM baseCounter a WHERE stype IN ('1', '2', '3') "
                               "AND counterno = :site_c" + scope.andClause(),
                               p));
}

QList<Tile> siteTiles(const QString& counterNo)
{
    QList<Tile> out;
    for (const QSqlRecord& r :
         db::records("SELECT b.XM_no, b.XM_name, b.GG, b.Unit, b.dj, b.istj FROM basecounter a "
                     "INNER JOIN basecounter_xm b ON b.counterno = a.counterno "
                     "WHERE a.counterno = :c AND (a.mark = 0 OR b.flag = 1) "
                     "ORDER BY b.sort, b.XM_no",
                     {{"c", counterNo.trimmed()}}))
        out << Tile{.xmNo = db::text(r.value(0)),
                    .xmName = db::text(r.value(1)),
                    .gg = db::text(r.value(2)),
                    .unit = db::text(r.value(3)),
                    .dj = Fixed::fromVariant(r.value(4)),
                    .special = r.value(5).toInt() == 1};
    return out;
}

QStringList operatorSites(const QString& empCode)
{
    if (empCode.trimmed().compare("admin", Qt::CaseInsensitive) == 0) return {};
    db::Rows q = db::exec("SELECT counterno FROM oper_counter WHERE Emp_code = :e ORDER BY counterno",
                          {{"e", empCode.trimmed()}});
    QStringList out;
    while (q.next()) out << db::text(q.value(0));
    return out;
}

// value(0) on an empty list gives an empty string instead of reading out of range.
QString operatorSite(const QString& empCode) { return operatorSites(empCode).value(0); }

std::optional<Fixed> discountPercent(const QString& field)
{
    if (field.trimmed().isEmpty()) return Fixed(100);
    bool ok = false;
    const Fixed f = Fixed::fromString(field.trimmed(), &ok);
    if (!ok || f.isNegative() || f > Fixed(100)) return std::nullopt;
    return f;
}

Fixed tilePrice(const Tile& tile, bool discountOn, Fixed percent)
{
    if (!discountOn || tile.special) return tile.dj;
    // Rounded once, to the cent, from the exact product.
    return lineAmount(tile.dj, Fixed(1), percent);
}

int findLine(const QList<Line>& lines, const QString& xmNo)
{
    // hasItem keeps a blank code from matching an emptied line.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].hasItem() && sameCode(lines[i].xmNo, xmNo)) return i;
    return -1;
}

int addTile(QList<Line>& lines, const Tile& tile, bool discountOn, Fixed percent)
{
    Line l{.xmNo = tile.xmNo, .xmName = tile.xmName, .gg = tile.gg, .unit = tile.unit,
           .dj = tilePrice(tile, discountOn, percent), .num = Fixed(1)};
    // The reused line takes over ord and remark, so it stays tied to the row it may have been
    // saved as.
    if (!lines.isEmpty() && !lines.last().hasItem()) {
        l.ord = lines.last().ord;
        l.remark = lines.last().remark;
        lines.last() = l;
    } else {
        lines << l;
    }
    return int(lines.size()) - 1;
}

void applyTotalDiscount(QList<Line>& lines, const TilePages& tiles, bool discountOn, Fixed percent)
{
    for (Line& l : lines) {
        if (!l.hasItem()) continue;
        const Tile* t = tiles.find(l.xmNo);
        if (!t || t->special) continue;
        // The price starts from the tile, not from l.dj, so repeated changes do not add up: 10.00
        // at 90 percent gives 9.00 each time, not 8.10 the second time.
        l.dj = tilePrice(*t, discountOn, percent);
    }
}

void removeLine(Bill& bill, int row)
{
    if (row < 0 || row >= bill.lines.size()) return;
    if (bill.lines.size() == 1) {
        // The only line is emptied; its saved row goes with the next save.
        bill.lines[0] = Line{.ord = bill.lines[0].ord, .num = Fixed()};
        return;
    }
    // Noted before removeAt, after which the index names the following line. An ord of 0 or less
    // has no saved row to delete.
    if (bill.lines[row].ord > 0) bill.removedOrds << bill.lines[row].ord;
    bill.lines.removeAt(row);
}

}
