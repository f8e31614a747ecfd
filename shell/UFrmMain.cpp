#include "shell/UFrmMain.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "admin/Backup.h"
#include "shell/MainHotKey.h"
#include "admin/UFrmSysSet_tp.h"
#include "platform/db/NoLink.h"
#include "platform/ui/Msg.h"
#include "core/UMyUtils.h"
#include "platform/db/Paths.h"
#include "shell/FrmMainLogic.h"
#include "shell/ServerSetup.h"
#include <cstdio>
#include "db/schema/MenuTable.h"
#include "admin/UFrmSys_gxPwd.h"
#include "shell/UfrmLock.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormTitle.h"
#include "families/frame/FrameRights.h"
#include "core/powerCK.h"
#include "core/InDoubt.h"
#include "platform/db/Db.h"
#include "platform/db/InstanceLock.h"
#include <QDesktopServices>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScopedValueRollback>
#include <QStyleOptionViewItem>
#include <QUrl>
#include <algorithm>
#include <QDir>


TFrmMain::TFrmMain(QWidget* parent) : QMainWindow(parent)
{
    core::session().host = this;
    setObjectName("FrmMain");
    setWindowTitle(QStringLiteral("启睿超市收银系统"));
    buildUi();
    // Key preview: the maintenance keys work whichever child has the focus.
    ui::filterEvents(ui::EventPlace::Window, this);
    m_sysTimer.setInterval(1000);
    connect(&m_sysTimer, &QTimer::timeout, this, &TFrmMain::SysTimerTimer);
}


TFrmMain::~TFrmMain()
{
    if (core::session().host == this) core::session().host = nullptr;
}

void TFrmMain::setRedraw(bool on) { SetRedraw(m_mdi, on ? 1 : 0); }

void TFrmMain::runBackup(int mode)
{
    // After a restore the open windows may show rows that are gone.
    if (BackupRestoreDB(core::session().ServerInfo.DbName, mode, 0) && mode == 1) closeBusinessWindows();
}

