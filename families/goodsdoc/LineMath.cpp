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

std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount)
{
    if (num.isZero() || discount.isZero()) return std::nullopt;
    return (amount * Fixed(100) / discount / num).rounded(4);
}

}
