#include "pos/PosDialogs.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"
#include <QRegularExpression>

namespace pos::dialogs {

std::optional<QString> onAccountCustomer(const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return std::nullopt;
    // Only customers in use may take a bill on account.
    const QList<QSqlRecord> rows =
        db::records("select countername from baseCounter_gz where counterno = :c and stype in ('4', '5') "
                    "and coalesce(static, '0') = '0'",
                    {{"c", c}});
    if (rows.isEmpty()) return std::nullopt;
    return db::text(rows.first().value(0));
}

std::optional<Fixed> quantityOf(const QString& text)
{
    // The shop's quantities keep four places: a longer one is refused, never cut.
    static const QRegularExpression number(QStringLiteral("^-?(\\d+([.,]\\d{0,4})?|[.,]\\d{1,4})$"));
    const QString t = text.trimmed();
    if (!number.match(t).hasMatch()) return std::nullopt;
    bool ok = false;
    const Fixed f = Fixed::fromString(t, &ok);
    if (!ok) return std::nullopt;
    return f;
}

bool operatorPasswordMatches(const QString& empCode, const QString& typed)
{
    const QVariant stored =
        db::scalar("select Emp_Pwd from Dict_Employee where Emp_code = :c", {{"c", empCode.trimmed()}});
    if (!stored.isValid()) return false;
    return pwd::verify(db::text(stored), typed);
}

}
