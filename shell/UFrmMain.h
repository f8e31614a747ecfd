#pragma once
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTimer>

// The main window: the shared connection's owner, the program-wide switches and the MDI area.
class TFrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    static TFrmMain* instance();

    // Connects and fixes the settings; false when the program must end.
    bool FormCreate();
    void InitSysSet();

    QMdiArea* mdiArea() const { return m_mdi; }

    // Switches and label texts fixed at start-up.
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
    int TickCount = 0;
    QLineEdit* Edt_dbname = nullptr;
    // The document clipboard between goods documents.
    QLineEdit* EdtNo = nullptr;
    QLineEdit* EdtCopy_type = nullptr;

    QTimer* SysTimer() { return &m_sysTimer; }

signals:
    void sysTick();

protected:
    void SysTimerTimer();

private:
    QMdiArea* m_mdi = nullptr;
    QTimer m_sysTimer;
};
