#include "platform/db/NumberText.h"
#include <QRegularExpression>

namespace numtext {

QString plain(const QString& text, bool* ok)
{
    QString s = text.trimmed();
    if (ok) *ok = true;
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
    if (!ok || s.isEmpty() || (dot >= 0 && s.size() - dot - 1 > places)) return std::nullopt;
    const Fixed f = Fixed::fromString(s, &ok);
    return ok ? std::optional<Fixed>(f) : std::nullopt;
}

}
