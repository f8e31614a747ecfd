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
QByteArray derivedKey(const QString& saltPart, const QString& plain)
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
    QByteArray out(32, 0);
    const QByteArray p = plain.toUtf8();
    if (crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), p.constData(), size_t(p.size()),
                      salt, t, size_t(m) * 1024, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return out;
}

namespace {
QString base64(const QByteArray& bytes)
{
    QByteArray encoded(qsizetype(sodium_base64_ENCODED_LEN(size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL_NO_PADDING)), 0);
    sodium_bin2base64(encoded.data(), size_t(encoded.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return QString::fromLatin1(encoded.constData());
}

QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    ensureInit();
    QByteArray out(crypto_auth_hmacsha256_BYTES, 0);
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(out.data()));
    return out;
}
}

QString withKey(const QString& saltPart, const QByteArray& key) { return saltPart + base64(key); }

QString hashWithSalt(const QString& saltPart, const QString& plain)
{
    const QByteArray key = derivedKey(saltPart, plain);
    return key.isEmpty() ? QString() : withKey(saltPart, key);
}

QByteArray storedKey(const QString& stored)
{
    ensureInit();
    const QString part = saltPart(stored);
    if (part.isEmpty()) return {};
    const QByteArray key64 = stored.trimmed().mid(part.size()).toLatin1();
    QByteArray out(32, 0);
    size_t len = 0;
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), key64.constData(),
                          size_t(key64.size()), nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0
        || len != size_t(out.size()))
        return {};
    return out;
}

QString proof(const QByteArray& key, const QByteArray& nonce)
{
    return QString::fromLatin1(hmac(key, nonce + QByteArrayLiteral("proof")).toHex());
}

QString maskedForChange(const QString& newStored, const QByteArray& oldKey, const QByteArray& nonce)
{
    QByteArray key = storedKey(newStored);
    const QByteArray mask = hmac(oldKey, nonce + QByteArrayLiteral("mask"));
    if (key.size() != mask.size()) return {};
    for (qsizetype i = 0; i < key.size(); ++i) key[i] = char(key[i] ^ mask[i]);
    return saltPart(newStored) + base64(key);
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
