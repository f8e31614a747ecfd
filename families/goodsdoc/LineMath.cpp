#include "families/goodsdoc/LineMath.h"
#include <stdexcept>

namespace goodsdoc {

namespace {

// The product of the raw values divided by divisor, toward zero or half away from zero; nullopt
// when it leaves the column's range (the product itself may leave even 128 bits).
std::optional<int64_t> scaledProduct(std::initializer_list<int64_t> raws, __int128 divisor, bool halfAway = false)
{
    __int128 exact = 1;
    for (const int64_t r : raws)
        if (__builtin_mul_overflow(exact, __int128(r), &exact)) return std::nullopt;
    __int128 cut = exact / divisor;
    const __int128 rest = exact % divisor;
    if (halfAway && 2 * (rest < 0 ? -rest : rest) >= divisor) cut += exact < 0 ? -1 : 1;
    if (cut >= Fixed::ColumnLimit || cut <= -Fixed::ColumnLimit) return std::nullopt;
    return int64_t(cut);
}

}

std::optional<Fixed> checkedLineAmount(Fixed price, Fixed num, Fixed discount)
{
    // price·num·discount carries twelve places; cut to four toward zero, the cent rounding then
    // sees the same side of the half as the exact value does.
    const std::optional<int64_t> cut =
        scaledProduct({price.raw(), num.raw(), discount.raw()}, __int128(Fixed::Scale) * Fixed::Scale * 100);
    if (!cut) return std::nullopt;
    const Fixed amount = Fixed::fromRaw(*cut).rounded(2);
    if (!amount.fitsColumn()) return std::nullopt;
    return amount;
}

Fixed lineAmount(Fixed price, Fixed num, Fixed discount)
{
    if (const std::optional<Fixed> a = checkedLineAmount(price, num, discount)) return *a;
    throw std::overflow_error("line amount beyond the amount column");
}

bool lineFitsColumns(Fixed price, Fixed num, Fixed discount, Fixed hsl, const std::optional<Fixed>& typedAmount)
{
    for (const Fixed f : {price, num, discount, hsl})
        if (!f.storable()) return false;
    if (typedAmount) {
        if (!typedAmount->storable()) return false;
        // The price the amount gives is stored too; none only for a zero count or discount.
        if (!num.isZero() && !discount.isZero() && !priceForAmount(*typedAmount, num, discount)) return false;
    }
    // The amount at the line's discount and at full price (the bill's gross), and the base quantity.
    const std::optional<Fixed> amount = checkedLineAmount(price, num, discount);
    const std::optional<Fixed> gross = checkedLineAmount(price, num, Fixed(100));
    const std::optional<int64_t> base = scaledProduct({num.raw(), hsl.raw()}, Fixed::Scale, true);
    return amount && amount->storable() && gross && gross->storable() && base && Fixed::fromRaw(*base).storable();
}

bool totalsFitColumns(std::initializer_list<Fixed> totals)
{
    for (const Fixed t : totals)
        if (!t.storable()) return false;
    return true;
}

std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount)
{
    if (num.isZero() || discount.isZero()) return std::nullopt;
    // amount × 100 ÷ (discount × quantity) in one exact division, rounded once to four places:
    // the raw amount times 10^10 stays below 2^127, the divisor below 10^36.
    const __int128 exact = __int128(amount.raw()) * 100 * Fixed::Scale * Fixed::Scale;
    const __int128 divisor = __int128(discount.raw()) * num.raw();
    const __int128 a = exact < 0 ? -exact : exact, b = divisor < 0 ? -divisor : divisor;
    __int128 q = a / b;
    if (2 * (a % b) >= b) ++q;
    if (q >= Fixed::ColumnLimit) return std::nullopt;
    return Fixed::fromRaw(int64_t((exact < 0) != (divisor < 0) ? -q : q));
}

}