bool TFrmMain::FormCreate()
{
    // One program per program folder: the bills in doubt written beside data.dat are its own.
    QString why;
    if (!db::claimProgramFolder(paths::programDir(), &why)) {
        ui::message(why, QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    // A data.dat that takes the server unchecked is brought up to the checked link, or refused,
    // before any password goes.
    if (const QString weak = shell::bringLinkUp(); !weak.isEmpty()) {
        fprintf(stderr, "%s\n", weak.toUtf8().constData());
        ui::message(weak, QStringLiteral("提示"), ui::Icon::Error);
        return false;
    }
    bool connected = false;
    try {
        connected = ConnectDB();
    } catch (const std::exception& e) {
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    if (!connected) {
        // The box keeps the system's words, but for a refusal of the link, which the cashier must
        // read with its remedy; the terminal gets the cause for whoever sets up the desk.
        const QString link = shell::tellConnectionFailure();
        ui::message(link.isEmpty() ? QStringLiteral("无法连接服务器,请检查下网络或者配置！") : link, QStringLiteral("提示"),
                    ui::Icon::Error);
        return false;
    }
    try {
        // Bring an older database up to this program's tables.
        shell::upgradeSchema();
        Edt_dbname->setText(core::session().ServerInfo.DbName);
        InitSysSet();
    } catch (const std::exception& e) {
        // A start-up that cannot read the server must not go on with half the settings.
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
        return false;
    }
    // Said now, not when a bill's outcome is lost: the desks keep a bill in doubt only there.
    if (!core::doubt::journalWritable()) {
        // A link planted there is said as such: it is to be removed, not allowed.
        const QString refused = core::doubt::journalRefusal();
        ui::message(refused.isEmpty()
                        ? QStringLiteral("文件 %1 无法写入：与数据库的连接在保存单据时断开，收银台就无法记下这张单据，"
                                         "程序关闭后无法查明它是否已经保存。请让管理员允许写入这个文件和它所在的文件夹。")
                              .arg(core::doubt::journalFile())
                        : refused + QStringLiteral("\n与数据库的连接在保存单据时断开，收银台就无法记下这张单据，"
                                                   "程序关闭后无法查明它是否已经保存。"),
                    QStringLiteral("提示"), ui::Icon::Warning);
    } else {
        core::doubt::askOtherTills();
    }
    return true;
}

void TFrmMain::InitSysSet()
{
    core::applyStartupSettings();
    ReadSysDataIni();

    TickCount = 0;
    SyncServerTime();
    m_sysTimer.start();

    core::session().Switches.SdfsFlag = "0";
    GetSdset("1", core::session().Switches.SdsetFlags);
    if (!core::session().Switches.SdsetFlags.isEmpty()) core::session().Switches.SdfsFlag = core::session().Switches.SdsetFlags.left(1);
}

void TFrmMain::SysTimerTimer()
{
    if (TickCount >= 600) {
        TickCount = 0;
        try {
            SyncServerTime();
        } catch (const std::exception&) {
            // keep counting on the local tick until the server answers again
        }
    }
    Label2->setText(shell::statusText(core::session().LoginUser.Emp_Code, core::session().LoginUser.Emp_Name, core::session().ServerTime));
    Label3->setText(Label2->text());
    ++TickCount;
    emit sysTick();
}

void TFrmMain::setModuleFuncs()
{
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, QStringList(QStringLiteral("【超市收银系统】")));
    // Folders and entries have images of their own; a selected node shows the entry's image.
    auto nodeImage = [this](QStyle::StandardPixmap normal) {
        const QIcon n = style()->standardIcon(normal), selected = style()->standardIcon(QStyle::SP_FileIcon);
        QIcon icon;
        for (int size : {16, 24, 32}) {
            icon.addPixmap(n.pixmap(size), QIcon::Normal);
            icon.addPixmap(selected.pixmap(size), QIcon::Selected);
        }
        return icon;
    };
    const QIcon folder = nodeImage(QStyle::SP_DirIcon);
    const QIcon entry = nodeImage(QStyle::SP_FileIcon);
    root->setIcon(0, folder);
    QList<shell::MenuNode> menu;
    std::function<void(QTreeWidgetItem*, const QList<shell::MenuNode>&, int)> add =
        [&](QTreeWidgetItem* parent, const QList<shell::MenuNode>& nodes, int level) {
            for (const shell::MenuNode& n : nodes) {
                auto* item = new QTreeWidgetItem(parent, QStringList(n.caption));
                item->setData(0, Qt::UserRole, n.sn);
                item->setIcon(0, level == 1 ? folder : entry);
                add(item, n.children, level + 1);
            }
        };
    auto showMenu = [&] {
        add(root, menu, 1);
        TreeView1->collapseAll();
        root->setExpanded(true);
        fitMenuWidth();
    };
    try {
        shell::loadMenu(core::session().CurrUser.Emp_Code, &menu);
    } catch (...) {
        // A database error part way: the nodes read so far stay, and the caller is told.
        showMenu();
        throw;
    }
    showMenu();

    LoadTpSet();
    core::session().Switches.FhlxLevel = shell::loadFhlxLevel(core::session().CurrUser.Emp_Code);
}

void TFrmMain::fitMenuWidth()
{
    // Measured as the view draws its items, for every item whether expanded or not, so that
    // opening a group never cuts a caption.
    QStyleOptionViewItem opt;
    opt.initFrom(TreeView1);
    opt.widget = TreeView1;
    opt.font = TreeView1->font();
    opt.fontMetrics = QFontMetrics(opt.font);
    const int icon = TreeView1->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, TreeView1);
    opt.decorationSize = TreeView1->iconSize().isValid() ? TreeView1->iconSize() : QSize(icon, icon);
    opt.decorationPosition = QStyleOptionViewItem::Left;
    opt.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const QAbstractItemModel* model = TreeView1->model();
    const int step = TreeView1->indentation();
    int widest = 0;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex idx = model->index(r, 0, parent);
            const int indent = step * (depth + (TreeView1->rootIsDecorated() ? 1 : 0));
            widest = qMax(widest, indent + TreeView1->itemDelegateForIndex(idx)->sizeHint(opt, idx).width());
            walk(idx, depth + 1);
        }
    };
    walk({}, 0);
    const int scrollBar = TreeView1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, TreeView1);
    const int need = qMax(161, widest + 2 * TreeView1->frameWidth() + scrollBar + 4);
    Panel4->setMinimumWidth(need);
    m_menuWidth = qMax(m_menuWidth, need);
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.value(0) > 0 && sizes.value(0) < need)
        Splitter1->setSizes({need, qMax(0, sizes.value(0) + sizes.value(1) - need)});
}

