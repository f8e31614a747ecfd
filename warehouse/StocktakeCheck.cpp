/*
 * Sets the audited counts of a day against the book stock in one statement, and stores differences
 * as a profit-and-loss document through saveStoreDoc. The two functions are joined by the caller
 * alone: adjustStocktake saves the lines it is handed and does not work them out again. Its
 * look-up, save and marking share one transaction under a database lock.
 */
#include "warehouse/StocktakeCheck.h"
#include "warehouse/StockMoves.h"
#include <QSqlRecord>

namespace warehouse {

namespace {
// One holder at a time of the adjustment's check and save.
constexpr qint64 kAdjustmentLock = 0x51520121;
}

QList<GoodsLine> stocktakeDifferences(const QString& storeCode, const QDate& day, bool partial)
{
    const QString store = storeCode.trimmed();
    // The counts of the day, taken whatever time a row carries.
    const QString ofDay = "d.flag = '1' and d.StoreNo = :st_store and d.orderdate >= :st_day and d.orderdate < :st_next";
    // Left empty for a full count, so the book side is not narrowed to counted goods.
    SqlFragment goods;
    if (partial)
        goods = SqlFragment("exists (select 1 from Mat_PDdt c join Mat_PDmt d on d.lsh = c.lsh where " + ofDay
                            + " and d.mark = '0' and c.Matno = a.Matno)");
    SqlFragment book = stockRowsSql(MoveRule{.detail = MoveDetail::Goods}, lastCarryOverEnd(store, day),
                                    MoveRange{.store = store, .through = day, .goods = goods});
    // ofDay stands in both subqueries and the store is used again in the mat_kc join; book.sql
    // becomes part of the same statement, so one map has to carry the values of both.
    book.params.insert("st_store", store);
    book.params.insert("st_day", day);
    book.params.insert("st_next", day.addDays(1));
    // Counts enter negated, so the union sums to book less counted and the outer minus turns it
    // round. Book 10 and counted 12 give 10 - 12 = -2, shown as a surplus of 2; book 10 without a
    // count gives -10.
    const QString counted = "select a.Matno as matno, -sum(a.hsnum) as num from Mat_PDdt a join Mat_PDmt d on d.lsh = a.lsh "
                            "where " + ofDay + " group by a.Matno";
    const QString sql = "select x.matno, b.MatName, b.colorid, b.GG, b.unit, k.price, -sum(x.num) as diff from ("
                        "select matno, num from (" + book.sql + ") m union all " + counted + ") x "
                        "join BaseMats b on b.Matno = x.matno join mat_kc k on k.storeno = :st_store and k.matno = x.matno "
                        "group by x.matno, b.MatName, b.colorid, b.GG, b.unit, k.price "
                        "having round(sum(x.num), 4) <> 0 order by x.matno";
    QList<GoodsLine> out;
    for (const QSqlRecord& r : db::records(sql, book.params)) {
        // Both sides are summed in base units, hence rate 1 and the same unit in zunit and unit.
        GoodsLine l{.matno = db::text(r.value(0)), .matname = db::text(r.value(1)), .gg = db::text(r.value(3)),
                    .colorid = db::text(r.value(2)), .zunit = db::text(r.value(4)), .unit = db::text(r.value(4)),
                    .hsl = Fixed(1), .price = Fixed::fromVariant(r.value(5))};
        l.setNum(Fixed::fromVariant(r.value(6)));
        out << l;
    }
    return out;
}

Result adjustStocktake(const StocktakeAdjustment& a, QString* lsh)
{
    if (a.storeName.trimmed().isEmpty())
        return goodsdoc::refused(QStringLiteral("仓库不能为空,请输入数据"));
    db::Transaction t;
    // Taken before the look-up: otherwise two desks could both find no adjustment and both go on
    // to save.
    db::lockDatabase(kAdjustmentLock);
    db::Rows adjusted = db::kept(QStringLiteral("select lsh from Mat_SYmt where StoreNo = :s and orderdate = :d and state = '1'"))
                            .exec({{"s", a.store.trimmed()}, {"d", a.day}});
    const bool already = adjusted.next();
    adjusted.finish();
    if (already) return goodsdoc::refused(QStringLiteral("该盘点时间已差错调整保存,无法再保存！"));
    StoreDoc d{.orderdate = a.day, .storeno = a.store.trimmed(), .storename = a.storeName.trimmed(),
               .supNo = "pdtz", .supName = QStringLiteral("盘点调整"), .yslsh = a.stocktakeLsh.trimmed(),
               .state = "1", .man = a.man, .manName = a.manName, .remarks = a.remarks, .zdiscount = a.zdiscount,
               .lines = a.lines, .fromBooks = true};
    const Result r = saveStoreDoc(StoreDocKind::ProfitLoss, d);
    if (!r.ok()) return r;
    // The look-up above recognises an adjustment by state '1', so the mark must be committed
    // together with the document.
    db::kept(QStringLiteral("update Mat_SYmt set state = '1' where lsh = :l")).exec({{"l", d.lsh}}).finish();
    t.commit();
    // Handed out after the commit, so a refused call leaves the caller's string as it was.
    if (lsh) *lsh = d.lsh;
    return r;
}

}
