#include "core/CardPassword.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"
#include "db/procedures/OperatorPasswords.h"
#include <QSqlRecord>

namespace core::cardpwd {

bool acceptable(const QString& plain)
{
    for (const QChar c : plain)
        if (!c.isDigit() && c != QLatin1Char('.')) return false;
    return true;
}

QString store(const QString& plain) { return proc::storedForSet(plain.trimmed()); }

bool check(const QString& cardId, const QString& typed, QString* refusal)
{
    const QList<QSqlRecord> rows =
        db::records("select Pwdflag from Vip_Cardinfo where card_id = :c", {{"c", cardId.trimmed()}});
    if (rows.isEmpty()) return false;
    if (db::text(rows.first().value(0)) != QLatin1String("1")) return true;
    const proc::PasswordTry t = proc::tryCardPassword(cardId, typed.trimmed(), QStringLiteral("会员密码"));
    if (t.outcome == proc::PasswordTry::Refused && refusal && t.waitSeconds > 0)
        *refusal = QStringLiteral("密码输错太多,请 %1 秒后再试！").arg(t.waitSeconds);
    else if (t.outcome == proc::PasswordTry::Refused && refusal)
        *refusal = QStringLiteral("卡密码已经连续输错 %1 次,此卡已锁定,请到\"VIP会员资料\"重新设置密码！").arg(t.failures);
    return t.outcome == proc::PasswordTry::Right;
}

bool isSet(const QString& cardId)
{
    if (db::engine() == db::Engine::PostgreSQL)
        return db::scalar("select qr_card_has_pwd(:c)", {{"c", cardId.trimmed()}}).toBool();
    return !db::text(db::scalar("select Card_pwd from Vip_Cardinfo where card_id = :c", {{"c", cardId.trimmed()}}))
                .isEmpty();
}

}
