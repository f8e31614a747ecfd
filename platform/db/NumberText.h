#pragma once
#include "platform/db/Fixed.h"
#include <QString>
#include <optional>

// Numbers as people write them, typed or in a file: the one reading of their commas.
namespace numtext {

// The text with its commas resolved: commas before groups of exactly three digits separate the
// thousands, as a spreadsheet writes them ("1,234.50" is "1234.50"); another lone comma is the
// decimal point ("12,50" is "12.50"). False in *ok for a comma that is neither ("0,500",
// "1234,567", "1,234,5"): dropped or taken as the point, it would make another number.
QString plain(const QString& text, bool* ok = nullptr);

// A typed number with at most `places` decimals; nothing for an empty text, text that is no
// number, or more places (a longer one is refused, never cut).
std::optional<Fixed> withPlaces(const QString& text, int places);

// Ten-thousandths, also past what Fixed holds (a sum, a product), as exact decimal text with
// `places` places (0 to 4), rounded half away from zero; `grouped` puts commas between the
// thousands.
QString exactText(__int128 raw, int places, bool grouped = false);

}
