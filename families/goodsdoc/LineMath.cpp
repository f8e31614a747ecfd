#include "families/goodsdoc/LineMath.h"

namespace goodsdoc {

Fixed lineAmount(Fixed price, Fixed num, Fixed discount)
{
    // price·num·discount carries twelve places; cut to four toward zero, the cent rounding then
    // sees the same side of the half as the exact value does.
    const __int128 exact = __int128(price.raw()) * num.raw() * discount.raw();
    const __int128 scale = __int128(Fixed::Scale) * Fixed::Scale * 100;
    return Fixed::fromRaw(int64_t(exact / scale)).rounded(2);
}

bool lineFitsColumns(Fixed price, Fixed num, Fixed discount, Fixed hsl, const std::optional<Fixed>& typedAmount)
{
    auto real = [](Fixed f) { return static_cast<long double>(f.raw()) / Fixed::Scale; };
    const long double limit = static_cast<long double>(Fixed::ColumnLimit / Fixed::Scale);
    auto fits = [limit](long double v) { return v > -limit && v < limit; };
    for (const Fixed f : {price, num, discount, hsl})
        if (!f.fitsColumn()) return false;
    if (typedAmount && !typedAmount->fitsColumn()) return false;
    return fits(real(price) * real(num) * real(discount) / 100) && fits(real(num) * real(hsl));
}

std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount)
{
    if (num.isZero() || discount.isZero()) return std::nullopt;
    return (amount * Fixed(100) / discount / num).rounded(4);
}

}