void TFrmMain::TreeView1DblClick(QTreeWidgetItem* item)
{
    if (!item || !item->parent()) return;
    const QString caption = item->text(0).trimmed();
    QTreeWidgetItem* parent = item->parent();
    const QString group = parent->parent() ? parent->text(0).trimmed() : caption;
    OpenModule(caption, group);
}

namespace {
// A window the menu opens could not read what it needs from the server.
void sayNotOpened(const db::DbError& e) { ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error); }
}

void TFrmMain::OpenModule(const QString& caption, const QString& groupCaption)
{
    // The window's rights, its first rows: whatever it reads without the server is said.
    try {
        openEntry(caption, groupCaption);
    } catch (const db::DbError& e) {
        sayNotOpened(e);
    }
}

void TFrmMain::openEntry(const QString& caption, const QString& groupCaption)
{
    const menu::MenuEntry* e = menu::resolveMenu(caption, groupCaption);
    if (!e) return;
    switch (e->kind) {
    case menu::OpenKind::Nothing:
        return;
    case menu::OpenKind::Backup:
    case menu::OpenKind::Restore:
        runBackup(e->kind == menu::OpenKind::Backup ? 0 : 1);
        return;
    case menu::OpenKind::Mdi:
        // The window works with the rights given for the entry that opened (or raised) it.
        openedFromEntry(ShowMDIForm1(QString::fromUtf8(e->className)), MenuEntrySn(QString::fromUtf8(e->caption), QString::fromUtf8(e->group)));
        return;
    case menu::OpenKind::Modal: {
        QWidget* w = nullptr;
        try {
            w = core::createWindow(QString::fromUtf8(e->className), this);
        } catch (const db::DbError& err) {
            sayNotOpened(err);
            return;
        } catch (const std::exception&) {
            return;
        }
        if (!w) return;
        openedFromEntry(w, MenuEntrySn(QString::fromUtf8(e->caption), QString::fromUtf8(e->group)));
        if (auto* d = qobject_cast<QDialog*>(w)) ui::execDialog(d);
        delete w;
        return;
    }
    }
}

QList<QMdiSubWindow*> TFrmMain::childrenFrontFirst() const
{
    QList<QMdiSubWindow*> list = m_mdi->subWindowList(QMdiArea::StackingOrder);
    std::reverse(list.begin(), list.end());
    return list;
}

namespace {
const char* const kClassProperty = "qrWindowClass";
const char* const kFrameClosing = "qrFrameClosing";

bool isClosing(QMdiSubWindow* sub)
{
    // A closed child waits hidden for its deletion; a child may also mark itself.
    return sub->isHidden() || (sub->widget() && sub->widget()->property("hint").toString() == "close") ||
           sub->property("hint").toString() == "close";
}
}

void TFrmMain::markClosing(QWidget* child)
{
    if (child) child->setProperty("hint", "close");
    SetBorderIcon();
}

QMdiSubWindow* TFrmMain::findChildOf(const QString& className) const
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (isClosing(sub)) continue;
        if (sub->widget() && sub->widget()->property(kClassProperty).toString() == className) return sub;
    }
    return nullptr;
}

QWidget* TFrmMain::setChildForm(const QString& className)
{
    QMdiSubWindow* sub = findChildOf(className);
    if (!sub) {
        ChildFound = 0;
        return nullptr;
    }
    ChildFound = -1;
    if (sub->isMinimized()) sub->showNormal();
    m_mdi->setActiveSubWindow(sub);
    SetBorderIcon();
    return sub->widget();
}

