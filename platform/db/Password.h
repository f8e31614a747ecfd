#pragma once
#include <QString>

// Stored operator and card passwords: Argon2id hashes.
namespace pwd {
QString hash(const QString& plain);
bool verify(const QString& stored, const QString& plain);
// The stored hash up to its last "$" (algorithm, limits, salt): what a check against a hash the
// reader may not see starts from. Empty when stored is no Argon2id hash.
QString saltPart(const QString& stored);
// The hash of plain with the limits and salt of saltPart(stored): equal to stored exactly when
// plain is its password. Empty when the part cannot be read.
QString hashWithSalt(const QString& saltPart, const QString& plain);
// The key Argon2id derives from plain with the limits and salt of saltPart; what the hash part
// of a stored string holds. Empty when the part cannot be read.
QByteArray derivedKey(const QString& saltPart, const QString& plain);
// The stored string of that salt part and key.
QString withKey(const QString& saltPart, const QByteArray& key);
// The key a stored string ends in; empty when it is no Argon2id hash.
QByteArray storedKey(const QString& stored);
// The answer to a server's challenge: HMAC-SHA256(key, nonce || "proof"), in hex.
QString proof(const QByteArray& key, const QByteArray& nonce);
// A new stored string for the server, its key masked with HMAC-SHA256(oldKey, nonce || "mask"):
// only who proves the old key can unmask it.
QString maskedForChange(const QString& newStored, const QByteArray& oldKey, const QByteArray& nonce);
// A random password of letters and digits (first operator without a configured one).
QString randomPassword(int length = 12);
}
