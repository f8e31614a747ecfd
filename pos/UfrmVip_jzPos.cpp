#include "pos/UfrmVip_jzPos.h"
#include "pos/CheckoutReceipt.h"
#include "pos/CheckoutTiles.h"
#include "pos/DeskWindows.h"
#include <QScreen>
#include "pos/PosSettings.h"
#include "pos/PosWidgets.h"
#include "pos/UFrmPosLockS.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_jzQPos.h"
#include "core/InDoubt.h"
#include "core/Session.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <functional>
#include <memory>

using pos::widgets::guardedSlot;

using namespace pos::checkout;

namespace {

const QString kCaption = QStringLiteral("Vip结算");
const QString kBox = QStringLiteral("提示框");
const QString kSection = QStringLiteral("FRMVIP_JZPOS");
const QString kWidthKey = QStringLiteral("frmVip_jzPos!@#AdvstGrid1");
const QString kAdd = QStringLiteral("增加");
const QString kEdit = QStringLiteral("修改");
const QString kBrowse = QStringLiteral("浏览");

// Money with its cents, in the session's money format.
QString money(Fixed f) { return f.rounded(2).format(core::session().SysSet.MoneyFmt); }

int intOr(const QString& text, int def)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : def;
}

using Lines = ui::TypedLines<Line>;

// A number of a line with an item, shown in its format; an empty line shows none.
ui::LineColumn<Line> number(GridColumn grid, Fixed (*get)(const Line&), QString (*format)(Fixed))
{
    return {.grid = grid,
            .show = [get, format](const Line& l) { return l.hasItem() ? format(get(l)) : QString(); },
            .number = [get](const Line& l) { return l.hasItem() ? get(l) : Fixed(); }};
}

QString quantityText(Fixed v) { return v.format(core::session().SysSet.NumFmt); }

Lines::Columns lineColumns()
{
    auto text = [](GridColumn g, QString Line::*m) { return ui::textColumn<Line>(g, m); };
    ui::LineColumn<Line> num =
        number({.field = "num", .title = QStringLiteral("数量"), .kind = GridColumn::Integer, .format = "0",
                .width = 64, .keyKind = 22, .guardMinus = true},
               [](const Line& l) { return l.num; }, quantityText);
    num.take = ui::takeNumber<Line>([](Line& l, Fixed v) { l.num = v; });
    return {
        text({.field = "XM_no", .title = QStringLiteral("代码"), .width = 0, .visible = false, .readOnly = true}, &Line::xmNo),
        text({.field = "XM_name", .title = QStringLiteral("项目"), .width = 84, .readOnly = true}, &Line::xmName),
        text({.field = "GG", .title = QStringLiteral("规格"), .width = 0, .visible = false, .readOnly = true}, &Line::gg),
        text({.field = "Unit", .title = QStringLiteral("单位"), .width = 0, .visible = false, .readOnly = true}, &Line::unit),
        number({.field = "dj", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .width = 64, .readOnly = true},
               [](const Line& l) { return l.dj; }, money),
        num,
        number({.field = "alMoney", .title = QStringLiteral("金额"), .kind = GridColumn::Number, .width = 74,
                .readOnly = true},
               [](const Line& l) { return l.amount(); }, money),
        text({.field = "Remark", .title = QStringLiteral("备 注"), .width = 102}, &Line::remark),
    };
}

}

TfrmVip_jzPos::TfrmVip_jzPos(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmVip_jzPos");
    setWindowTitle(kCaption);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    readSettings();
    buildUi();
    // The desk sees every key before the focused widget does.
    qApp->installEventFilter(this);
    EditMode = kBrowse;
}

TfrmVip_jzPos::~TfrmVip_jzPos()
{
    qApp->removeEventFilter(this);
    // The grid outlives the bill's lines: an editor still open commits into its own cells,
    // and nothing of this window answers it.
    AdvstGrid1->disconnect(this);
    AdvstGrid1->dropTypedLines();
}

void TfrmVip_jzPos::readSettings()
{
    const QStringList v = pos::settings::readSection(paths::inBin(core::session().UserPath.SysDataIni), kSection,
                                                     {{"PrintExcel", "0"},
                                                      {"A2", "30"},
                                                      {"A3", "60"},
                                                      {"commName", "COM1"},
                                                      {"baudRate", "2400"}});
    PrintExcel = v[0];
    A2 = v[1];
    A3 = v[2];
    commName = v[3];
    baudRate = v[4];
    const QString drawer =
        ini::PlainIni(paths::inBin(core::session().UserPath.SysDataIni)).read(kSection, "OpenMoneyBox").trimmed();
    openMoneyBox = drawer.isEmpty() ? QStringLiteral("1") : drawer;
}