QWidget* TFrmMain::ShowMDIForm1(const QString& className)
{
    m_mdi->setUpdatesEnabled(false);
    ChildFound = 0;
    QWidget* result = nullptr;
    if (QMdiSubWindow* open = findChildOf(className)) {
        ChildFound = -1;
        if (open->isMinimized()) open->showNormal();
        m_mdi->setActiveSubWindow(open);
        result = open->widget();
    } else {
        QWidget* w = nullptr;
        try {
            w = core::createWindow(className, nullptr);
        } catch (const db::DbError& err) {
            // Without the server the window opens nothing, and the lost link is said.
            sayNotOpened(err);
            w = nullptr;
        } catch (const std::exception&) {
            w = nullptr;   // a window that cannot be made opens nothing
        }
        if (w) {
            w->setProperty(kClassProperty, className);
            const QSize want = w->testAttribute(Qt::WA_Resized) ? w->size() : w->sizeHint();
            QMdiSubWindow* sub = m_mdi->addSubWindow(w);
            if (w->windowIcon().cacheKey() == QApplication::windowIcon().cacheKey()) {
                QPixmap blank(16, 16);
                blank.fill(Qt::transparent);
                sub->setWindowIcon(QIcon(blank));
            }
            sub->setAttribute(Qt::WA_DeleteOnClose);
            sub->installEventFilter(this);
            connect(sub, &QMdiSubWindow::windowStateChanged, this, [this] { SetBorderIcon(); });
            connect(sub, &QObject::destroyed, this, [this] {
                ui::later(this, [this] { SetBorderIcon(); });
            });
            w->show();
            sub->show();
            // The size the window asks for is what "还原" gives back; it opens filling the work
            // area, so that windows opened from one another stack instead of overlapping.
            if (want.isValid()) sub->resize(want + sub->size() - w->size());
            if (w->minimumSize() != w->maximumSize()) sub->showMaximized();
            m_mdi->setActiveSubWindow(sub);
            result = w;
        }
    }
    SetBorderIcon();
    return result;
}

