/*
 * Derives Argon2id keys from passwords, builds and checks stored strings, and masks keys and
 * hashes for sending. derivedKey does the costly work from a salt part; hash, verify and
 * hashWithSalt go through it, and verifier appends the SHA-256 of the key. The proof and mask
 * functions need no second derivation: they XOR 32-byte values with HMAC-SHA256 pads. A string
 * that cannot be parsed comes back as an empty result, which callers must test for.
 */
#include "platform/db/Password.h"
#include <QStringList>
#include <sodium.h>
#include <cctype>
#include <stdexcept>

namespace {
void ensureInit()
{
    // sodium_init gives 0 the first time, 1 when already initialised and -1 on failure, hence the
    // >= 0. The static keeps the outcome, so later calls cost only the test.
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
    // In bytes. Only hash reads these limits; a check takes them from the stored string, so
    // changing them leaves existing strings valid.
    return qEnvironmentVariableIsSet("QR_FAST_PWHASH") ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
}
}

namespace {
// The most a stored string may ask of a desk for one check: a string is written by desks, and
// one that asked for gigabytes or thousands of passes would hang every desk that checks it.
constexpr unsigned long long kMostKiB = 256 * 1024;
// Both limits are inclusive: m=262144 (256 MiB) with t=4 still passes. What opsLimit and memLimit
// give must stay within them, or derivedKey would refuse the part that hash has just built.
constexpr unsigned long long kMostPasses = 4;

QString base64(const QByteArray& bytes)
{
    // The encoded length counts the closing NUL: a 16-byte salt takes 22 characters plus one.
    // Reading back through constData() stops at that NUL and so leaves it out.
    QByteArray encoded(qsizetype(sodium_base64_ENCODED_LEN(size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL_NO_PADDING)), 0);
    sodium_bin2base64(encoded.data(), size_t(encoded.size()), reinterpret_cast<const unsigned char*>(bytes.constData()),
                      size_t(bytes.size()), sodium_base64_VARIANT_ORIGINAL_NO_PADDING);
    return QString::fromLatin1(encoded.constData());
}

// The init/update/final calls are used because they take a key of any length; the one-shot call
// expects exactly 32 bytes.
QByteArray hmac(const QByteArray& key, const QByteArray& message)
{
    ensureInit();
    QByteArray out(crypto_auth_hmacsha256_BYTES, 0);
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char*>(key.constData()), size_t(key.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char*>(message.constData()), size_t(message.size()));
    crypto_auth_hmacsha256_final(&st, reinterpret_cast<unsigned char*>(out.data()));
    // The state is built from the key, so it is wiped like one.
    sodium_memzero(&st, sizeof st);
    return out;
}

QByteArray sha256(const QByteArray& data)
{
    ensureInit();
    QByteArray out(crypto_hash_sha256_BYTES, 0);
    crypto_hash_sha256(reinterpret_cast<unsigned char*>(out.data()), reinterpret_cast<const unsigned char*>(data.constData()),
                       (unsigned long long)data.size());
    return out;
}

// XOR undoes itself, so the same pad masks and unmasks. Unequal lengths give an empty result,
// which masked takes as failure.
QByteArray xored(QByteArray a, const QByteArray& b)
{
    if (a.size() != b.size()) return {};
    for (qsizetype i = 0; i < a.size(); ++i) a[i] = char(a[i] ^ b[i]);
    return a;
}

// What follows the salt part: 64 hex digits of the key's SHA-256, or (the earlier form) the key
// itself in base64. Empty when it is neither.
struct Tail {
    QByteArray keyHash, key;
};
// At most one field is filled. Length tells the forms apart: 32 bytes are 64 characters in hex but
// 43 in unpadded base64.
Tail tailOf(const QString& stored, const QString& part)
{
    // part was cut from the trimmed string, so stored must be trimmed here too for the offset to
    // fit.
    const QByteArray t = stored.trimmed().mid(part.size()).toLatin1();
    Tail out;
    if (t.size() == 64) {
        for (const char c : t)
            if (!std::isxdigit(static_cast<unsigned char>(c))) return out;
        out.keyHash = QByteArray::fromHex(t);
        return out;
    }
    QByteArray key(32, 0);
    size_t len = 0;
    // With no end pointer given, decoding fails on trailing characters; the length test then
    // refuses a key shorter than 32 bytes.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(key.data()), size_t(key.size()), t.constData(), size_t(t.size()),
                          nullptr, &len, nullptr, sodium_base64_VARIANT_ORIGINAL_NO_PADDING) == 0
        && len == size_t(key.size()))
        out.key = key;
    return out;
}

// Two empty arrays do not count as equal, so a failed derivation cannot match a missing hash.
// sodium_memcmp takes the same time wherever the bytes differ.
bool sameBytes(const QByteArray& a, const QByteArray& b)
{
    return a.size() == b.size() && !a.isEmpty() && sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}
}

