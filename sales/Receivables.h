#pragma once
#include "platform/db/Fixed.h"
#include <QDate>
#include <QString>
#include <optional>

// The receivables ledger cust_imoney: what a customer owes.
namespace sales {

// The balance of a customer: sale + fees − allowance − received over the customer's audited rows
// that are neither advance payments (stype "1") nor deposits ("2"); with upTo, only the rows
// dated on or before that day.
Fixed customerBalance(const QString& custNo, const std::optional<QDate>& upTo = std::nullopt);

}
