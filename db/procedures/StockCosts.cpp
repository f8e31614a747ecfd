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

} // namespace proc::posting