void TfrmVip_jzPos::buildUi()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(2);

    TopStrip = new pos::widgets::TopStrip(QStringLiteral("Vip结账"), this);
    outer->addWidget(TopStrip);

    // Header: card, member, site, remark, discount and the audited mark.
    auto* head = new QWidget(this);
    head->setObjectName("RzPanel_head");
    head->setAutoFillBackground(true);
    QPalette pal = head->palette();
    pal.setColor(QPalette::Window, Qt::white);
    head->setPalette(pal);
    auto* hl = new QGridLayout(head);
    hl->setContentsMargins(8, 4, 8, 4);
    const auto label = [head](const QString& t) { return new QLabel(t, head); };
    Edt_Card_id = new QLineEdit(head);
    Edt_Card_id->setObjectName("Edt_Card_id");
    Edt_Card_id->setMinimumWidth(140);
    StaticText_cd_name = new QLabel(head);
    StaticText_cd_name->setObjectName("StaticText_cd_name");
    QFont big = StaticText_cd_name->font();
    big.setPointSize(18);
    big.setBold(true);
    StaticText_cd_name->setFont(big);
    StaticText_cd_name->setMinimumWidth(160);
    Edt_shopid = new QLineEdit(head);
    Edt_shopid->setObjectName("Edt_shopid");
    Edt_shopid->setMaximumWidth(90);
    Edt_shopName = new QLineEdit(head);
    Edt_shopName->setObjectName("Edt_shopName");
    Edt_shopName->setReadOnly(true);
    Edt_shopName->setFocusPolicy(Qt::NoFocus);
    Edtremark = new QLineEdit(head);
    Edtremark->setObjectName("Edtremark");
    Edt_zdiscount = new QLineEdit(head);
    Edt_zdiscount->setObjectName("Edt_zdiscount");
    Edt_zdiscount->setMaximumWidth(60);
    ui::installKeyFilter(Edt_zdiscount, 3, false);
    ckb_zk = new QCheckBox(QStringLiteral("打折"), head);
    ckb_zk->setObjectName("ckb_zk");
    Lbl_sh = new QLabel(QStringLiteral("已审"), head);
    Lbl_sh->setObjectName("Lbl_sh");
    QFont mark = Lbl_sh->font();
    mark.setPointSize(22);
    mark.setBold(true);
    Lbl_sh->setFont(mark);
    Lbl_sh->setStyleSheet("color: red;");
    Lbl_sh->setVisible(false);
    hl->addWidget(label(QStringLiteral("会员卡号：")), 0, 0);
    hl->addWidget(Edt_Card_id, 0, 1);
    hl->addWidget(StaticText_cd_name, 0, 2, 2, 1);
    hl->addWidget(label(QStringLiteral("场地：")), 0, 3);
    hl->addWidget(Edt_shopid, 0, 4);
    hl->addWidget(Edt_shopName, 0, 5);
    hl->addWidget(label(QStringLiteral("折扣%：")), 0, 6);
    hl->addWidget(Edt_zdiscount, 0, 7);
    hl->addWidget(ckb_zk, 0, 8);
    hl->addWidget(Lbl_sh, 0, 9, 2, 1);
    hl->addWidget(label(QStringLiteral("摘要：")), 1, 0);
    hl->addWidget(Edtremark, 1, 1);
    hl->addWidget(new QWidget(head), 1, 3, 1, 6);
    hl->setColumnStretch(5, 1);
    outer->addWidget(head);

    // Middle: tiles, lines, held bills; the side panels can be resized.
    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    auto* left = new QWidget(Splitter1);
    left->setObjectName("RzPnl_left");
    auto* ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    PageControl1 = new CheckoutTiles(left);
    ll->addWidget(PageControl1);
    AdvstGrid1 = new pos::widgets::FooterLineGrid(Splitter1);
    AdvstGrid1->setObjectName("AdvstGrid1");
    // The grid shows the bill's own lines; what is typed goes into them.
    m_lines = std::make_unique<Lines>(&m_bill.lines, lineColumns(),
                                      Lines::Keys{.get = [](const Line& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                                                  .set = [](Line& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    m_lines->setLocked([this] { return locked(); });
    AdvstGrid1->setTypedLines(m_lines.get());
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("XM_name");
    AdvstGrid1->setLineTable("Vip_JZDt");
    AdvstGrid1->setWidthKey(kWidthKey);
    TreeView1 = new pos::widgets::HeldBillTree(QStringLiteral("【结算挂单列表】"), Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setProperty("panel", "RzPnl_Right");
    Splitter1->addWidget(left);
    Splitter1->addWidget(AdvstGrid1);
    Splitter1->addWidget(TreeView1);
    Splitter1->setStretchFactor(1, 1);
    outer->addWidget(Splitter1, 1);

    // The bill's number, date, maker and checker.
    auto* status = new QWidget(this);
    status->setObjectName("StatusBar1");
    auto* sl = new QHBoxLayout(status);
    sl->setContentsMargins(8, 0, 8, 0);
    const auto field = [&](const QString& caption, const char* name) {
        sl->addWidget(new QLabel(caption, status));
        auto* l = new QLabel(status);
        l->setObjectName(name);
        l->setMinimumWidth(110);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sl->addWidget(l);
        return l;
    };
    Edt_lsh = field(QStringLiteral("单号："), "Edt_lsh");
    DTPOrderDate = field(QStringLiteral("日期："), "DTPOrderDate");
    Edtman_name = field(QStringLiteral("制单人："), "Edtman_name");
    Edtcheckman_name = field(QStringLiteral("审核人："), "Edtcheckman_name");
    sl->addStretch(1);
    outer->addWidget(status);

    // The key bar: each button does what its key does.
    auto* keys = new QWidget(this);
    keys->setObjectName("RzPanel_keys");
    auto* kl = new QGridLayout(keys);
    kl->setContentsMargins(4, 2, 4, 4);
    kl->setSpacing(3);
    struct KeyButton {
        const char* name;
        QString text;
        std::function<void()> run;
    };
    const QList<KeyButton> buttons = {
        {"Btn_F1", QStringLiteral("F1 切换焦点 (Insert插入当前行 Del删除当前行)  "), [this] { FocusToggle(); }},
        {"Btn_F2", QStringLiteral("F2 结账"), [this] { SettlePay(); }},
        {"Btn_F3", QStringLiteral("F3 挂单"), [this] { HoldBill(); }},
        {"Btn_F4", QStringLiteral("F4 取消挂单"), [this] { CancelHeld(); }},
        {"Btn_F5", QStringLiteral("F5 取消重录"), [this] { if (mayDrop()) NewBill(); }},
        {"Btn_F6", QStringLiteral("F6 退出"), [this] { CloseDesk(); }},
        {"Btn_F7", QStringLiteral("F7 配置查询"), [this] { OpenSettings(); }},
        {"Btn_F8", QStringLiteral("F8 客户挂账"), [this] { SettleOnAccount(); }},
        {"Btn_F9", QStringLiteral("F9 VIP积分统计"), [this] { CardWindow("TfrmVip_JFTJ", QStringLiteral("VIP积分统计")); }},
        {"Btn_F10", QStringLiteral("F10 单据查询"), [this] { PickList(); }},
        {"Btn_F11", QStringLiteral("F11 会员充值"), [this] { CardWindow("TfrmVip_CZ", QStringLiteral("会员充值")); }},
        {"Btn_CtrlL", QStringLiteral("Ctrl+L 锁屏"), [this] { LockScreen(); }},
        {"Btn_CtrlQ", QStringLiteral("Ctrl+Q 取单"), [this] { ResumeFirst(); }},
        {"Btn_CtrlP", QStringLiteral("Ctrl+P 补打"), [this] { Reprint(false); }},
    };
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons[i].text, keys);
        b->setObjectName(buttons[i].name);
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, guardedSlot(buttons[i].run));
        if (i == 0) kl->addWidget(b, 0, 0, 1, 3);
        else kl->addWidget(b, (i + 2) / 8, (i + 2) % 8);
    }
    outer->addWidget(keys);

    // Handlers.
    connect(PageControl1, &CheckoutTiles::tileClicked, this, guardedSlot([this](const Tile& t) { TileClick(t); }));
    connect(TreeView1, &pos::widgets::HeldBillTree::billClicked, this,
            guardedSlot([this](const QString& lsh) { ResumeBill(lsh); }));
    connect(Edt_shopid, &QLineEdit::textChanged, this, guardedSlot([this] { siteChanged(); }));
    connect(ckb_zk, &QCheckBox::clicked, this, guardedSlot([this] {
        if (ckb_zk->isChecked() && Edt_zdiscount->text().trimmed().isEmpty()) Edt_zdiscount->setText("70");
        ApplyTotalDiscount();
    }));
    connect(Edt_zdiscount, &QLineEdit::returnPressed, this, guardedSlot([this] {
        if (ckb_zk->isChecked()) ApplyTotalDiscount();
    }));
    connect(AdvstGrid1, &LineGrid::cellChanged, this, guardedSlot([this](int, const QString& f) {
        if (f.compare("num", Qt::CaseInsensitive) == 0) quantityChanged();
        else if (f.compare("Remark", Qt::CaseInsensitive) == 0) m_dirty = true;
    }));
    connect(AdvstGrid1, &QAbstractItemView::doubleClicked, this, guardedSlot([this](const QModelIndex&) {
        if (locked()) return;
        AdvstGrid1->deleteKey();
        m_dirty = true;
        showTotals();
    }));
}

bool TfrmVip_jzPos::isAdmin() const
{
    return core::session().CurrUser.Emp_Code.trimmed().compare("admin", Qt::CaseInsensitive) == 0;
}

bool TfrmVip_jzPos::audited() const { return Lbl_sh->isVisible() || Lbl_sh->property("on").toBool(); }

bool TfrmVip_jzPos::locked() const { return EditMode == kBrowse || audited() || m_doubted; }

void TfrmVip_jzPos::setAudited(bool on)
{
    Lbl_sh->setProperty("on", on);
    Lbl_sh->setVisible(on);
}

// ---------------------------------------------------------------- showing and closing

void TfrmVip_jzPos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    const auto layoutValue = [](const QString& key, int floor) {
        QString v;
        if (FormLayoutValue("frmVip_jzPos", key, v, 0) && v.toInt() > floor) return v.toInt();
        return floor;
    };
    const int leftW = layoutValue("RzPnl_left", 350);
    const int rightW = layoutValue("RzPnl_Right", 180);
    // Never beyond the screen: a size saved on a larger one would cut the keys strip.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    resize(std::min(layoutValue("frmVip_jzPos_width", 1017), room.width()),
           std::min(layoutValue("frmVip_jzPos_Height", 617), room.height() - 32));
    pos::widgets::centerOnScreen(this);
    Splitter1->setSizes({leftW, std::max(200, width() - leftW - rightW), rightW});
    GridColWidths(AdvstGrid1, 3, kWidthKey);
    const core::Session& s = core::session();
    TopStrip->setOperatorAndDay(pos::widgets::operatorAndDay(s.LoginUser.Emp_Name, db::serverNow().date()));
    pos::desk::governReprint(findChild<QWidget*>("Btn_CtrlP"), "frmVip_jzPos");
    EditMode = kBrowse;
    setBrowse(true);
    NewBill();
}

