#include "db/procedures/OperatorPasswords.h"
#include "platform/db/Db.h"
#include "platform/db/Password.h"

namespace proc {

namespace {
bool onServer() { return db::engine() == db::Engine::PostgreSQL; }

// The server's challenge for an operator or a card; the salt is empty when there is nothing to
// prove against, the nonce empty when the try is refused.
struct Challenge {
    QString salt;
    QByteArray nonce;
    int failures = 0;
    int wait = 0;
};

Challenge challenge(const QString& function, const QString& code, const QString& formName)
{
    // Its own statement, committed before the answer: the server keeps the count only then.
    const QList<QSqlRecord> rows = db::records("select salt, nonce, misses, wait from " + function + "(:c, :f)",
                                               {{"c", code}, {"f", formName}});
    Challenge c;
    if (rows.isEmpty()) return c;
    c.salt = db::text(rows.first().value(0));
    c.nonce = QByteArray::fromHex(db::text(rows.first().value(1)).toLatin1());
    c.failures = rows.first().value(2).toInt();
    c.wait = rows.first().value(3).toInt();
    return c;
}

PasswordTry refused(const Challenge& c)
{
    return {.outcome = PasswordTry::Refused, .failures = c.failures, .waitSeconds = c.wait};
}

// One try at the server: the challenge (committed, so counted), the key derived from the typed
// password, the answer in a statement of its own that the server judges (committed before the
// verdict is told), and the verdict. answer sends it (the key and the nonce given); the plain
// answer unless told otherwise. The key is overwritten once used.
template <class Answer>
PasswordTry atServer(const QString& kind, const QString& code, const QString& typed, const QString& formName, Answer answer)
{
    const Challenge c = challenge(kind + "_challenge", code, formName);
    if (c.wait != 0) return refused(c);
    if (c.salt.isEmpty() || c.nonce.isEmpty()) return {};
    QByteArray key = pwd::derivedKey(c.salt, typed);
    const bool answered = !key.isEmpty() && answer(key, c.nonce);
    pwd::forget(key);
    const bool right = answered && db::scalar("select " + kind + "_check(:c)", {{"c", code}}).toBool();
    if (!right) return {.failures = c.failures + 1};
    return {.outcome = PasswordTry::Right, .storedHash = c.salt};
}

PasswordTry atServer(const QString& kind, const QString& code, const QString& typed, const QString& formName)
{
    return atServer(kind, code, typed, formName, [&](const QByteArray& key, const QByteArray& nonce) {
        return db::scalar("select " + kind + "_answer(:c, :p)", {{"c", code}, {"p", pwd::proof(key, nonce)}}).toBool();
    });
}

PasswordTry locally(const QString& stored, const QString& typed)
{
    if (!pwd::verify(stored, typed)) return {};
    return {.outcome = PasswordTry::Right, .storedHash = stored.trimmed()};
}
}

PasswordTry tryOperatorPassword(const QString& empCode, const QString& typed, const QString& formName)
{
    const QString code = empCode.trimmed();
    if (!onServer())
        return locally(db::text(db::scalar("select Emp_Pwd from Dict_Employee where Emp_Code = :c", {{"c", code}})), typed);
    return atServer("qr_pwd", code, typed, formName);
}

PasswordTry changeOperatorPassword(const QString& empCode, const QString& oldPassword, const QString& newPassword,
                                   const QString& formName)
{
    const QString code = empCode.trimmed();
    const QString fresh = pwd::hash(newPassword);
    if (!onServer()) {
        PasswordTry t = tryOperatorPassword(code, oldPassword, formName);
        if (t.outcome != PasswordTry::Right) return t;
        const bool swapped = db::execute("update Dict_Employee set Emp_Pwd = :n where Emp_Code = :c and Emp_Pwd = :o",
                                         {{"n", fresh}, {"c", code}, {"o", t.storedHash}}) > 0;
        return swapped ? PasswordTry{.outcome = PasswordTry::Right, .storedHash = fresh} : PasswordTry{};
    }
    PasswordTry t = atServer("qr_pwd", code, oldPassword, formName, [&](const QByteArray& key, const QByteArray& nonce) {
        db::scalar("select qr_pwd_change(:c, :a)",
                   {{"c", code}, {"a", pwd::proof(key, nonce) + pwd::maskedForChange(fresh, key, nonce)}});
        return true;
    });
    // What the desk keeps is a string of its own: the stored one and a later answer would give the key.
    if (t.outcome == PasswordTry::Right) t.storedHash = pwd::hash(newPassword);
    return t;
}

PasswordTry tryCardPassword(const QString& cardId, const QString& typed, const QString& formName)
{
    const QString card = cardId.trimmed();
    if (!onServer())
        return locally(db::text(db::scalar("select Card_pwd from Vip_Cardinfo where card_id = :c", {{"c", card}})), typed);
    return atServer("qr_card", card, typed, formName);
}

QString storedForSet(const QString& plain)
{
    const QString stored = pwd::hash(plain);
    if (!onServer()) return stored;
    QByteArray key = QByteArray::fromHex(db::text(db::scalar("select qr_pwd_set_key()")).toLatin1());
    const QString out = pwd::maskedForSet(stored, key);
    pwd::forget(key);
    return out;
}

QString matchingPasswordHash(const QString& empCode, const QString& typed)
{
    const PasswordTry t = tryOperatorPassword(empCode, typed, {});
    return t.outcome == PasswordTry::Right ? t.storedHash : QString();
}

}
