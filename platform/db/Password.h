#pragma once
#include <QString>

// Stored operator and card passwords: Argon2id hashes.
namespace pwd {
QString hash(const QString& plain);
bool verify(const QString& stored, const QString& plain);
// A random password of letters and digits (first operator without a configured one).
QString randomPassword(int length = 12);
}