void TfrmVip_jzPos::saveLayout()
{
    const QList<int> sizes = Splitter1->sizes();
    QString v = QString::number(sizes.value(0));
    FormLayoutValue("frmVip_jzPos", "RzPnl_left", v, 1);
    v = QString::number(sizes.value(2));
    FormLayoutValue("frmVip_jzPos", "RzPnl_Right", v, 1);
    v = QString::number(width());
    FormLayoutValue("frmVip_jzPos", "frmVip_jzPos_width", v, 1);
    v = QString::number(height());
    FormLayoutValue("frmVip_jzPos", "frmVip_jzPos_Height", v, 1);
    GridColWidths(AdvstGrid1, 4, kWidthKey);
}

void TfrmVip_jzPos::reject()
{
    // The close box, Esc and F6 all end here.
    if (!mayDrop()) return;
    saveLayout();
    QDialog::reject();
}

void TfrmVip_jzPos::CloseDesk() { reject(); }

bool TfrmVip_jzPos::mayDrop()
{
    if (m_doubted) return dropDoubted();
    if (audited() || !m_dirty) return true;
    if (std::none_of(m_bill.lines.begin(), m_bill.lines.end(), [](const Line& l) { return l.hasItem(); })) return true;
    return ui::message(QStringLiteral("当前单据的明细尚未保存，确定放弃？"), QStringLiteral("询问框"), ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes;
}

// ---------------------------------------------------------------- keys

bool TfrmVip_jzPos::eventFilter(QObject* o, QEvent* e)
{
    bool handled = true;   // an action ended by a database error took its key
    pos::widgets::guarded([&] { handled = filterEvent(o, e); });
    return handled;
}

bool TfrmVip_jzPos::filterEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Card_id) {
        CardChoose();
        return true;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this || !isVisible()) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const int key = k->key();
    if (m_doubted && doubtKey(key, mods)) return true;
    if (mods == Qt::ControlModifier) {
        switch (key) {
        case Qt::Key_L: LockScreen(); return true;
        case Qt::Key_Q: ResumeFirst(); return true;
        case Qt::Key_P: Reprint(false); return true;
        case Qt::Key_B: Reprint(true); return true;
        default: break;
        }
    }
    if (mods == Qt::AltModifier && key == Qt::Key_U) {
        UnAudit();
        return true;
    }
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F1: FocusToggle(); return true;
        case Qt::Key_F2: SettlePay(); return true;
        case Qt::Key_F3: HoldBill(); return true;
        case Qt::Key_F4: CancelHeld(); return true;
        case Qt::Key_F5: if (mayDrop()) NewBill(); return true;
        case Qt::Key_F6:
        case Qt::Key_Escape: CloseDesk(); return true;
        case Qt::Key_F7: OpenSettings(); return true;
        case Qt::Key_F8: SettleOnAccount(); return true;
        case Qt::Key_F9: CardWindow("TfrmVip_JFTJ", QStringLiteral("VIP积分统计")); return true;
        case Qt::Key_F10: PickList(); return true;
        case Qt::Key_F11: CardWindow("TfrmVip_CZ", QStringLiteral("会员充值")); return true;
        default: break;
        }
    }
    // The grid's own Insert and Delete: nothing in the browse state or on an audited bill.
    if (o == AdvstGrid1 && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
        if (locked()) return true;
        m_dirty = true;
        QTimer::singleShot(0, this, [this] { showTotals(); });
        return false;
    }
    if (o == Edt_zdiscount && k->text() == "-") return true;
    if (o == Edt_Card_id) {
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            CardEnter();
            return true;
        }
        const QString t = k->text();
        if (key == Qt::Key_Backspace || key == Qt::Key_Tab) {
            // fall through to the member check below for Backspace
        } else if (!t.isEmpty() && t.at(0).isPrint()) {
            const QChar c = t.at(0);
            const bool allowed = c == '-' || (c.unicode() < 128 && c.isLetterOrNumber());
            if (!allowed) return true;
        } else {
            return QDialog::eventFilter(o, e);
        }
        if (key != Qt::Key_Tab && !Edt_Card_id->isReadOnly() && m_card.loaded()) {
            // Typing over a shown member forgets it; the card number is edited as typed.
            m_card.cdName.clear();
            m_card.cdNo.clear();
            StaticText_cd_name->clear();
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- states and the bill on screen

void TfrmVip_jzPos::setBrowse(bool browse)
{
    Edt_Card_id->setReadOnly(browse);
    Edtremark->setReadOnly(browse);
    AdvstGrid1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                             QAbstractItemView::SelectedClicked);
    AdvstGrid1->setReadOnly(browse);
}

