#include "platform/db/Password.h"
#include <QStringList>
#include <sodium.h>
#include <stdexcept>

namespace {
void ensureInit()
{
    static const bool ok = sodium_init() >= 0;
    if (!ok) throw std::runtime_error("libsodium could not be initialised");
}

// Interactive limits by default; the test harness lowers them, since every fixture hashes.
unsigned long long opsLimit()
{
    return qEnvironmentVariableIsSet("QR_FAST_PWHASH") ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
}
size_t memLimit()
{
    return qEnvironmentVariableIsSet("QR_FAST_PWHASH") ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}
}

namespace pwd {
QString hash(const QString& plain)
{
    ensureInit();
    QByteArray p = plain.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, p.constData(), size_t(p.size()), opsLimit(), memLimit(),
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verify(const QString& stored, const QString& plain)
{
    ensureInit();
    QByteArray s = stored.trimmed().toLatin1();
    if (s.isEmpty()) return false;
    QByteArray p = plain.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), p.constData(), size_t(p.size())) == 0;
}

QString saltPart(const QString& stored)
{
    const QString s = stored.trimmed();
    if (!s.startsWith(QLatin1String("$argon2id$"))) return {};
    const qsizetype last = s.lastIndexOf('$');
    return last > 0 ? s.left(last + 1) : QString();
}

// libsodium's own string: $argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$<hash>, both in
// unpadded base64, a hash of 32 bytes.
QString hashWithSalt(const QString& saltPart, const QString& plain)
{
    ensureInit();
    const QStringList f = saltPart.split('$');   // "", "argon2id", "v=19", "m=..,t=..,p=1", salt, ""
    if (f.size() != 6 || f[1] != QLatin1String("argon2id") || f[2] != QLatin1String("v=19") || !f[5].isEmpty())
        return {};
    unsigned long long m = 0, t = 0;
    for (const QString& kv : f[3].split(',')) {
        bool ok = false;
        const unsigned long long v = kv.mid(2).toULongLong(&ok);
        if (!ok) return {};
        if (kv.startsWith(QLatin1String("m="))) m = v;
        else if (kv.startsWith(QLatin1String("t="))) t = v;
        else if (!(kv == QLatin1String("p=1"))) return {};
    }
    const QByteArray salt64 = f[4].toLatin1();
    unsigned char salt[crypto_pwhash_SALTBYTES];
    size_t saltLen = 0;
    if (m == 0 || t == 0
        || sodium_base642bin(salt, sizeof salt, salt64.constData(), size_t(salt64.size()), nullptr, &saltLen, nullptr,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0
        || saltLen != sizeof salt)
        return {};
    unsigned char out[32];
    const QByteArray p = plain.toUtf8();
    if (crypto_pwhash(out, sizeof out, p.constData(), size_t(p.size()), salt, t, size_t(m) * 1024,
                      crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    char encoded[sodium_base64_ENCODED_LEN(sizeof out, sodium_base64_VARIANT_ORIGINAL_NO_PADDING)];
    sodium_bin2base64(encoded, sizeof encoded, out, sizeof out, sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return saltPart + QString::fromLatin1(encoded);
}

QString randomPassword(int length)
{
    ensureInit();
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < length; ++i) out += QChar(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}
}
