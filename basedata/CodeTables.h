#pragma once
#include "basedata/CodeTable.h"

// The members of the two code-table designs.
namespace basedata {

// Flat code tables.
CodeTableDesc remarkDesc();         // 备注说明
CodeTableDesc storeTypeDesc();      // 仓库类型
CodeTableDesc supplierLevelDesc();  // 供应商等级
CodeTableDesc feeDesc();            // 费用维护
CodeTableDesc settlementDesc();     // 结算方式
CodeTableDesc memberLevelDesc();    // 会员等级

// Parametrised code tables: the common column layout (codeno, codename, remark, status,
// parentid) under a caption and table.
CodeTableDesc paramDesc(const QString& caption, const QString& table, bool uniqueName, bool ordered,
                        inuse::Kind kind);

}
