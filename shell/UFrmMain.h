#pragma once
#include <QLabel>
#include <QLineEdit>
#include "core/WindowHost.h"
#include "shell/MainHotKey.h"
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

class QMdiSubWindow;
class QSplitter;


// The main window: the shared connection's owner, the program-wide switches, the menu tree
// and the MDI area that holds the business windows.
class TFrmMain : public QMainWindow, public core::WindowHost {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget* parent = nullptr);
    ~TFrmMain() override;

    // What the windows ask of the main window.
    QWidget* showMdiForm(const QString& className) override { return ShowMDIForm1(className); }
    bool childFound() const override { return ChildFound == -1; }
    void childClosing(QWidget* child) override { markClosing(child); }
    void refreshBorder() override { SetBorderIcon(); }
    void setRedraw(bool on) override;

    // Connects and fixes the settings; false when the program must end.
    bool FormCreate();
    void InitSysSet();

    QMdiArea* mdiArea() const { return m_mdi; }

    // (Re)builds the menu tree for CurrUser and reads TpSet and FhlxLevel.
    void setModuleFuncs();
    // Opens the window a menu caption names; groupCaption is the caption of its group.
    void OpenModule(const QString& caption, const QString& groupCaption);
    // One instance per class: an open one comes to the front (ChildFound = -1), otherwise a new
    // one is made. nullptr when the class is not built or its creation failed.
    QWidget* ShowMDIForm1(const QString& className);
    // The open child of that class brought to the front, or nullptr; never creates one.
    QWidget* setChildForm(const QString& className) override;
    // Refreshes the location bar and the child buttons for the current children.
    void SetBorderIcon();
    // A child about to close marks itself so that the location bar no longer counts it.
    void markClosing(QWidget* child);
    // Closes every business window at once, without their questions (after a restore their
    // rows may be gone); the lock stays.
    void closeBusinessWindows() override;

    int ChildFound = 0;
    QString LockCaption;
    int TickCount = 0;
    QLineEdit* Edt_dbname = nullptr;
    // The document clipboard between goods documents.
    QLineEdit* EdtNo = nullptr;
    QLineEdit* EdtCopy_type = nullptr;

    QTimer* SysTimer() { return &m_sysTimer; }

    // The rights and the restart of the maintenance keys; empty members take the defaults.
    HotKeyHooks hotKeyHooks;

    // Banner, location bar, menu, divider and status line.
    QWidget* Panel1 = nullptr;
    QLabel* Imgtop_left = nullptr;
    QLabel* ImgTop_Mid = nullptr;
    QLabel* Imgtop_right = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* spbtn_pwd = nullptr;
    QToolButton* Spbtn_help = nullptr;
    QToolButton* Spbtn_SuoPing = nullptr;
    QToolButton* Spbtn_CloseApp = nullptr;
    QLabel* Label3 = nullptr;
    QWidget* Panel8 = nullptr;
    QLabel* Img_bar = nullptr;
    QLabel* Img_bar2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Lbl_FrmName = nullptr;
    QToolButton* SpeedButtonHisForm = nullptr;
    QToolButton* Spbtn_min = nullptr;
    QToolButton* Spbtn_max = nullptr;
    QToolButton* Spbtn_close = nullptr;
    QSplitter* Splitter1 = nullptr;     // the menu panel and the work area
    QWidget* Panel4 = nullptr;
    QWidget* Panel5 = nullptr;
    QLabel* Img_mune = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QTreeWidget* TreeView1 = nullptr;
    QWidget* Panel6 = nullptr;
    QLabel* Img_lef2 = nullptr;
    QToolButton* Image5 = nullptr;
    QWidget* Panel2 = nullptr;
    QLabel* Imgtop_bottom = nullptr;
    QLabel* Label2 = nullptr;
    QMenu* PopHisForm = nullptr;

    // Handlers, public so that hot keys and tests reach them as a click would.
    void SpeedButtonHisFormClick();     // rebuilds PopHisForm and pops it up
    void RebuildHisForm();
    void Spbtn_SuoPingClick();
    void Spbtn_minClick();
    void Spbtn_maxClick();
    void Spbtn_closeClick();
    void Image5Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void spbtn_pwdClick();
    void Spbtn_helpClick();
    void TreeView1DblClick(QTreeWidgetItem* item);
    void LoadSkin();
    void SysTimerTimer();

signals:
    void sysTick();

protected:
    void showEvent(QShowEvent* ev) override;
    bool eventFilter(QObject* obj, QEvent* ev) override;

private:
    void openEntry(const QString& caption, const QString& groupCaption);
    // How a business window answers a key before the main window may use it.
    enum class KeyOffer { Claimed, Taken, Left };
    KeyOffer offerKey(QWidget* focus, const QKeyEvent* key);
    void runBackup(int mode);
    void buildUi();
    QList<QMdiSubWindow*> childrenFrontFirst() const;
    QMdiSubWindow* findChildOf(const QString& className) const;
    void setLocked(bool locked);
    // The menu panel's least width: its widest caption, every level expanded.
    void fitMenuWidth();
    void updateMenuArrow();

    QMdiArea* m_mdi = nullptr;
    QTimer m_sysTimer;
    bool m_skinLoaded = false;
    bool m_offeringKey = false;   // a key is being offered to a business window
    int m_menuWidth = 176;   // the menu's width before Image5 folded it away
};
