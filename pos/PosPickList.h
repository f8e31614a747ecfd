#pragma once
#include "families/picklist/PickList.h"

// Where the point-of-sale pick-lists find their bills: audited checkout bills whose lines name
// a service item, and audited retail bills whose lines name goods.
namespace pos::picklists {

const picklist::Source& checkoutBills();
const picklist::Source& retailBills();

}