void TfrmVip_jzPos::clearDocument()
{
    m_loading = true;
    m_bill = Bill{};
    AdvstGrid1->clearLines();
    // An attempt in doubt stays for the next settlement, which asks for it first.
    if (!m_attempt.inDoubt()) m_attempt.renew();
    m_card = pos::settle::Card{};
    AdvstGrid1->setCurrent(0, "XM_name");
    Edt_Card_id->clear();
    StaticText_cd_name->clear();
    Edtremark->clear();
    Edt_shopid->clear();
    Edt_shopName->clear();
    m_loading = false;
    TopStrip->setWelcome(QStringLiteral("欢迎光临 "));
    showTotals();
    showBill();
    LoadHeldBills();
}

void TfrmVip_jzPos::showBill()
{
    Edt_lsh->setText(m_bill.lsh);
    DTPOrderDate->setText(m_bill.orderdate.isValid() ? m_bill.orderdate.toString("yyyy-MM-dd") : QString());
    Edtman_name->setText(m_bill.manName);
    QString checker = m_bill.checkmanName;
    if (m_bill.checkdate.isValid()) checker += " " + m_bill.checkdate.toString("yyyy-MM-dd hh:mm");
    Edtcheckman_name->setText(checker.trimmed());
}

void TfrmVip_jzPos::showCard(const pos::settle::Card& card)
{
    m_card = card;
    Edt_Card_id->setText(card.cardId);
    StaticText_cd_name->setText(card.cdName);
}

