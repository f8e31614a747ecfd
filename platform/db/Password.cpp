#include "platform/db/Password.h"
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

QString randomPassword(int length)
{
    ensureInit();
    static const char alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    QString out;
    for (int i = 0; i < length; ++i) out += QChar(alphabet[randombytes_uniform(sizeof alphabet - 1)]);
    return out;
}
}
