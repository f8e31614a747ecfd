#include "core/Session.h"
#include "core/InDoubt.h"
#include "core/WindowHost.h"
#include "core/UMyUtils.h"
#include "core/powerCK.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/TypedText.h"
#include <QDir>

namespace core {
namespace {

QString defaultSwitchStr()
{
    // "1" except at positions 8, 12 to 15 and 17
    QString s(17, '1');
    for (int pos : {8, 12, 13, 14, 15, 17}) s[pos - 1] = '0';
    return s;
}

Session makeStart()
{
    Session s;
    s.SwitchStr = defaultSwitchStr();
    s.ServerTime = QDateTime(QDate(2011, 11, 11), QTime(0, 0));
    return s;
}

}

Session& session()
{
    static Session s = makeStart();
    return s;
}

void resetSession()
{
    WindowHost* host = session().host;
    session() = makeStart();
    session().host = host;
    doubt::resetHeld();
}

WindowHost* host() { return session().host; }

void applyStartupSettings()
{
    // An empty date box's calendar opens on the server's day.
    ui::setDateBoxToday([] { return session().ServerTime.date(); });
    ui::guardOneLineBoxes();
    ui::watchReadOnlyBoxes();
    Session& s = session();
    s.Switches.DayXmVisible = false;
    s.Switches.LpJfVisible = false;
    s.Switches.CashDeskLabel = QStringLiteral("收银台：");
    s.Switches.CashDeskName = QStringLiteral("收银台");
    s.Switches.CustLabel = QStringLiteral("客  户：");
    s.Switches.CustName = QStringLiteral("客户");
    s.Switches.GgVisible = false;
    s.Switches.BarcodeJumpCol = 9;
    s.AutoCode = true;
    s.UserMode.UseCgUnit = false;
    s.UserMode.CgDiscount = false;
    s.Switches.YkDiscount = true;
    s.Switches.XsDiscount = false;
    // Backups go wherever the operator chooses; no server-side folder is prepared.
    s.UserMode.AutoBackup = 1;
    s.UserMode.BackupDir = QDir::homePath() + "/QiruiBackup";
    s.UserMode.VerDate = "2016-04-04";
    // Money is kept to the cent and shown with its cents; quantities with the places they have.
    s.SysSet.PriceDec = 4;
    s.SysSet.MoneyDec = 2;
    s.SysSet.NumDec = 4;
    GetDisplayFormat(s.SysSet.PriceDec, s.SysSet.PriceFmt, '0', false);
    s.SysSet.MoneyFmt = QStringLiteral("0.00");
    GetDisplayFormat(s.SysSet.NumDec, s.SysSet.NumFmt, '0', false);
    s.SwitchStr[7] = '0';
    s.SwitchStr[8] = '1';
    s.SwitchStr[15] = '1';
    s.SwitchStr[16] = '0';
    s.SysSet.FormTopHeight = 0;
    s.SysSet.FormTitleHeight = 0;
    s.SysSet.InitDay = 30;
    // The boxes and grid cells that guard the minus sign ask the operator's level at each key.
    ui::setMinusRule(&MinusForbidden);
}

void setOperator(const TCurrUser& user)
{
    session().CurrUser = user;
    session().LoginUser = user;
}

}