void TfrmVip_jzPos::NewBill()
{
    EditMode = kAdd;
    setBrowse(false);
    clearDocument();
    setAudited(false);
    const core::Session& s = core::session();
    const QDate today = db::serverNow().date();
    m_bill.orderdate = today;
    m_bill.man = s.CurrUser.Emp_Code;
    m_bill.manName = s.CurrUser.Emp_Name;
    showBill();
    Edt_Card_id->setFocus();
    Edt_shopid->setReadOnly(false);
    const QString site = operatorSite(s.CurrUser.Emp_Code);
    if (!site.isEmpty()) {
        Edt_shopid->setText(site);
        Edt_shopid->setReadOnly(true);
    }
    m_dirty = false;
}

void TfrmVip_jzPos::siteChanged()
{
    if (m_loading || EditMode != kAdd) return;
    const QString code = Edt_shopid->text().trimmed();
    const QString name = siteName(code);
    Edt_shopName->setText(name);
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + name);
    if (name.isEmpty() || code.compare(m_tileSite, Qt::CaseInsensitive) == 0) return;
    m_tileSite = code;
    PageControl1->setPages(splitTiles(siteTiles(code), pageLimits(A2, A3)));
}

void TfrmVip_jzPos::LoadHeldBills()
{
    TreeView1->setNumbers(heldBills(Edt_shopid->text().trimmed()));
    TreeView1->expandAll();
    if (QTreeWidgetItem* r = TreeView1->root()) TreeView1->scrollToItem(r);
}

void TfrmVip_jzPos::selectHeld(const QString& lsh)
{
    LoadHeldBills();
    if (QTreeWidgetItem* n = TreeView1->node(lsh)) TreeView1->setCurrentItem(n);
}

bool TfrmVip_jzPos::LoadBill(const QString& lsh)
{
    const std::optional<Bill> b = loadBill(lsh.trimmed());
    if (!b) return false;
    m_bill = *b;
    showLines();
    if (!m_attempt.inDoubt()) m_attempt.renew();
    m_loading = true;
    Edt_shopid->setText(b->counterNo);
    m_loading = false;
    siteChanged();                          // the tiles of the bill's site, in the add state
    Edt_shopName->setText(b->counterName);
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + b->counterName);
    pos::settle::Card card;
    card.cardId = b->cardId;
    card.cdNo = b->cdNo;
    card.cdName = b->cdName;
    card.tel = b->tel;
    card.pwdFlag = b->pwdFlag.isEmpty() ? QStringLiteral("0") : b->pwdFlag;
    // The card's texts keep every place: the settlement takes its numbers from them.
    card.balance = b->kyje.format("0.####");
    card.points = b->kyjf.format("0.####");
    showCard(card);
    Edtremark->setText(b->remarks);
    setAudited(b->audited);
    showBill();
    m_dirty = false;
    return true;
}

void TfrmVip_jzPos::ResumeBill(const QString& lsh)
{
    if (lsh.trimmed().isEmpty()) return;
    if (m_doubted) {
        core::doubt::sayLocked();
        return;
    }
    if (!LoadBill(lsh)) {
        ui::message(QStringLiteral("该单据不存在, 不能修改"), kBox, ui::Icon::Info);
        NewBill();
        return;
    }
    if (m_bill.audited) {
        ui::message(QStringLiteral("该单据已经审核, 不能修改"), kBox, ui::Icon::Info);
        NewBill();
        return;
    }
    EditMode = kEdit;
    setBrowse(false);
    Edt_shopid->setReadOnly(true);
    Edt_Card_id->setFocus();
}

void TfrmVip_jzPos::ResumeFirst()
{
    LoadHeldBills();
    QTreeWidgetItem* r = TreeView1->root();
    if (r && r->childCount() > 0) ResumeBill(r->child(0)->text(0).trimmed());
}

// ---------------------------------------------------------------- lines

void TfrmVip_jzPos::showLines()
{
    // Another bill: the removals of the one before are forgotten.
    AdvstGrid1->clearPendingDeletes();
    AdvstGrid1->linesChanged();
    showTotals();
}

Totals TfrmVip_jzPos::currentTotals() const { return totals(m_bill.lines); }

void TfrmVip_jzPos::showTotals()
{
    const Totals t = currentTotals();
    AdvstGrid1->setFooterTexts({{"num", t.qty.format("0")},
                                {"alMoney", money(t.amount)}});
}

void TfrmVip_jzPos::quantityChanged()
{
    // The amount follows from the line; the grid shows it again.
    AdvstGrid1->linesChanged();
    m_dirty = true;
    showTotals();
}

void TfrmVip_jzPos::TileClick(const Tile& tile)
{
    if (locked() || tile.xmNo.isEmpty()) return;
    const int found = findLine(m_bill.lines, tile.xmNo);
    if (found >= 0) {
        if (ui::message(QStringLiteral("改项目已经存在 是否确认要 增加！"), kBox, ui::Icon::Question, ui::Buttons::YesNo) ==
            ui::Answer::No)
            return;
        m_bill.lines[found].num += Fixed(1);
        quantityChanged();
        AdvstGrid1->setCurrent(found, "num");
        return;
    }
    const int row = addTile(m_bill.lines, tile, ckb_zk->isChecked(), discountPercent(Edt_zdiscount->text()));
    m_dirty = true;
    AdvstGrid1->linesChanged();
    showTotals();
    AdvstGrid1->setCurrent(row, "num");
}

