#include "basedata/CodeTables.h"

namespace basedata {
namespace {
const QString kRemarkLabel = QStringLiteral("备    注：");

// A member and its save messages, which name what the table keeps ("备注编码不能为空,...").
CodeTableDesc member(const QString& caption, const QString& table, QList<FieldDesc> fields, const QString& what)
{
    CodeTableDesc d;
    d.caption = caption;
    d.table = table;
    d.fields = std::move(fields);
    d.emptyCode = what + "编码不能为空,请输入编码";
    d.emptyName = what + "名称不能为空,请输入名称";
    d.codeTaken = what + "编码不能为重复,请输入唯一编码";
    return d;
}

// Supplier and member levels: code, name and remark, filtered code keys.
CodeTableDesc levels(const QString& caption, const QString& table, const QString& what)
{
    CodeTableDesc d = member(caption, table, {{"等级编号：", "lev"}, {"等级名称：", "levName"}, {kRemarkLabel, "Remark"}}, what);
    d.orderBy = "lev";
    d.parentColumn = "Parentid";
    d.codeKeyFilter = true;
    return d;
}
}

CodeTableDesc remarkDesc()
{
    CodeTableDesc d = member("备注说明", "baseRemark", {{"备注编号：", "CodeNo"}, {"备注名称：", "CodeName"}}, "备注");
    d.maxCodeLength = 15;
    d.codeTooLong = "该备注编码长度不能超过15,请输入编码";
    d.codeKeyFilter = true;
    return d;
}

CodeTableDesc storeTypeDesc()
{
    CodeTableDesc d = member("仓库类型", "basestoreLb",
                             {{"类型编号：", "Lb"}, {"类型名称：", "Lbname"}, {kRemarkLabel, "Remark"}}, "仓库类型");
    d.orderBy = "Lb";
    d.parentColumn = "ParentId";
    d.inUse = inuse::Kind::StoreType;
    d.inUseMessage = "该仓库类型正在使用中不能为删除";
    return d;
}

CodeTableDesc supplierLevelDesc()
{
    CodeTableDesc d = levels("供应商等级", "BaseSupplierLevel", "供应商等级");
    d.inUse = inuse::Kind::SupplierLevel;
    d.inUseMessage = "该供应商等级正在使用中不能为删除";
    return d;
}

CodeTableDesc feeDesc()
{
    CodeTableDesc d = member("费用维护", "basefy", {{"费用编号：", "FyNo"}, {"费用名称：", "FyName"}}, "");
    d.parentColumn = "Parentid";
    d.inUse = inuse::Kind::FeeItem;
    d.inUseMessage = "该费用正在使用中不能为删除";
    d.ownErrorText = true;
    return d;
}

CodeTableDesc settlementDesc()
{
    CodeTableDesc d = member("结算方式", "baseJies",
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

CodeTableDesc memberLevelDesc()
{
    CodeTableDesc d = levels("会员等级", "baseCounterLevel", "等级");
    d.inUse = inuse::Kind::MemberLevel;
    d.inUseMessage = "该等级正在使用中不能为删除";
    // The wholesale price levels of the sales documents.
    d.reservedCodes = {"A", "B", "C"};
    d.reservedMessage = "等级A/B/C 为系统预留等级（对应批发价1/2/3），不能删除！";
    return d;
}

CodeTableDesc paramDesc(const QString& caption, const QString& table, bool uniqueName, bool ordered,
                        inuse::Kind kind)
{
    CodeTableDesc d = member(caption, table,
                             {{"编    号：", "codeno"}, {"名    称：", "codename"}, {kRemarkLabel, "remark"}}, "");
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
