#pragma once
#include "platform/db/Fixed.h"
#include <optional>

// The arithmetic of a goods-document line, the same on every document.
namespace goodsdoc {

// price × quantity × discount ÷ 100, half away from zero to the cent. Exact for any inputs the
// fixed-point type holds: nothing is rounded before the cent.
Fixed lineAmount(Fixed price, Fixed num, Fixed discount);
// The price that gives a typed amount: amount × 100 ÷ discount ÷ quantity, to four places.
// nullopt when the quantity or the discount is 0. The line keeps the typed amount itself: four
// places of price cannot give back every amount of a large quantity.
std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount);
// Whether a line's quantity, price, amount and base quantity fit the columns that store them
// (fourteen whole places). Worked out apart from the fixed type, which a product too large for
// the columns could overflow.
bool lineFitsColumns(Fixed price, Fixed num, Fixed discount, Fixed hsl, const std::optional<Fixed>& typedAmount);
// The quantity in base units: quantity × base units per unit.
inline Fixed baseQuantity(Fixed num, Fixed hsl) { return num * hsl; }

}