namespace pwd {
void forget(QByteArray& secret)
{
    // data() detaches a shared QByteArray, so only this holder's bytes are overwritten; other
    // copies need their own call.
    if (!secret.isEmpty()) sodium_memzero(secret.data(), size_t(secret.size()));
    secret.clear();
}

QString hash(const QString& plain)
{
    ensureInit();
    QByteArray salt(crypto_pwhash_SALTBYTES, 0);
    randombytes_buf(salt.data(), size_t(salt.size()));
    // This is the layout derivedKey splits again. memLimit is in bytes and m= in KiB, so 64 MiB is
    // written as m=65536.
    const QString part = QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$")
                             .arg(memLimit() / 1024)
                             .arg(opsLimit())
                             .arg(base64(salt));
    QByteArray key = derivedKey(part, plain);
    if (key.isEmpty()) throw std::runtime_error("out of memory while hashing a password");
    const QString out = verifier(part, key);
    forget(key);
    return out;
}

bool verify(const QString& stored, const QString& plain)
{
    const QString part = saltPart(stored);
    if (part.isEmpty()) return false;
    const Tail t = tailOf(stored, part);
    if (t.keyHash.isEmpty() && t.key.isEmpty()) return false;
    QByteArray key = derivedKey(part, plain);
    // The earlier form compares the key itself, the present one its SHA-256. An empty key, from
    // refused limits or a failed derivation, is never right.
    const bool right = !key.isEmpty() && (t.key.isEmpty() ? sameBytes(sha256(key), t.keyHash) : sameBytes(key, t.key));
    forget(key);
    return right;
}

QString saltPart(const QString& stored)
{
    const QString s = stored.trimmed();
    if (!s.startsWith(QLatin1String("$argon2id$"))) return {};
    // Neither base64 nor hex contains "$", so the last one closes the salt and everything after it
    // is the tail.
    const qsizetype last = s.lastIndexOf('$');
    return last > 0 ? s.left(last + 1) : QString();
}

// libsodium's limits and salt: $argon2id$v=19$m=<KiB>,t=<passes>,p=1$<salt>$, the salt in
// unpadded base64; a key of 32 bytes.
QByteArray derivedKey(const QString& saltPart, const QString& plain)
{
    ensureInit();
    const QStringList f = saltPart.split('$');   // "", "argon2id", "v=19", "m=..,t=..,p=1", salt, ""
    // The part must end in "$", which makes f[5] empty. A whole stored string has its hash there
    // and is refused, so cut it with saltPart first.
    if (f.size() != 6 || f[1] != QLatin1String("argon2id") || f[2] != QLatin1String("v=19") || !f[5].isEmpty())
        return {};
    // A missing m= or t= leaves its zero, which is refused below. Only p=1 is accepted, since
    // crypto_pwhash has no parameter for lanes.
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
    // Limits are tested before any memory is asked for, which also keeps m * 1024 from
    // overflowing. The salt must decode to exactly the 16 bytes crypto_pwhash reads.
    if (m == 0 || t == 0 || m > kMostKiB || t > kMostPasses
        || sodium_base642bin(salt, sizeof salt, salt64.constData(), size_t(salt64.size()), nullptr, &saltLen, nullptr,
                             sodium_base64_VARIANT_ORIGINAL_NO_PADDING) != 0
        || saltLen != sizeof salt)
        return {};
    QByteArray out(32, 0);
    QByteArray p = plain.toUtf8();
    const int failed = crypto_pwhash(reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()), p.constData(),
                                     size_t(p.size()), salt, t, size_t(m) * 1024, crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is looked at, so the failing path leaves no UTF-8 copy either.
    forget(p);
    if (failed != 0) return {};
    return out;
}

QString verifier(const QString& saltPart, const QByteArray& key)
{
    // Passing emptiness on lets hashWithSalt return an empty string for an unreadable part instead
    // of the hash of nothing.
    if (key.isEmpty()) return {};
    QByteArray h = sha256(key);
    const QString out = saltPart + QString::fromLatin1(h.toHex());
    forget(h);
    return out;
}

QString hashWithSalt(const QString& saltPart, const QString& plain)
{
    QByteArray key = derivedKey(saltPart, plain);
    const QString out = verifier(saltPart, key);
    forget(key);
    return out;
}

QString proof(const QByteArray& key, const QByteArray& nonce)
{
    // The pad is keyed with the key's SHA-256, the value a stored string holds, so the reader of
    // that string can rebuild it. The key must be 32 bytes like the pad, or the answer is empty.
    QByteArray h = sha256(key);
    QByteArray pad = hmac(h, nonce + QByteArrayLiteral("proof"));
    QByteArray answer = xored(key, pad);
    const QString out = QString::fromLatin1(answer.toHex());
    forget(h);
    forget(pad);
    forget(answer);
    return out;
}

namespace {
// The stored string with its hash masked by pad, behind the given mark.
QString masked(const QString& mark, const QString& newStored, QByteArray pad)
{
    const QString part = saltPart(newStored);
    const Tail t = tailOf(newStored, part);
    // keyHash is empty for a string of the earlier base64 form, so such a string yields an empty
    // result here.
    QByteArray hidden = xored(t.keyHash, pad);
    forget(pad);
    if (part.isEmpty() || hidden.isEmpty()) return {};
    // Each mark ends in "$", so the part's own leading "$" is dropped: "$qrset$" is followed by
    // "argon2id$v=19$...".
    return mark + part.mid(1) + QString::fromLatin1(hidden.toHex());
}
}

QString maskedForChange(const QString& newStored, const QByteArray& oldKey, const QByteArray& nonce)
{
    return masked(QStringLiteral("$"), newStored, hmac(oldKey, nonce + QByteArrayLiteral("mask")));
}

QString maskedForSet(const QString& newStored, const QByteArray& setKey)
{
    // The salt part goes into the pad, so strings with different salts get different pads under
    // one setKey.
    return masked(QStringLiteral("$qrset$"), newStored, hmac(setKey, saltPart(newStored).toLatin1()));
}

QString randomPassword(int length)
{
    ensureInit();
    // Leaves out I, O, l, o, 0 and 1, which are easily misread; 56 characters remain.
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString out;
    // The - 1 keeps the array's closing NUL from being drawn, and randombytes_uniform picks
    // without modulo bias.
    for (int i = 0; i < length; ++i) out += QChar(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}
}