bool TFrmMain::eventFilter(QObject* obj, QEvent* ev)
{
    // Key preview: the maintenance keys work wherever the focus is in this window, except where
    // a business window uses the key for itself.
    if (ev->type() == QEvent::KeyPress && obj->isWidgetType() && !m_offeringKey) {
        auto* w = static_cast<QWidget*>(obj);
        auto* k = static_cast<QKeyEvent*>(ev);
        if (w->window() == this && Spbtn_SuoPing->isEnabled() && IsMainHotKey(k)) {
            switch (m_mdi->isAncestorOf(w) ? offerKey(w, k) : KeyOffer::Left) {
            case KeyOffer::Claimed: return false;
            case KeyOffer::Taken: return true;
            case KeyOffer::Left: break;
            }
            if (MainHotKey(k, hotKeyHooks)) {
                TreeView1->setFocus();
                return true;
            }
        }
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(obj);
    if (sub && sub->widget()) {
        // The lock stays until the password is typed: its frame cannot close it.
        if (ev->type() == QEvent::Close && qobject_cast<TfrmLock*>(sub->widget()) && !Spbtn_SuoPing->isEnabled()) {
            ev->ignore();
            return true;
        }
        // The frame asks its window first; that close is the frame's own.
        if (ev->type() == QEvent::Close) sub->setProperty(kFrameClosing, true);
        if (ev->type() == QEvent::Close || ev->type() == QEvent::Hide)
            ui::later(this, [this] { SetBorderIcon(); });
    } else if (ev->type() == QEvent::Close && obj->isWidgetType()) {
        // A window that closes itself (its own close button) must take its frame along, or
        // an empty frame stays behind and the menu opens a second copy.
        auto* inner = static_cast<QWidget*>(obj);
        auto* frame = qobject_cast<QMdiSubWindow*>(inner->parentWidget());
        if (frame && frame->widget() == inner && frame->mdiArea() == m_mdi) {
            if (frame->property(kFrameClosing).toBool()) {
                frame->setProperty(kFrameClosing, false);
            } else {
                // Whether the window agreed to close shows only afterwards: hidden or gone.
                const bool wasShown = !inner->isHidden();
                ui::later(this, [this, frame = QPointer<QMdiSubWindow>(frame),
                                             widget = QPointer<QWidget>(inner), wasShown] {
                    if (!frame || (widget && !(wasShown && widget->isHidden()))) return;
                    frame->close();
                    SetBorderIcon();
                });
            }
        }
    }
    return QMainWindow::eventFilter(obj, ev);
}

TFrmMain::KeyOffer TFrmMain::offerKey(QWidget* focus, const QKeyEvent* key)
{
    const QScopedValueRollback guard(m_offeringKey, true);
    // A widget that wants the key as typed says so when asked, as before a shortcut.
    QKeyEvent claim(QEvent::ShortcutOverride, key->key(), key->modifiers(), key->text());
    claim.ignore();
    QCoreApplication::sendEvent(focus, &claim);
    if (claim.isAccepted()) return KeyOffer::Claimed;
    // Its own key handling (a grid's Alt keys) comes next; without its text the key is typed
    // into no edit box.
    QKeyEvent press(QEvent::KeyPress, key->key(), key->modifiers(), QString(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(focus, &press);
    return press.isAccepted() ? KeyOffer::Taken : KeyOffer::Left;
}

void TFrmMain::SetBorderIcon()
{
    QList<shell::ChildState> states;
    for (QMdiSubWindow* sub : childrenFrontFirst()) {
        shell::ChildState c;
        c.caption = sub->windowTitle();
        c.closing = isClosing(sub);
        c.maximized = sub->isMaximized();
        QWidget* w = sub->widget();
        c.fixedBorder = w && w->minimumSize() == w->maximumSize();
        states.append(c);
    }
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    if (active && isClosing(active)) active = nullptr;
    QString activeCaption = active ? active->windowTitle() : QString();
    if (!active) {
        for (QMdiSubWindow* sub : childrenFrontFirst())
            if (!isClosing(sub)) {
                activeCaption = sub->windowTitle();
                break;
            }
    }
    const shell::BorderState s = shell::borderState(states, activeCaption);
    if (Spbtn_SuoPing->isEnabled()) Lbl_FrmName->setText(s.location);
    Spbtn_min->setVisible(s.buttonsVisible);
    Spbtn_max->setVisible(s.buttonsVisible);
    Spbtn_close->setVisible(s.buttonsVisible);
    m_mdi->setUpdatesEnabled(true);
}

void TFrmMain::closeBusinessWindows()
{
    for (QMdiSubWindow* sub : m_mdi->subWindowList()) {
        if (qobject_cast<TfrmLock*>(sub->widget())) continue;
        // Gone at once for the location bar and the history list; deleted by the event loop.
        sub->hide();
        sub->deleteLater();
    }
    SetBorderIcon();
}

void TFrmMain::Spbtn_minClick()
{
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow()) sub->showMinimized();
    SetBorderIcon();
}

void TFrmMain::Spbtn_maxClick()
{
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow()) {
        if (sub->isMaximized()) sub->showNormal();
        else sub->showMaximized();
    }
    SetBorderIcon();
}

void TFrmMain::Spbtn_closeClick()
{
    if (QMdiSubWindow* sub = m_mdi->activeSubWindow()) sub->close();
    SetBorderIcon();
}

void TFrmMain::RebuildHisForm()
{
    PopHisForm->clear();
    QList<QMdiSubWindow*> open;
    for (QMdiSubWindow* sub : childrenFrontFirst())
        if (!isClosing(sub)) open.append(sub);
    for (QMdiSubWindow* sub : open) {
        const QString caption = sub->windowTitle().trimmed();
        // "&&": a caption shows as written, without an accelerator.
        QAction* a = PopHisForm->addAction(QString(caption).replace('&', "&&"));
        connect(a, &QAction::triggered, this, [this, caption] {
            for (QMdiSubWindow* s : childrenFrontFirst()) {
                if (isClosing(s) || s->windowTitle().trimmed() != caption) continue;
                if (s->isMinimized()) s->showNormal();
                m_mdi->setActiveSubWindow(s);
                break;
            }
            SetBorderIcon();
        });
    }
    if (!open.isEmpty()) {
        QAction* all = PopHisForm->addAction(QStringLiteral("全部关闭"));
        connect(all, &QAction::triggered, this, [this] {
            const QList<QMdiSubWindow*> list = childrenFrontFirst();
            for (int i = list.size() - 1; i >= 0; --i) list[i]->close();
            SetBorderIcon();
        });
    }
}

void TFrmMain::SpeedButtonHisFormClick()
{
    RebuildHisForm();
    PopHisForm->popup(SpeedButtonHisForm->mapToGlobal(QPoint(0, SpeedButtonHisForm->height())));
}

void TFrmMain::setLocked(bool locked)
{
    for (QWidget* w : std::initializer_list<QWidget*>{SpeedButtonHisForm, Spbtn_min, Spbtn_max, Spbtn_close,
                                                      Spbtn_CloseApp, Spbtn_SuoPing, TreeView1})
        w->setEnabled(!locked);
}

void TFrmMain::Spbtn_SuoPingClick()
{
    if (Spbtn_SuoPing->isEnabled()) {
        LockCaption = Lbl_FrmName->text();
        QWidget* w = ShowMDIForm1("TfrmLock");
        if (auto* lock = qobject_cast<TfrmLock*>(w)) {
            connect(lock, &TfrmLock::unlocked, this, &TFrmMain::Spbtn_SuoPingClick, Qt::UniqueConnection);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(lock->parentWidget())) {
                sub->setWindowFlags(Qt::FramelessWindowHint);
                sub->showMaximized();
            }
            setLocked(true);
        }
    } else {
        setLocked(false);
        Lbl_FrmName->setText(LockCaption);
    }
}

