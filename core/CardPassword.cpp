#include "core/CardPassword.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"
#include <QSqlRecord>

namespace core::cardpwd {

bool acceptable(const QString& plain)
{
    for (const QChar c : plain)
        if (!c.isDigit() && c != QLatin1Char('.')) return false;
    return true;
}

QString store(const QString& plain) { return pwd::hash(plain.trimmed()); }

bool check(const QString& cardId, const QString& typed)
{
    const QList<QSqlRecord> rows =
        db::records("select Pwdflag, Card_pwd from Vip_Cardinfo where card_id = :c", {{"c", cardId.trimmed()}});
    if (rows.isEmpty()) return false;
    if (db::text(rows.first().value(0)) != QLatin1String("1")) return true;
    const QString stored = db::text(rows.first().value(1));
    return !stored.isEmpty() && pwd::verify(stored, typed.trimmed());
}

}
