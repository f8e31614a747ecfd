/*
 * Turns typed numbers into Fixed and raw ten-thousandths back into text; withPlaces relies on
 * plain to settle the commas before it counts decimals.
 */
#include "platform/db/NumberText.h"
#include <QRegularExpression>

namespace numtext {

QString plain(const QString& text, bool* ok)
{
    QString s = text.trimmed();
    if (ok) *ok = true;
    // Without a comma nothing is checked: "abc" passes with *ok true, and withPlaces leaves its
    // refusal to Fixed::fromString.
    if (!s.contains(u',')) return s;
    static const QRegularExpression grouped(QStringLiteral("^[+-]?[1-9]\\d{0,2}(,\\d{3})+(\\.\\d*)?$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?\\d*,(\\d{1,2}|\\d{4,})?$"));
    if (grouped.match(s).hasMatch()) return s.remove(u',');
    if (decimal.match(s).hasMatch()) return s.replace(u',', u'.');
    if (ok) *ok = false;
    return {};
}

std::optional<Fixed> withPlaces(const QString& text, int places)
{
    bool ok = false;
    const QString s = plain(text, &ok);
    const int dot = s.indexOf(u'.');
    // Counts written digits, zeros too: "1.250" has three and is refused for two places.
    if (!ok || s.isEmpty() || (dot >= 0 && s.size() - dot - 1 > places)) return std::nullopt;
    const Fixed f = Fixed::fromString(s, &ok);
    return ok ? std::optional<Fixed>(f) : std::nullopt;
}

QString exactText(__int128 raw, int places, bool grouped)
{
    const bool neg = raw < 0;
    // Negated as unsigned, since the lowest __int128 has no positive counterpart.
    unsigned __int128 v = neg ? -static_cast<unsigned __int128>(raw) : static_cast<unsigned __int128>(raw);
    unsigned __int128 unit = 1;
    for (int i = places; i < 4; ++i) unit *= 10;
    // For two places unit is 100: 12350 becomes 124, shown as "1.24".
    v = (v + unit / 2) / unit;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    while (digits.size() <= places) digits.prepend(u'0');
    // The padding leaves at least one digit here: 5 with four places is "00005", giving "0.0005".
    QString whole = digits.left(digits.size() - places);
    if (grouped)
        for (qsizetype i = whole.size() - 3; i > 0; i -= 3) whole.insert(i, u',');
    const QString text = places > 0 ? whole + u'.' + digits.right(places) : whole;
    return neg ? u'-' + text : text;
}

}
