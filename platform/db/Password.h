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
// A random password of letters and digits (first operator without a configured one).
QString randomPassword(int length = 12);
}
