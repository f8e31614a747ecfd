#pragma once
#include <QString>

// Card passwords: stored as hashes like the operators' passwords, checked here only, by the
// card windows and by the cash desks. Nothing shows a stored password.
namespace core::cardpwd {

// What a card password may hold: digits and ".".
bool acceptable(const QString& plain);

// The stored form of a new password.
QString store(const QString& plain);

// True when the card asks for no password (Pwdflag not "1") or the typed one is its password.
// A card that does not exist never passes. A card locked after too many wrong tries is refused
// with the words in refusal until its password is set anew.
bool check(const QString& cardId, const QString& typed, QString* refusal = nullptr);

// Whether the card has a stored password (which only the server may read).
bool isSet(const QString& cardId);

}
