#include "shell/UFrmMain.h"
#include "db/schema/Schema.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "shell/UMyUtils.h"
#include <QDir>
#include <QSettings>

namespace {
TFrmMain* g_main = nullptr;
}

TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    g_main = this;
    setObjectName("FrmMain");
    setWindowTitle(QStringLiteral("启睿超市收银系统"));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName("MDIClient");
    setCentralWidget(m_mdi);
    Edt_dbname = new QLineEdit(this);
    Edt_dbname->setObjectName("Edt_dbname");
    Edt_dbname->hide();
    EdtNo = new QLineEdit(this);
    EdtNo->setObjectName("EdtNo");
    EdtNo->hide();
    EdtCopy_type = new QLineEdit(this);
    EdtCopy_type->setObjectName("EdtCopy_type");
    EdtCopy_type->hide();
    m_sysTimer.setInterval(1000);
    connect(&m_sysTimer, &QTimer::timeout, this, &TFrmMain::SysTimerTimer);
}

TFrmMain::~TFrmMain()
{
    if (g_main == this) g_main = nullptr;
}

TFrmMain* TFrmMain::instance() { return g_main; }

bool TFrmMain::FormCreate()
{
    bool connected = false;
    try {
        connected = ConnectDB();
    } catch (const std::exception& e) {
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    if (!connected) {
        ui::message(QStringLiteral("无法连接服务器,请检查下网络或者配置！"), QStringLiteral("提示"), ui::Icon::Error);
        return false;
    }
    try {
        // Bring an older database up to this program's tables.
        schema::install();
        Edt_dbname->setText(ServerInfo.DbName);
        InitSysSet();
    } catch (const std::exception& e) {
        // A start-up that cannot read the server must not go on with half the settings.
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    return true;
}

void TFrmMain::InitSysSet()
{
    DayXmVisible = false;
    LpJfVisible = false;
    CashDeskLabel = QStringLiteral("收银台：");
    CashDeskName = QStringLiteral("收银台");
    CustLabel = QStringLiteral("客  户：");
    CustName = QStringLiteral("客户");
    GgVisible = false;
    BarcodeJumpCol = 9;
    AutoCode = true;
    UserMode.UseCgUnit = false;
    UserMode.CgDiscount = false;
    YkDiscount = true;
    XsDiscount = false;
    // Backups go wherever the operator chooses; no server-side folder is prepared.
    UserMode.AutoBackup = 1;
    UserMode.BackupDir = QDir::homePath() + "/QiruiBackup";
    UserMode.VerDate = "2016-04-04";
    SysSet.PriceDec = 4;
    SysSet.MoneyDec = 1;
    SysSet.NumDec = 0;
    GetDisplayFormat(SysSet.PriceDec, SysSet.PriceFmt, '0', false);
    GetDisplayFormat(SysSet.MoneyDec, SysSet.MoneyFmt, '0', false);
    GetDisplayFormat(SysSet.NumDec, SysSet.NumFmt, '0', false);
    SwitchStr[7] = '0';
    SwitchStr[8] = '1';
    SwitchStr[15] = '1';
    SwitchStr[16] = '0';
    SysSet.FormTopHeight = 0;
    SysSet.FormTitleHeight = 0;

    SysSet.InitDay = 30;
    {
        QSettings ini(IniFile(UserPath.SysDataIni), QSettings::IniFormat);
        if (ini.childGroups().contains("INPUTPORT")) {
            bool ok = false;
            int d = ini.value("INPUTPORT/InitDay").toString().trimmed().toInt(&ok);
            if (ok && d != 0) SysSet.InitDay = d;
            QString p = ini.value("INPUTPORT/DpPath").toString().trimmed();
            if (!p.isEmpty()) SysSet.DpPath = p;
        } else {
            ini.setValue("INPUTPORT/InitDay", "30");
            ini.setValue("INPUTPORT/DpPath", SysSet.DpPath);
        }
    }

    TickCount = 0;
    SyncServerTime();
    m_sysTimer.start();

    SdfsFlag = "0";
    GetSdset("1", SdsetFlags);
    if (!SdsetFlags.isEmpty()) SdfsFlag = SdsetFlags.left(1);
}

void TFrmMain::SysTimerTimer()
{
    ++TickCount;
    if (TickCount >= 600) {
        TickCount = 0;
        try {
            SyncServerTime();
        } catch (const std::exception&) {
            // keep counting on the local tick until the server answers again
        }
    }
    emit sysTick();
}
