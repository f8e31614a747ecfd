#include "pos/PosDialogs.h"
#include "platform/db/Db.h"
#include "platform/db/NumberText.h"
#include "db/procedures/OperatorPasswords.h"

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
    return numtext::withPlaces(text, 4);
}

bool operatorPasswordMatches(const QString& empCode, const QString& typed)
{
    return !proc::matchingPasswordHash(empCode, typed).isEmpty();
}

}
