#pragma once
#include "platform/db/Fixed.h"
#include "platform/ui/TypedLines.h"
#include <optional>
#include <stdexcept>

// The arithmetic of a goods-document line, the same on every document.
namespace goodsdoc {

// price × quantity × discount ÷ 100, half away from zero to the cent. Exact for any inputs the
// fixed-point type holds: nothing is rounded before the cent. nullopt for an amount beyond what
// an amount column keeps (fourteen whole places): it is refused, never wrapped.
std::optional<Fixed> checkedLineAmount(Fixed price, Fixed num, Fixed discount);
// The same for a line the column check let in; throws std::overflow_error for one it would not.
Fixed lineAmount(Fixed price, Fixed num, Fixed discount);
// The price that gives a typed amount: amount × 100 ÷ discount ÷ quantity, to four places.
// nullopt when the quantity or the discount is 0, or for a price beyond the column. The line
// keeps the typed amount itself: four places of price cannot give back every amount of a large
// quantity.
std::optional<Fixed> priceForAmount(Fixed amount, Fixed num, Fixed discount);
// The one column check of a line, at both cash desks and in every document: whether its
// quantity, price, discount, amount (at its discount and at full price) and base quantity fit the
// columns that store them (fourteen whole places, and what SQLite's REAL gives back), worked out
// exactly; a typed amount also needs the price that gives it.
bool lineFitsColumns(Fixed price, Fixed num, Fixed discount, Fixed hsl, const std::optional<Fixed>& typedAmount);
// Whether a header's totals fit their columns as a line's figures do.
bool totalsFitColumns(std::initializer_list<Fixed> totals);
// The line at which a bill or document leaves the columns that store it: the first counted line
// that does not fit by itself, or, when the totals (add, summed over the counted lines) do not
// fit, the first line whose sum with the lines before it does not. -1 when it can be stored.
template <class Line, class Sums, class Counts, class Fits, class Add, class SumsFit>
int lineBeyondColumns(const QList<Line>& lines, Counts counts, Fits fits, Add add, SumsFit sumsFit)
{
    Sums sums{};
    int beyond = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        if (!counts(l)) continue;
        if (!fits(l)) return i;
        try {
            add(sums, l);
        } catch (const std::overflow_error&) {
            return beyond >= 0 ? beyond : i;
        }
        if (beyond < 0 && !sumsFit(sums)) beyond = i;
    }
    return sumsFit(sums) ? -1 : beyond;
}
// A typed figure of a line taken through set, and refused as too large (the line as it was) when
// fits says the line could then not be stored: the column check at entry, where the
// grid shows typed lines (the cash desks).
template <class Line>
std::function<QString(Line&, const QString&)> takeWithinColumns(std::function<void(Line&, Fixed)> set,
                                                                 std::function<bool(const Line&)> fits)
{
    return [take = ui::takeNumber<Line>(std::move(set)), fits](Line& l, const QString& t) {
        const Line before = l;
        QString refused = take(l, t);
        if (refused.isEmpty() && !fits(l)) {
            l = before;
            refused = ui::tooLargeForColumn(t);
        }
        return refused;
    };
}
// The quantity in base units: quantity × base units per unit.
inline Fixed baseQuantity(Fixed num, Fixed hsl) { return num * hsl; }

}
