/*
 * Fills descriptors that tell the shared code-table family which table and columns to use, how to
 * sort, and when to refuse a code, a name or a deletion. Each function starts from describe() or
 * levelTable() and then sets the fields in which its table differs. An inUse kind and its
 * inUseMessage belong together and are set as a pair.
 */
#include "basedata/CodeTables.h"

namespace basedata {
using namespace codetable;

namespace {
const QString kRemarkLabel = QStringLiteral("备    注：");
}

CodeTableDesc remarkDesc()
{
    CodeTableDesc d = describe("备注说明", "baseRemark", {{"备注编号：", "CodeNo"}, {"备注名称：", "CodeName"}}, "备注");
    // The message below spells out the limit as text, so 15 has to change in both lines.
    d.maxCodeLength = 15;
    d.codeTooLong = "该备注编码长度不能超过15,请输入编码";
    d.codeKeyFilter = true;
    return d;
}

CodeTableDesc storeTypeDesc()
{
    CodeTableDesc d = describe("仓库类型", "basestoreLb",
                             {{"类型编号：", "Lb"}, {"类型名称：", "Lbname"}, {kRemarkLabel, "Remark"}}, "仓库类型");
    d.orderBy = "Lb";
    d.parentColumn = "ParentId";
    d.inUse = inuse::Kind::StoreType;
    d.inUseMessage = "该仓库类型正在使用中不能为删除";
    return d;
}

CodeTableDesc supplierLevelDesc()
{
    // The columns come from levelTable(); only the deletion rule is added here.
    CodeTableDesc d = levelTable("供应商等级", "BaseSupplierLevel", "供应商等级");
    d.inUse = inuse::Kind::SupplierLevel;
    d.inUseMessage = "该供应商等级正在使用中不能为删除";
    return d;
}

CodeTableDesc feeDesc()
{
    CodeTableDesc d = describe("费用维护", "basefy", {{"费用编号：", "FyNo"}, {"费用名称：", "FyName"}}, "");
    d.parentColumn = "Parentid";
    d.inUse = inuse::Kind::FeeItem;
    d.inUseMessage = "该费用正在使用中不能为删除";
    d.ownErrorText = true;
    return d;
}

CodeTableDesc settlementDesc()
{
    CodeTableDesc d = describe("结算方式", "baseJies",
                             {{"结算编号：", "CodeNo"}, {"结算名称：", "CodeName"}, {"开户银行：", "Bank"},
                              {"银行卡号：", "BankCard"}, {kRemarkLabel, "Remark"}},
                             "结算方式");
    d.emptyCode = "结算编码不能为空,请输入编码";
    d.orderBy = "CodeNo";
    d.inUse = inuse::Kind::Settlement;
    d.inUseMessage = "该编码正在被sup_inmoney表使用中不能为删除";
    d.inUseOwnTable = "sup_imoney";
    d.inUseOtherMessage = "该编码正在被%1表使用中不能为删除";
    return d;
}

CodeTableDesc paramDesc(const QString& caption, const QString& table, bool uniqueName, bool ordered,
                        inuse::Kind kind)
{
    // The column names are fixed, so a table passed here needs these three, plus parentid and
    // status, and ord when ordered is set.
    CodeTableDesc d = describe(caption, table,
                             {{"编    号：", "codeno"}, {"名    称：", "codename"}, {kRemarkLabel, "remark"}}, "");
    // An unordered table gets a null string here, replacing whatever describe() had set.
    d.orderBy = ordered ? "ord" : QString();
    d.parentColumn = "parentid";
    d.statusColumn = "status";
    if (uniqueName) d.nameTaken = "名称不能为重复,请输入唯一名称";
    d.inUse = kind;
    d.inUseMessage = "该编码正在使用中不能为删除";
    d.ownErrorText = true;
    return d;
}

}