void TfrmVip_jzPos::ApplyTotalDiscount()
{
    if (audited() || m_doubted) return;
    applyTotalDiscount(m_bill.lines, PageControl1->pages(), ckb_zk->isChecked(), discountPercent(Edt_zdiscount->text()));
    AdvstGrid1->linesChanged();
    showTotals();
}

void TfrmVip_jzPos::FocusToggle()
{
    QWidget* f = QApplication::focusWidget();
    if (f && (f == AdvstGrid1 || AdvstGrid1->isAncestorOf(f))) {
        Edt_Card_id->setFocus();
        return;
    }
    AdvstGrid1->setFocus();
    AdvstGrid1->setCurrent(0, "XM_name");
}

// ---------------------------------------------------------------- member card

void TfrmVip_jzPos::CardEnter()
{
    const QString no = Edt_Card_id->text().trimmed();
    if (!no.isEmpty() && !m_card.loaded()) {
        const std::optional<pos::settle::Card> c = pos::settle::issuedCard(no);
        if (!c) {
            ui::message(QStringLiteral("卡号 不存在！或已失效！"), QString(), ui::Icon::None);
            return;
        }
        pos::settle::Card card;
        card.cardId = no;
        card.cdNo = c->cdNo;
        card.cdName = c->cdName;
        card.tel = c->tel;
        m_card = card;
        StaticText_cd_name->setText(card.cdName);
    }
    AdvstGrid1->setFocus();
    AdvstGrid1->setCurrent(0, "XM_name");
}

void TfrmVip_jzPos::CardChoose()
{
    if (EditMode == kBrowse || Edt_Card_id->isReadOnly()) return;
    const auto got = core::pick(core::CardPick{}, this);
    if (!got) return;
    // The holder as the card stands now; a card no longer issued shows the name picked.
    pos::settle::Card card;
    card.cardId = got->code;
    card.cdName = got->name;
    if (const auto issued = pos::settle::issuedCard(got->code)) {
        card.cdNo = issued->cdNo;
        card.cdName = issued->cdName;
        card.tel = issued->tel;
    }
    showCard(card);
}

void TfrmVip_jzPos::resetCardFunds()
{
    m_card.pwdFlag = "0";
    m_card.cardPwd.clear();
    m_card.cdState = "0";
    m_card.balance = m_card.points = "0";
    m_card.avgJf = m_card.avgJe = m_card.avgJeJf = m_card.avgJeJe = "0";
}

// ---------------------------------------------------------------- check, save, settle

bool TfrmVip_jzPos::checkBill()
{
    // A quantity still in the cell's editor counts.
    for (QLineEdit* e : AdvstGrid1->viewport()->findChildren<QLineEdit*>()) {
        if (!e->isVisible()) continue;
        QMetaObject::invokeMethod(AdvstGrid1, "commitData", Q_ARG(QWidget*, e));
        QMetaObject::invokeMethod(AdvstGrid1, "closeEditor", Q_ARG(QWidget*, e),
                                  Q_ARG(QAbstractItemDelegate::EndEditHint, QAbstractItemDelegate::NoHint));
    }
    collectBill();
    const std::optional<pos::BillProblem> p = pos::checkout::checkBill(m_bill);
    if (!p) return true;
    if (p->field == "shopid") {
        ui::message(p->message, kBox, ui::Icon::Info);
    } else if (p->field == "card") {
        ui::message(p->message, kBox, ui::Icon::Info);
        Edt_Card_id->setFocus();
    } else {
        ui::message(p->message, QString(), ui::Icon::None);
        AdvstGrid1->setFocus();
        AdvstGrid1->setCurrent(std::max(0, p->row), p->field.isEmpty() ? QStringLiteral("XM_name") : p->field);
    }
    return false;
}

void TfrmVip_jzPos::collectBill()
{
    m_bill.counterNo = Edt_shopid->text().trimmed();
    m_bill.counterName = Edt_shopName->text().trimmed();
    m_bill.cardId = Edt_Card_id->text().trimmed();
    m_bill.cdNo = m_card.cdNo.trimmed();
    m_bill.cdName = m_card.cdName.trimmed();
    m_bill.tel = m_card.tel.trimmed();
    m_bill.remarks = Edtremark->text().trimmed();
    m_bill.removedOrds.clear();
    for (const QVariant& k : AdvstGrid1->pendingDeletes()) m_bill.removedOrds << k.toLongLong();
}

namespace {
bool run(const std::function<pos::Result()>& f, const QString& caption = QStringLiteral("提示框"))
{
    try {
        const pos::Result r = f();
        if (!r.ok() && !r.message.isEmpty()) ui::message(r.message, caption, ui::Icon::Warning);
        return r.ok();
    } catch (const db::DbError& e) {
        ui::message(e.message(), caption, ui::Icon::Error);
        return false;
    }
}
}

