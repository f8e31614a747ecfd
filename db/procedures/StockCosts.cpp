#include "db/procedures/StockPosting.h"
#include "platform/db/NumberText.h"
#include <climits>

// What a move is worth, what a row is worth after it, and the price a row keeps when emptied.
namespace proc::posting {

// Stock value is money: every amount a move posts is whole cents, half away from zero, so that a
// stock row is a sum of cents and an un-audit gives back exactly what its audit moved.
Fixed cents(Fixed f) { return f.rounded(2); }

QString exactText(__int128 raw, int places) { return numtext::exactText(raw, places); }

Fixed checkedSum(Fixed a, Fixed b, const char* what)
{
    int64_t r;
    if (__builtin_add_overflow(a.raw(), b.raw(), &r))
        throw FigureBeyond{.what = QString::fromUtf8(what), .figure = exactText(__int128(a.raw()) + b.raw(), 4)};
    return Fixed::fromRaw(r);
}

void refuseFigure(const Key& k, const FigureBeyond& f)
{
    throw db::DbError(db::DbError::Figure, QStringLiteral("商品 %1 在仓库 %2 的%3 %4 超出范围,操作没有完成！")
                                              .arg(k.matno, k.store, f.what, f.figure));
}

void checkFigure(const Key& k, const char* what, Fixed f, int places)
{
    if (!f.fitsColumn() || !f.storable())
        refuseFigure(k, FigureBeyond{.what = QString::fromUtf8(what), .figure = exactText(f.raw(), places)});
}

void checkRow(const Key& k, const Row& r)
{
    checkFigure(k, "库存数量", r.num, 4);
    checkFigure(k, "库存金额", r.alMoney, 2);
    checkFigure(k, "成本价", r.price, 4);
}

// quantity × cost price to the cent, from the exact product (a four-place product rounded
// again could cross the half).
Fixed costOf(Fixed qty, Fixed price)
{
    const __int128 exact = __int128(qty.raw()) * price.raw();   // eight places
    const __int128 unit = __int128(Fixed::Scale) * Fixed::Scale / 100;
    const bool neg = exact < 0;
    const __int128 c = ((neg ? -exact : exact) + unit / 2) / unit;   // cents
    if (c > INT64_MAX / (Fixed::Scale / 100))
        throw FigureBeyond{.what = QStringLiteral("成本"), .figure = exactText((neg ? -c : c) * (Fixed::Scale / 100), 2)};
    return Fixed::fromRaw(int64_t(neg ? -c : c) * (Fixed::Scale / 100));
}

namespace {
// a / b rounded half away from zero, as Fixed rounds; |a| stays below 2^126.
__int128 divRound(__int128 a, __int128 b)
{
    const bool neg = (a < 0) != (b < 0);
    if (a < 0) a = -a;
    if (b < 0) b = -b;
    __int128 q = a / b;
    if (2 * (a % b) >= b) ++q;
    return neg ? -q : q;
}
}

Fixed shareOf(Fixed amount, Fixed part, Fixed total)
{
    const __int128 product = divRound(__int128(amount.raw()) * part.raw(), Fixed::Scale);
    const __int128 share = divRound(product * Fixed::Scale, total.raw());
    if (share > INT64_MAX || share < INT64_MIN)
        throw FigureBeyond{.what = QStringLiteral("成本"), .figure = exactText(share, 4)};
    return cents(Fixed::fromRaw(int64_t(share)));
}

// A row at quantity 0 is worth nothing and a row never below nothing: what a move leaves beyond
// that (a line amount above or below the row's value, an un-audit after the cost moved on) is
// taken out of the row and returned, for the stock value adjustment that keeps the documents
// adding up to the row. The cost price is the average of what is left; an empty row keeps its
// last one.
// Before a move (stored: a row left so by an older version) the price is recomputed only when the
// row was set right.
Fixed settle(Row& r, bool stored)
{
    Fixed out;
    if ((r.num.isZero() && !r.alMoney.isZero()) || r.alMoney.isNegative()) {
        out = -r.alMoney;
        r.alMoney = Fixed();
    }
    if (r.num > Fixed() && (!stored || !out.isZero())) {
        // A price past 64 bits (a ten-thousandth of a piece worth a fortune) is named, as any
        // figure past its column.
        const __int128 q = divRound(__int128(r.alMoney.raw()) * Fixed::Scale, r.num.raw());
        if (q > INT64_MAX || q < INT64_MIN) throw FigureBeyond{.what = QStringLiteral("成本价"), .figure = exactText(q, 4)};
        r.price = Fixed::fromRaw(int64_t(q));
    }
    return out;
}

Fixed settle(const Key& k, Row& r, bool stored)
{
    try {
        return settle(r, stored);
    } catch (const FigureBeyond& f) {
        refuseFigure(k, f);
    }
}

// A row settle() would set right: left so by an older version.
bool unsettled(const Row& r) { return (r.num.isZero() && !r.alMoney.isZero()) || r.alMoney.isNegative(); }

// The price of a row that holds only its carry-over again (no document dated after the last
// carry-over moves it but this one): the one it was carried over at, where that was kept. Read
// once per warehouse for all the document's goods.
std::optional<Fixed> carriedOverPrice(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                      CarriedOver& known)
{
    const QString store = row.store.toCaseFolded();
    if (!known.read.contains(store)) {
        known.read << store;
        db::Rows h = run.exec("select lsh, EndDate from Mat_jzmt where StoreNo = :s order by EndDate desc limit 1",
                              {{"s", row.store}});
        const bool found = h.next();
        const QString jz = found ? h.value(0).toString() : QString();
        const QDate end = found ? db::toDate(h.value(1)) : QDate();
        h.finish();
        if (found) {
            QList<Key> priced;
            db::Rows q = run.exec(QStringLiteral("select MatNo, price from Mat_JZDT where lsh = :jz and price is not null "
                                                 "and MatNo in (select Matno from %1 where lsh = :l)")
                                      .arg(QLatin1String(self.name)),
                                  {{"jz", jz}, {"l", lsh.trimmed()}});
            while (q.next()) {
                const Key k = keyOf(row.store, q.value(0).toString().trimmed());
                known.price.insert(k.folded, Fixed::fromVariant(q.value(1)));
                priced << k;
            }
            q.finish();
            known.carried += carriedKeys(run, self, lsh, priced, end);
        }
    }
    const auto it = known.price.constFind(row.folded);
    if (it == known.price.cend() || known.carried.contains(row.folded)) return std::nullopt;
    return *it;
}

// The price a row emptied by an un-audit holds: the one it had before the last document still
// audited that moves it emptied it, as that document's move and the adjustments filed under it
// (this un-audit's remainder, pending, goes there too) tell; so that the un-audit and audit again
// of that document leave the price as it is. Nothing when that document did not take the row's
// last pieces or its record is missing.
std::optional<Fixed> emptiedRowPrice(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                     Fixed pending)
{
    const std::optional<Carrier> c = carrierOf(run, self, lsh, row);
    if (!c) return std::nullopt;
    const LineTable& t = *c->table;
    const bool transfer = QLatin1String(t.procedure) == QLatin1String("p_matYK_updatekc");
    db::Rows q = run.exec(QStringLiteral("select sum(d.hsnum), sum(d.%1), count(%2), count(*)%3 from %4 d join %5 h on h.lsh = d.lsh "
                                          "where d.lsh = :l and d.Matno = :m")
                               .arg(t.lineAmounts ? "almoney" : "cbmoney", t.lineAmounts ? "*" : "d.cbmoney",
                                    transfer ? ", max(case when h.storeno = :s then 1 else 0 end)" : "",
                                    QLatin1String(t.name), QLatin1String(t.head)),
                           transfer ? db::Params{{"l", c->lsh}, {"m", row.matno}, {"s", row.store}}
                                    : db::Params{{"l", c->lsh}, {"m", row.matno}});
    if (!q.next() || q.value(2).toInt() != q.value(3).toInt()) {
        q.finish();
        return std::nullopt;
    }
    Fixed qty = Fixed::fromVariant(q.value(0)), value = Fixed::fromVariant(q.value(1));
    if (transfer) {
        // Recorded from the out warehouse's side.
        if (q.value(4).toInt() == 1) {
            qty = -qty;
            value = -value;
        }
    } else {
        qty = qty * Fixed(t.audit);
        value = value * Fixed(t.audit);
    }
    q.finish();
    const Fixed filed = Fixed::fromVariant(
        run.scalar("select coalesce(sum(d.almoney), 0) from Mat_KCTZmt m join Mat_KCTZdt d on d.lsh = m.lsh "
                   "where m.srclsh = :l and m.srctable = :t and m.sllx = :d and m.flag = '1' and m.storeno = :s "
                   "and d.Matno = :m",
                   {{"l", c->lsh}, {"t", QString::fromLatin1(t.name)}, {"d", t.audit}, {"s", row.store}, {"m", row.matno}}));
    const Fixed held = -(value + filed + pending);
    if (!qty.isNegative() || held.isNegative()) return std::nullopt;
    return held / -qty;
}

// The price of a row an un-audit empties, as the documents still audited leave it: its
// carry-over's when nothing else moves it since; else the price the last of them that moves it
// emptied it at (its move and the adjustments filed under it, this un-audit's remainder too);
// else nothing, and the row takes the price it had before this document filled it.
std::optional<Fixed> priceLeftEmpty(const Runner& run, const LineTable& self, const QString& lsh, const Key& row,
                                    Fixed pending, CarriedOver& known, const Adjustments& adj)
{
    if (const std::optional<Fixed> p = carriedOverPrice(run, self, lsh, row, known)) return p;
    // Asked once for every row the un-audit empties and every row its audit filled from empty,
    // whose filing asks the same next.
    if (!adj.moving.asked.contains(row.folded)) {
        QList<Key> ask = adj.emptied;
        ask << row;
        for (auto it = adj.base.keyBegin(); it != adj.base.keyEnd(); ++it) ask << *it;
        movingKeys(run, self, lsh, ask, adj.moving);
    }
    if (!adj.moving.found.contains(row.folded)) return std::nullopt;
    return emptiedRowPrice(run, self, lsh, row, pending);
}

} // namespace proc::posting
