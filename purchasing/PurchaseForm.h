#pragma once
#include "families/goodsdoc/DocForm.h"
#include "purchasing/PurchaseDoc.h"

// The purchasing documents as their windows hold them, and each kind's descriptor of the
// goods-document window: header code fields, line columns, stock strip and preview key, print
// sheet, and the life cycle over the engine.
namespace purchasing {

// The header's own fields travel in the window's code columns: sup_no, sup_name, storeno,
// storename, Dept_no, Dept_name, sqno, sqname, and the fields it does not show (dueDate as
// "yyyy-MM-dd", fkMoney, sgh, hh), so that an edit keeps them.
goodsdoc::FormDoc formOf(const PurchaseDoc& d);
PurchaseDoc docOf(Kind k, const goodsdoc::FormDoc& f);

goodsdoc::GoodsDocDesc descriptorOf(Kind k);

}
