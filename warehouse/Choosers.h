#pragma once
#include "core/Pickers.h"
#include <optional>

class QWidget;

// The base-data choosers the warehouse's criteria boxes open: the category tree through the
// window registry, the numbers through their provided pickers. Each answers only a confirmed
// pick that has a code.
namespace warehouse::choosers {

// A goods category of the category tree, three levels deep.
std::optional<core::Picked> goodsCategory(QWidget* parent);
// A production number (生管号): code the number, name its item number (hh).
std::optional<core::Picked> productionNumber(QWidget* parent);
// An item number (货号) in use.
std::optional<core::Picked> itemNumber(QWidget* parent);

}
