#include "basedata/UfrmBaseJies.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmBaseJies::descriptor()
{
    return {.caption = "结算方式",
            .table = "baseJies",
            .fields = {{.label = "结算编号：", .column = "CodeNo"},
                       {.label = "结算名称：", .column = "CodeName"},
                       {.label = "开户银行：", .column = "Bank"},
                       {.label = "银行卡号：", .column = "BankCard"},
                       {.label = "备    注：", .column = "Remark"},
                       {.label = "现    金：", .column = "IsCash", .check = "收进钱箱，计入现金结余"}},
            .orderBy = "CodeNo",
            .what = "结算方式",
            .emptyCode = "结算编码不能为空,请输入编码",
            .inUse = inuse::Kind::Settlement,
            .inUseMessage = "该编码正在被sup_inmoney表使用中不能为删除",
            .inUseOtherMessage = "该编码正在被%1表使用中不能为删除",
            .inUseOwnTable = "sup_imoney"};
}

TfrmBaseJies::TfrmBaseJies(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseJies, Mdi);
