#pragma once
#include "families/goodsdoc/DocForm.h"
#include "warehouse/StoreDoc.h"

// The one-warehouse documents as their windows hold them, and each kind's descriptor of the
// goods-document window: header code fields, line columns, stock strip and preview key, print
// sheet, and the life cycle over the engine. No widgets here.
namespace warehouse {

// The header's own fields travel in the window's code columns: storeno, storename, Dept_no,
// Dept_name, LLno, LLname, and those it shows apart or not at all (hh, mark, sup_no, sup_name,
// sgh), so that an edit keeps them.
goodsdoc::FormDoc formOf(const StoreDoc& d);
StoreDoc storeDocOf(const goodsdoc::FormDoc& f);

goodsdoc::GoodsDocDesc storeDocDescriptor(StoreDocKind kind);

// The department's name, empty when the code names none.
QString deptName(const QString& deptNo);
// The employee's department, empty when no employee in service has the code.
QString deptOf(const QString& empCode);
// The only warehouse in use, empty when there are none or several.
QString soleStore();

}
