#include "parties/UfrmBaseCounterLevel.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmBaseCounterLevel::descriptor()
{
    codetable::CodeTableDesc d = codetable::levelTable("会员等级", "baseCounterLevel", "等级");
    d.inUse = inuse::Kind::MemberLevel;
    d.inUseMessage = "该等级正在使用中不能为删除";
    // The wholesale price levels of the sales documents.
    d.reservedCodes = {"A", "B", "C"};
    d.reservedMessage = "等级A/B/C 为系统预留等级（对应批发价1/2/3），不能删除！";
    return d;
}

TfrmBaseCounterLevel::TfrmBaseCounterLevel(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseCounterLevel, Mdi);
