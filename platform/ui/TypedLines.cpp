#include "platform/ui/TypedLines.h"
#include "platform/db/NumberText.h"
#include <QRegularExpression>

namespace ui {

namespace {
// The sign, the whole places without the zeros before them, and the rest.
QString withoutLeadingZeros(const QString& text)
{
    static const QRegularExpression leading(QStringLiteral("^([+-]?)0+(?=\\d)"));
    return QString(text).replace(leading, QStringLiteral("\\1"));
}
}

QString tooLargeForColumn(const QString& typed)
{
    return tooLarge(withoutLeadingZeros(typed.trimmed()));
}

bool beyondColumnPlaces(const QString& text)
{
    bool ok = false;
    const QString s = withoutLeadingZeros(numtext::plain(text, &ok));
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+)(\\.\\d*)?$"));
    const QRegularExpressionMatch m = number.match(s);
    return ok && m.hasMatch() && m.capturedLength(1) > 14;
}

}
