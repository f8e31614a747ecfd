#pragma once
#include "platform/db/Fixed.h"
#include <QString>
#include <optional>

// The rules of the small cash-desk dialogs: on-account customer, change of quantity, screen lock.
namespace pos::dialogs {

// An active on-account customer (stype 4 or 5) by its code: its name; nullopt when none.
std::optional<QString> onAccountCustomer(const QString& code);

// A quantity as typed: a number with at most two decimals; nullopt when empty or not a number.
std::optional<Fixed> quantityOf(const QString& text);

// The operator's password, exactly as typed, against the stored hash of that operator.
bool operatorPasswordMatches(const QString& empCode, const QString& typed);

}