bool TfrmVip_jzPos::settle()
{
    // Save (the window's state stays), then audit silently, in one transaction.
    pos::SavedAndAudited both;
    const bool retried = m_doubted;
    if (!run([&] {
            // A bill other than the one tried under a doubted attempt: that one is asked for first.
            if (m_attempt.inDoubt() && !m_doubted &&
                !core::doubt::beforeWritingAnother(m_attempt, [](const QString& key) {
                    return core::doubt::numberIn("Vip_JZMt", key);
                }))
                return goodsdoc::refused(QString());
            try {
                both = saveAndAuditBill(m_bill, m_attempt);
            } catch (const db::DbError& e) {
                if (e.kind() == db::DbError::OutcomeUnknown && m_attempt.inDoubt()) enterDoubt();
                throw;
            }
            return both.saved;
        })) {
        showBill();
        return false;
    }
    if (retried) {
        endDoubt();
        ui::message(m_bill.lsh.trimmed() + QStringLiteral(" 已经保存"), kBox, ui::Icon::Info);
    }
    // The saved lines hold their keys now: a second save updates them.
    showLines();
    showBill();
    const QString lsh = m_bill.lsh;
    if (run([&] { return both.audited; })) {
        // The receipt shows the bill as audited: its day, checker and time.
        if (const std::optional<Bill> b = loadBill(lsh)) {
            m_bill = *b;
            showLines();
        }
        return true;
    }
    // The bill stays saved and held; the desk goes on editing it.
    LoadBill(lsh);
    EditMode = kEdit;
    setBrowse(false);
    Edt_shopid->setReadOnly(true);
    selectHeld(lsh);
    return false;
}

void TfrmVip_jzPos::SettlePay()
{
    if (locked()) return;
    if (!checkBill()) return;
    resetCardFunds();
    if (!m_bill.cardId.isEmpty()) {
        if (const std::optional<pos::settle::Card> c = pos::settle::issuedCard(m_bill.cardId)) {
            m_card.pwdFlag = c->pwdFlag;
            m_card.cardPwd = c->cardPwd;
            m_card.cdState = c->cdState;
            m_card.balance = c->balance;
            m_card.points = c->points;
            m_card.avgJf = c->avgJf;
            m_card.avgJe = c->avgJe;
            m_card.avgJeJf = c->avgJeJf;
            m_card.avgJeJe = c->avgJeJe;
        }
    }
    const Fixed total = currentTotals().amount;
    TFrmVip_JZ_Zfjs dlg(this);
    dlg.DrawerFlag = openMoneyBox;
    dlg.CommName = commName;
    dlg.BaudRate = intOr(baudRate, 2400);
    dlg.setPersons(std::max(1, m_bill.renCi));
    dlg.setAmountDue(total);
    pos::settle::Card given = m_card;
    given.cardId = m_bill.cardId;
    dlg.setCard(given);
    dlg.AvgJf = m_card.avgJf;
    dlg.AvgJe = m_card.avgJe;
    dlg.AvgJeJf = m_card.avgJeJf;
    dlg.AvgJeJe = m_card.avgJeJe;
    dlg.setPointsEditable(m_card.cdState == "0");
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;

    // A card changed in the dialog becomes the bill's card.
    const pos::settle::Card c = dlg.card();
    if (c.cardId.trimmed().compare(m_bill.cardId, Qt::CaseInsensitive) != 0) {
        showCard(c);
        m_bill.cardId = c.cardId.trimmed();
        m_bill.cdNo = c.cdNo.trimmed();
        m_bill.cdName = c.cdName.trimmed();
        m_bill.tel = c.tel.trimmed();
    }
    m_bill.renCi = std::max(1, dlg.persons());
    m_bill.gzNo.clear();
    m_bill.gzName.clear();
    m_bill.gzQljqk = m_bill.gzLjqk = Fixed();
    pos::Tenders t = dlg.tenders();
    t.voucher = Fixed();            // the service desk takes no vouchers
    const pos::settle::Settled done = pos::settle::settled(t, dlg.change(), total, m_card.avgJf);
    m_bill.tenders = done.tenders;
    m_bill.settlement = done.settlement;
    m_bill.xfjf = done.xfjf;
    m_bill.pwdFlag = m_card.pwdFlag.isEmpty() ? QStringLiteral("0") : m_card.pwdFlag;
    m_bill.kyje = pos::settle::amountOf(m_card.balance).value_or(Fixed());
    m_bill.kyjf = pos::settle::amountOf(m_card.points).value_or(Fixed());
    m_printWanted = dlg.PrintMark == "F8";
    m_drawerWanted = dlg.DrawerWanted;
    if (!settle()) return;
    if (m_drawerWanted) pos::settle::openDrawerAfterSale(kSection);
    if (m_printWanted) printTicket(false);
    NewBill();
    // The drawer's or the printer's message may have taken the activation.
    activateWindow();
}

void TfrmVip_jzPos::enterDoubt()
{
    m_doubted = true;
    setBrowse(true);
    Edt_shopid->setReadOnly(true);
    Edt_zdiscount->setReadOnly(true);
    ckb_zk->setEnabled(false);
}

void TfrmVip_jzPos::endDoubt()
{
    if (!m_doubted) return;
    m_doubted = false;
    setBrowse(false);
    Edt_zdiscount->setReadOnly(false);
    ckb_zk->setEnabled(true);
}

bool TfrmVip_jzPos::doubtKey(int key, Qt::KeyboardModifiers mods)
{
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F8: retryDoubted(); return true;
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_Escape: return false;
        default: break;
        }
    }
    const bool action = (key >= Qt::Key_F1 && key <= Qt::Key_F12) || (mods != Qt::NoModifier && mods != Qt::ShiftModifier);
    if (!action) return false;
    core::doubt::sayLocked();
    return true;
}

void TfrmVip_jzPos::retryDoubted()
{
    // The settlement again, the bill and its tenders as they were tried.
    if (!settle()) return;
    if (m_drawerWanted) pos::settle::openDrawerAfterSale(kSection);
    if (m_printWanted) printTicket(false);
    NewBill();
}