void TFrmMain::Image5Click()
{
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (sizes.value(0) > 0) {
        m_menuWidth = sizes.value(0);
        Splitter1->setSizes({0, total});
    } else {
        const int w = qMax(m_menuWidth, Panel4->minimumWidth());
        Splitter1->setSizes({w, qMax(0, total - w)});
    }
    updateMenuArrow();
}

void TFrmMain::updateMenuArrow()
{
    Image5->setArrowType(Splitter1->sizes().value(0) == 0 ? Qt::RightArrow : Qt::LeftArrow);
}

void TFrmMain::SpeedButton1Click()
{
    TreeView1->collapseAll();
    try {
        setModuleFuncs();
    } catch (const std::exception& e) {
        ui::message(QString::fromStdString(e.what()), QStringLiteral("错误"), ui::Icon::Error);
    }
    if (TreeView1->topLevelItemCount() > 0) TreeView1->topLevelItem(0)->setExpanded(true);
}

void TFrmMain::SpeedButton2Click()
{
    bool ok = false;
    try {
        ok = ConnectDB();
    } catch (const std::exception&) {
        ok = false;
    }
    if (ok) {
        ui::message(QStringLiteral("连接成功！"), QStringLiteral("提示框"), ui::Icon::Info);
        return;
    }
    const QString link = shell::tellConnectionFailure();
    ui::message(link.isEmpty() ? QStringLiteral("服务器断开,无法连接！") : link, QStringLiteral("提示"), ui::Icon::Error);
}

void TFrmMain::spbtn_pwdClick()
{
    TFrmSys_gxPwd dlg(this);
    ui::execDialog(&dlg);
}

void TFrmMain::Spbtn_helpClick()
{
    // The help file lies in the program folder; a missing one opens nothing.
    const QString help = paths::inProgram("help.pdf");
    if (QFile::exists(help)) QDesktopServices::openUrl(QUrl::fromLocalFile(help));
}

void TFrmMain::showEvent(QShowEvent* ev)
{
    QMainWindow::showEvent(ev);
    if (!m_skinLoaded) {
        m_skinLoaded = true;
        LoadSkin();
    }
}
