#pragma once
#include "families/picklist/PickList.h"
#include "platform/ui/GridColumn.h"
#include <QList>

// Where the point-of-sale pick-lists find their bills: audited checkout bills whose lines name
// a service item, and audited retail bills whose lines name goods.
namespace pos::picklists {

const picklist::Source& checkoutBills();
const picklist::Source& retailBills();

// The columns made wide enough for what they hold (a date and time, a goods name, an amount),
// in the program's font: the widths given were meant for a smaller one.
QList<GridColumn> readable(QList<GridColumn> columns);

}
