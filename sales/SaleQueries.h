#pragma once
#include "families/query/QueryForm.h"
#include "sales/SaleDocument.h"

// The queries of the delivery notes and the member returns as members of the criteria-query
// family: the notes' rows of their header table only (mark '0'), the state boxes with the tally
// boxes beside them, the member, the people and methods of the document, and the goods on its
// lines.
namespace sales {

QueryDesc saleQueryDescriptor(SaleKind kind);

// What the four boxes of "状态" select: "已审" alone the audited documents, "未审" alone the held
// ones (the tally boxes are not asked then); otherwise "已记账" alone the tallied and "未记账"
// alone the untallied; both or neither of a pair set no limit.
struct StateBoxes {
    bool audited = false, held = false, tallied = false, untallied = false;
};
SqlFragment tallyCondition(const StateBoxes& b);

// The documents of the kind for the criteria: the notes' own rows, the operator's own only
// without AQueryNo, newest first.
db::Stmt saleQueryStatement(SaleKind kind, const SqlFragment& criteria);

}
