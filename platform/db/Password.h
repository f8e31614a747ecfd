#pragma once
#include <QByteArray>
#include <QString>

// Stored operator and card passwords. A stored string is the Argon2id limits and salt followed by
// SHA-256 of the key the password derives, in hex: it checks a password but makes no proof. Strings
// of the earlier form, which end in the key itself (base64), are still checked.
namespace pwd {
QString hash(const QString& plain);
bool verify(const QString& stored, const QString& plain);
// The stored string up to its last "$" (algorithm, limits, salt): what a check against a string
// the reader may not see starts from. Empty when stored is no Argon2id string.
QString saltPart(const QString& stored);
// The stored string of plain with the limits and salt of saltPart: equal to a stored string
// exactly when plain is its password. Empty when the part cannot be read.
QString hashWithSalt(const QString& saltPart, const QString& plain);
// The key Argon2id derives from plain with the limits and salt of saltPart. Empty when the part
// cannot be read or asks for more work than a desk gives one check.
QByteArray derivedKey(const QString& saltPart, const QString& plain);
// The stored string of that salt part and key.
QString verifier(const QString& saltPart, const QByteArray& key);
// The answer to a server's challenge: the key masked with HMAC-SHA256(SHA-256(key), nonce ||
// "proof"), in hex. The server unmasks it with what it stores and checks the key's SHA-256; what
// it stores cannot make one.
QString proof(const QByteArray& key, const QByteArray& nonce);
// A new stored string whose hash is masked with HMAC-SHA256(oldKey, nonce || "mask"): only who
// proves the old key can unmask it.
QString maskedForChange(const QString& newStored, const QByteArray& oldKey, const QByteArray& nonce);
// A new stored string as a desk sends it to the server: its hash masked with HMAC-SHA256(setKey,
// salt part), setKey being the one the server gave this session alone.
QString maskedForSet(const QString& newStored, const QByteArray& setKey);
// Overwrites a key once it is used.
void forget(QByteArray& secret);
// A random password of letters and digits (first operator without a configured one).
QString randomPassword(int length = 12);
}
