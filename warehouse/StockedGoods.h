#pragma once
#include "core/SqlFragment.h"
#include "families/goodsdoc/Document.h"
#include "families/goodsdoc/GoodsLine.h"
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
// The first line (row from 0) whose goods goodsFor would not find, with the refusal of a save:
// one look-up for all the lines, so that a long document saves as fast as a short one.
std::optional<goodsdoc::Problem> firstRefusedLine(const QList<goodsdoc::GoodsLine>& lines, const QString& storeno,
                                                  const SqlFragment& scope);
// The first line (row from 0) whose goods no longer exists, refused as a save refuses it.
std::optional<goodsdoc::Problem> firstUnknownGoods(const QList<goodsdoc::GoodsLine>& lines);
// The cost of one base unit in the warehouse's latest stock row.
std::optional<Fixed> stockCost(const QString& code, const QString& storeno);
}
