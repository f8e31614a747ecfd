// TfrmVip_jzPos: the layout: the header, the tiles, the lines and the held bills side by side,
// the status strip and the key bar.
#include "pos/UfrmVip_jzPos.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "pos/CheckoutTiles.h"
#include "pos/PosWidgets.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

using pos::widgets::guardedSlot;
using namespace pos::checkout;

// Builds the desk from top to bottom (title strip, header, a splitter with tiles, lines and held
// bills, status strip, key bar) and then joins the widgets' signals to the desk's methods. The
// grid works directly on m_bill.lines through m_lines, so code that changes the lines elsewhere
// must tell the grid with linesChanged. The key bar goes through pressKey, the same road the
// keyboard takes in filterEvent. The percentage and the discount tick share m_percent, which
// takePercent sets and ApplyTotalDiscount prices the lines with.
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
    paintWhite(head);
    auto* hl = new QGridLayout(head);
    hl->setContentsMargins(8, 4, 8, 4);
    const auto label = [head](const QString& t) { return new QLabel(t, head); };
    Edt_Card_id = new QLineEdit(head);
    Edt_Card_id->setObjectName("Edt_Card_id");
    Edt_Card_id->setMinimumWidth(140);
    cardBox([this] {
        // Typing over a shown member forgets it; the card number is edited as typed.
        if (!m_card.loaded()) return;
        m_card.cdName.clear();
        m_card.cdNo.clear();
        StaticText_cd_name->clear();
    });
    StaticText_cd_name = new pos::widgets::NameLabel(head);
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
    // The name only follows the site code, filled by siteChanged and LoadBill, so Tab passes over
    // it.
    Edt_shopName->setFocusPolicy(Qt::NoFocus);
    Edtremark = new QLineEdit(head);
    Edtremark->setObjectName("Edtremark");
    Edt_zdiscount = new QLineEdit(head);
    Edt_zdiscount->setObjectName("Edt_zdiscount");
    Edt_zdiscount->setMaximumWidth(60);
    // This keeps a minus from being typed; whether the text is a percentage at all is decided
    // later, in takePercent.
    ui::installKeyFilter(Edt_zdiscount, 4, ui::KeyRules{.editCheck = false, .noMinus = true});
    ui::percentBox(Edt_zdiscount);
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
    // An empty widget fills columns 3 to 8 of the second row, between the member's name and the
    // audited mark, which both span the two rows.
    hl->addWidget(new QWidget(head), 1, 3, 1, 6);
    // Spare width goes to the site's name.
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
    m_lines = std::make_unique<ui::TypedLines<Line>>(&m_bill.lines, lineColumns(&m_bill.lines),
                                      ui::TypedLines<Line>::Keys{.get = [](const Line& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                                                  .set = [](Line& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    // The lock is passed as a function, not as a value, so that it can follow the bill on screen;
    // at this point no bill has been loaded yet.
    m_lines->setLocked([this] { return locked(); });
    // m_lines keeps the ownership and the grid gets a plain pointer. Both rest on m_bill staying
    // the same object: clearScreen and LoadBill assign a new bill into it, which leaves the
    // address of its lines valid.
    AdvstGrid1->setTypedLines(m_lines.get());
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("XM_name");
    // A count typed on a line before its item would be charged for nothing: it opens with the item.
    AdvstGrid1->lockFiguresWithout(
        [this](int line) { return line < 0 || line >= m_bill.lines.size() || m_bill.lines[line].hasItem(); });
    AdvstGrid1->setLineTable("Vip_JZDt");
    // The key starts with the form of this kind of desk, so a desk of another form with a grid of
    // the same name gets a different key.
    AdvstGrid1->setWidthKey(kind().form + "!@#AdvstGrid1");
    TreeView1 = new pos::widgets::HeldBillTree(QStringLiteral("【结算挂单列表】"), Splitter1);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setProperty("panel", "RzPnl_Right");
    // The order of these calls is the order on screen, and it makes the grid index 1, the one the
    // stretch factor below is given to.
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
    // Adds a caption and an empty value label to the strip and returns the value label, which
    // showBill fills.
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
    // The order here decides the places in the bar, and F1 must stay first because the first
    // button gets the wide cell. Ctrl+B, Alt+U and Esc have no button and work from the keyboard
    // alone.
    const QList<StripButton> buttons = {
        {"Btn_F1", QStringLiteral("F1 切换焦点 (Insert插入当前行 Del删除当前行)  "), Qt::Key_F1},
        {"Btn_F2", QStringLiteral("F2 结账"), Qt::Key_F2},
        {"Btn_F3", QStringLiteral("F3 挂单"), Qt::Key_F3},
        {"Btn_F4", QStringLiteral("F4 取消挂单"), Qt::Key_F4},
        {"Btn_F5", QStringLiteral("F5 取消重录"), Qt::Key_F5},
        {"Btn_F6", QStringLiteral("F6 退出"), Qt::Key_F6},
        {"Btn_F7", QStringLiteral("F7 配置查询"), Qt::Key_F7},
        {"Btn_F8", QStringLiteral("F8 客户挂账"), Qt::Key_F8},
        {"Btn_F9", QStringLiteral("F9 VIP积分统计"), Qt::Key_F9},
        {"Btn_F10", QStringLiteral("F10 单据查询"), Qt::Key_F10},
        {"Btn_F11", QStringLiteral("F11 会员充值"), Qt::Key_F11},
        {"Btn_CtrlL", QStringLiteral("Ctrl+L 锁屏"), Qt::Key_L, Qt::ControlModifier},
        {"Btn_CtrlQ", QStringLiteral("Ctrl+Q 取单"), Qt::Key_Q, Qt::ControlModifier},
        {"Btn_CtrlP", QStringLiteral("Ctrl+P 补打"), Qt::Key_P, Qt::ControlModifier},
    };
    for (int i = 0; i < buttons.size(); ++i) {
        auto* b = new QPushButton(buttons[i].label, keys);
        b->setObjectName(buttons[i].name);
        // A click must leave the focus where it was: FocusToggle looks at the focused widget, and
        // a button holding the focus would make F1 go to the grid each time.
        b->setFocusPolicy(Qt::NoFocus);
        // In a dialog, push buttons are auto-default unless told otherwise, and Enter in a field
        // could then press one of them.
        b->setAutoDefault(false);
        // A button runs its key's command as it stands, in doubt or not.
        connect(b, &QPushButton::clicked, this,
                guardedSlot([this, key = buttons[i].key, mods = buttons[i].mods] { pressKey(key, mods); }));
        // F1 takes columns 0 to 2 of the first row, and the shift by 2 places the others after it
        // in rows of eight. Button 1 gives 3, so row 0, column 3; button 6 gives 8, so row 1,
        // column 0; the last, 13, gives 15, so row 1, column 7.
        if (i == 0) kl->addWidget(b, 0, 0, 1, 3);
        else kl->addWidget(b, (i + 2) / 8, (i + 2) % 8);
    }
    outer->addWidget(keys);

    // Handlers.
    connect(PageControl1, &CheckoutTiles::tileClicked, this, guardedSlot([this](const Tile& t) { TileClick(t); }));
    connect(TreeView1, &pos::widgets::HeldBillTree::billClicked, this,
            guardedSlot([this](const QString& lsh) { ResumeBill(lsh); }));
    // textChanged also comes from setText, so a site set by NewBill brings its tiles too;
    // m_loading holds siteChanged back where the code fills the box for other reasons.
    connect(Edt_shopid, &QLineEdit::textChanged, this, guardedSlot([this] { siteChanged(); }));
    // textEdited comes from the user's typing alone, so a site the code puts in the box is not
    // taken for one the cashier chose.
    connect(Edt_shopid, &QLineEdit::textEdited, this, [this](const QString& code) { siteChosen(code); });
    // clicked is not emitted by setChecked, so setting the tick back inside this handler does not
    // start it again.
    connect(ckb_zk, &QCheckBox::clicked, this, guardedSlot([this] {
        if (locked()) {
            // The box shows again how the lines are priced.
            ckb_zk->setChecked(!ckb_zk->isChecked());
            refusedLocked();
            return;
        }
        // Ticking the box with no percentage entered starts from 70, which takePercent then takes
        // as if typed.
        if (ckb_zk->isChecked() && Edt_zdiscount->text().trimmed().isEmpty()) Edt_zdiscount->setText("70");
        // A refusal does not stop here: takePercent has put the last taken percentage back in the
        // box, and the lines are priced with that one.
        takePercent();
        // Refused, the box shows again how the lines are priced.
        if (!ApplyTotalDiscount()) ckb_zk->setChecked(!ckb_zk->isChecked());
    }));
    // Enter the box's own rule let through; the box left takes the percentage for the tiles to come.
    connect(Edt_zdiscount, &QLineEdit::returnPressed, this, guardedSlot([this] {
        // takePercent overwrites m_percent, so the old value is kept for the way back. With 80
        // taken and 95 entered, prices that do not fit leave the lines as they were, and both
        // m_percent and the box return to 80. With the box unticked, the new percentage is kept
        // and no line is repriced.
        const Fixed was = m_percent;
        m_discountTaken = takePercent();
        if (m_discountTaken && ckb_zk->isChecked() && !ApplyTotalDiscount()) {
            m_percent = was;
            Edt_zdiscount->setText(was.format("0.##"));
        }
    }));
    // Enter emits editingFinished as well, with the focus still in the box; the hasFocus test
    // leaves that case to the handler above. The discountPending test skips a text that already
    // equals m_percent.
    connect(Edt_zdiscount, &QLineEdit::editingFinished, this, guardedSlot([this] {
        // Another window taking the focus for a while ends no entry: it goes on when the desk is back.
        if (!Edt_zdiscount->hasFocus() && !Edt_zdiscount->isReadOnly() && isActiveWindow() && discountPending())
            takePercent();
    }));
    // A new count changes the amounts and so the totals, while a remark only marks the bill as
    // changed. Other columns do nothing here.
    connect(AdvstGrid1, &LineGrid::cellChanged, this, guardedSlot([this](int, const QString& f) {
        if (f.compare("num", Qt::CaseInsensitive) == 0) quantityChanged();
        else if (f.compare("Remark", Qt::CaseInsensitive) == 0) m_dirty = true;
    }));
    // deleteKey has already run when the totals are taken, so they need no delay, unlike the
    // Delete key in filterEvent, which the grid handles afterwards.
    connect(AdvstGrid1, &QAbstractItemView::doubleClicked, this, guardedSlot([this](const QModelIndex&) {
        if (refusedLocked()) return;
        AdvstGrid1->deleteKey();
        m_dirty = true;
        showTotals();
    }));
}
