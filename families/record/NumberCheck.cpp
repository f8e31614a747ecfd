#include "families/record/NumberCheck.h"
#include "platform/db/Fixed.h"

namespace recordcheck {

QString numberRefusal(const QString& text, const QString& what, bool negativeAllowed)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    bool ok = false;
    const Fixed f = Fixed::fromString(t, &ok);
    if (!ok) return what + QStringLiteral("不是有效的数字，不能存盘！");
    if (!negativeAllowed && f < Fixed()) return what + QStringLiteral("不能为负数，不能存盘！");
    return {};
}

}
