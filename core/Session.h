#pragma once
#include <QDateTime>
#include <QString>

// The state of the running program: the logged-in operator, the settings fixed at start-up and
// the host of the windows. One Session exists; every window reads it through core::session().

struct TSysSet {
    int PriceDec = 4;
    int NumDec = 2;
    int MoneyDec = 2;
    QString PriceFmt = "0.####";
    QString NumFmt = "0.##";
    QString MoneyFmt = "0.##";
    int SerialLen = 2;
    bool UnitAutoCode = true;
    int InsertOffset = 0;
    int InitDay = 14;
    QString DpPath = "glabels-3-batch ";
    int FormTopHeight = 28;
    int FormTitleHeight = 25;
};

struct TUserMode {
    int AutoBackup = 0;
    QString BackupDir;
    bool UseCgUnit = false;
    bool CgDiscount = false;
    bool CheckRzDate = false;
    QString VerDate;
};

struct TUserPath {
    QString BinDir = "bin/";
    QString GridsWidthIni = "Gridswidth.ini";
    QString FormLayoutIni = "FormLayout.ini";
    QString SysSetIni = "Sys_set.ini";
    QString SysDataIni = "SysData.ini";
};

struct TUSerServer {
    QString ServerName;
    QString DbName;
    QString DbUser;
    // The password is not kept: nothing shows it.
};

struct TCurrUser {
    QString Emp_Code;
    QString Emp_Name;
    QString Emp_Pwd;    // the stored hash, never the password
    QString RoleCode;
    QString dept_no;
};

// The picture and print settings of this installation, read from Sys_set.ini.
struct TTpSet {
    QString PicIP;
    QString PicWidth;
    QString PicHeight;
    QString PrintNum;
};

// Switches and label texts the main window fixes at start-up and the windows read.
struct TMainSwitches {
    bool DayXmVisible = false;
    bool LpJfVisible = false;
    QString CashDeskLabel;
    QString CashDeskName;
    QString CustLabel;
    QString CustName;
    bool GgVisible = false;
    int BarcodeJumpCol = 9;
    bool YkDiscount = true;
    bool XsDiscount = false;
    QString SdsetFlags;
    QString SdfsFlag = "0";
    QString FhlxLevel = "1";
};

// The document clipboard: "复制" in a goods document keeps its number and line table here,
// "粘贴" in a new document reads those lines and empties it.
struct DocClipboard {
    QString No;
    QString CopyType;
};

namespace core {

class WindowHost;

struct Session {
    TSysSet SysSet;
    TUserMode UserMode;
    TUserPath UserPath;
    TUSerServer ServerInfo;
    bool AutoCode = true;
    QString SwitchStr;
    QDateTime ServerTime;
    TCurrUser CurrUser;
    TCurrUser LoginUser;
    TTpSet TpSet;
    TMainSwitches Switches;
    DocClipboard Clipboard;
    // The main window while it exists; null in tests that open windows on their own.
    WindowHost* host = nullptr;
};

Session& session();

// Back to the values the program starts with; the window host stays.
void resetSession();

// The switches, labels and display formats the program fixes at start-up, before it reads the
// INI files and the server. The tests take their settings from here too.
void applyStartupSettings();

// Sets the operator of the session (and the login operator), as a login does.
void setOperator(const TCurrUser& user);

}