bool TfrmVip_jzPos::dropDoubted()
{
    const core::doubt::Leaving l =
        core::doubt::beforeDropping(m_attempt, [](const QString& key) { return core::doubt::numberIn("Vip_JZMt", key); });
    if (l.asked.learned == db::Learned::Done) {
        if (m_drawerWanted) pos::settle::openDrawerAfterSale(kSection);
        // The receipt the customer takes is the saved bill's.
        if (const std::optional<Bill> b = loadBill(l.asked.number); m_printWanted && b && b->audited) {
            m_bill = *b;
            printTicket(false);
        }
    }
    // Dropped with the outcome unknown, the attempt stays for the next settlement, which asks first.
    if (l.asked.learned != db::Learned::Unknown || l.go) endDoubt();
    return l.go;
}

void TfrmVip_jzPos::SettleOnAccount()
{
    if (locked()) return;
    if (!checkBill()) return;
    resetCardFunds();
    const Fixed total = currentTotals().amount;
    TfrmVip_Jz_Gz dlg(this);
    dlg.setPersons(std::max(1, m_bill.renCi));
    dlg.setAmountDue(total);
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;
    const pos::settle::Settled done = pos::settle::onAccount(total);
    m_bill.tenders = done.tenders;
    m_bill.settlement = done.settlement;
    m_bill.xfjf = done.xfjf;
    m_bill.gzQljqk = dlg.debtBefore();
    m_bill.gzLjqk = dlg.debtAfter();
    m_bill.gzNo = dlg.Edt_gzno->text().trimmed();
    m_bill.gzName = dlg.Edt_gzname->text().trimmed();
    m_bill.renCi = std::max(1, dlg.persons());
    m_bill.pwdFlag = "0";
    m_bill.kyje = m_bill.kyjf = Fixed();
    m_printWanted = dlg.PrintMark == "F8";
    m_drawerWanted = false;
    if (!settle()) return;
    if (m_printWanted) printTicket(false);
    NewBill();
}

void TfrmVip_jzPos::HoldBill()
{
    if (locked()) return;
    if (currentTotals().qty.isZero()) {
        ui::message(QStringLiteral("无明细，无法保存！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    if (ui::message(QStringLiteral("确定保存？"), QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
        return;
    if (!checkBill()) return;
    if (!run([this] { return saveBill(m_bill); })) {
        showBill();
        return;
    }
    NewBill();
}

void TfrmVip_jzPos::CancelHeld()
{
    if (audited() || m_bill.lsh.trimmed().isEmpty()) return;
    if (ui::message(QStringLiteral("是否确认删除？"), QStringLiteral("提示"), ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    const QString lsh = m_bill.lsh.trimmed();
    if (!run([&] { return deleteBill(lsh); })) return;
    ui::message(QStringLiteral("该单据 删除成功"), kBox, ui::Icon::Info);
    NewBill();
}

void TfrmVip_jzPos::UnAudit()
{
    if (!isAdmin() && !CheckPower(core::session().CurrUser.Emp_Code, "frmVip_jzPos", "NoCheckNo")) {
        ui::message(QStringLiteral("您不具备\"反审核\"权限!！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return;
    if (ui::message(QStringLiteral("是否确认要反审核该单据"), kBox, ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    if (!run([&] { return unAuditBill(lsh); })) return;
    ui::message(QStringLiteral("该单据审核成功"), kBox, ui::Icon::Info);
    NewBill();
}

// ---------------------------------------------------------------- receipts and other windows

void TfrmVip_jzPos::Reprint(bool preview)
{
    if (preview && PrintExcel.trimmed() == "0") return;
    if (!pos::desk::reprintAllowed("frmVip_jzPos")) return;
    if (!audited()) {
        ui::message(QStringLiteral("已经结算才能补打"), kBox, ui::Icon::Info);
        return;
    }
    printTicket(preview);
}

void TfrmVip_jzPos::printTicket(bool preview)
{
    pos::TicketOptions options;
    options.printExcel = PrintExcel;
    options.look = pos::ticketLook();
    const pos::TicketFacts facts{
        .checkDate = m_bill.checkdate.isValid() ? m_bill.checkdate.toString("yyyy-MM-dd hh:mm") : QString(),
        .printCount = m_bill.isprint};
    const pos::TicketPrinted r =
        pos::checkout::printTicket(m_bill, facts, preview ? QStringLiteral("PreView") : QStringLiteral("PrintOut"), options);
    if (r.printed) m_bill.isprint = r.printCount;
    else if (!r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
}

void TfrmVip_jzPos::PickList()
{
    if (!core::isRegistered("TfrmVip_jzQPos")) return;
    const QString lsh = TfrmVip_jzQPos::pickBill(this).trimmed();
    if (lsh.isEmpty()) return;
    EditMode = kBrowse;
    setBrowse(true);
    clearDocument();
    LoadBill(lsh);
}

void TfrmVip_jzPos::CardWindow(const QString& className, const QString& title)
{
    pos::desk::openWindow(this, className, title);
}

void TfrmVip_jzPos::LockScreen()
{
    TFrmPosLockS dlg(this);
    ui::execDialog(&dlg);
}

void TfrmVip_jzPos::OpenSettings()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(paths::inBin(core::session().UserPath.SysDataIni)));
}

QR_REGISTER_WINDOW(TfrmVip_jzPos, Modal);
