#pragma once
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>

// Program-wide state fixed at start-up and read by every window.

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

extern TSysSet SysSet;
extern TUserMode UserMode;
extern TUserPath UserPath;
extern TUSerServer ServerInfo;
extern bool AutoCode;
extern QString SwitchStr;
extern QDateTime ServerTime;
extern TCurrUser CurrUser;
extern TCurrUser LoginUser;

// Back to the values the program starts with (before the main window fixes them).
void ResetUnitStart();

bool IsAdmin(const QString& empCode);

// Opens the shared connection from data.dat; messages for a missing or damaged file.
bool OpenConnection(const QString& section);
// OpenConnection("Data"), then ServerInfo and the test query. Throws on a failing test query.
bool ConnectDB();

// The server clock: read once, then advanced by one second a tick.
class ServerClock : public QObject {
    Q_OBJECT
public:
    static ServerClock& instance();
    QTimer* timer() { return &m_timer; }
    void sync();        // SyncServerTime
    void tick();        // ServerClockTimer
private:
    ServerClock();
    QTimer m_timer;
};
void SyncServerTime();

bool GetDisplayFormat(int decimals, QString& fmt, QChar digitChar, bool thousands);
void GetSdset(const QString& sysCode, QString& out);

// Full path of an INI file of bin/ (created on demand).
QString IniFile(const QString& name);

// [INPUTPORT] of bin/SysData.ini: InitDay (kept unless a number other than 0) and DpPath (kept
// when blank) into SysSet. Without the section, the values in force are written to it.
void ReadSysDataIni();
