#include "parties/UfrmBaseCounterLevel.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmBaseCounterLevel::descriptor()
{
    return {.caption = "会员等级",
            .table = "baseCounterLevel",
            .fields = codetable::levelFields(),
            .orderBy = "lev",
            .parentColumn = "Parentid",
            .what = "等级",
            .codeKeyFilter = true,
            .inUse = inuse::Kind::MemberLevel,
            .inUseMessage = "该等级正在使用中不能为删除",
            // The wholesale price levels of the sales documents.
            .reservedCodes = {"A", "B", "C"},
            .reservedMessage = "等级A/B/C 为系统预留等级（对应批发价1/2/3），不能删除！"};
}

TfrmBaseCounterLevel::TfrmBaseCounterLevel(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCounterLevel, Mdi);
