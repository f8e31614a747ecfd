#pragma once
#include "families/codetable/CodeTable.h"

// The members of the two code-table designs.
namespace basedata {

// Flat code tables.
codetable::CodeTableDesc remarkDesc();         // 备注说明
codetable::CodeTableDesc storeTypeDesc();      // 仓库类型
codetable::CodeTableDesc supplierLevelDesc();  // 供应商等级
codetable::CodeTableDesc feeDesc();            // 费用维护
codetable::CodeTableDesc settlementDesc();     // 结算方式

// Parametrised code tables: the common column layout (codeno, codename, remark, status,
// parentid) under a caption and table.
codetable::CodeTableDesc paramDesc(const QString& caption, const QString& table, bool uniqueName,
                                   bool ordered, inuse::Kind kind);

}
