#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include <QSqlRecord>
#include <QString>
#include <optional>

// What the warehouse documents read of a goods for one warehouse.
namespace warehouse {
SqlFragment goodsScope();
// Name, spec, base unit, rate, purchase and sale price: in the operator's scope and stocked there.
std::optional<QSqlRecord> goodsFor(const QString& code, const QString& storeno, const SqlFragment& scope);
// Why goodsFor finds nothing for a line (row from 0): the message of a save that refuses it.
QString lineRefusal(int row, const QString& code, const QString& storeno, const SqlFragment& scope);
// The cost of one base unit in the warehouse's latest stock row.
std::optional<Fixed> stockCost(const QString& code, const QString& storeno);
}
