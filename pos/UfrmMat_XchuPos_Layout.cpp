// TfrmMat_XchuPos: the layout: the header, the lines with the held bills beside them, the stock
// strip, the entry strip and the keys strip.
#include "pos/UfrmMat_XchuPos.h"
#include "platform/ui/DateBoxes.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "pos/PosWidgets.h"
#include "pos/StockStrip.h"
#include <QAbstractItemView>
#include <QDateEdit>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include "platform/ui/GridKeys.h"
#include "platform/ui/ScanRule.h"
#include "pos/RetailEntry.h"
#include "platform/ui/TypedText.h"
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

using pos::widgets::guardedSlot;
using pos::widgets::FooterLineGrid;
using pos::widgets::HeldBillTree;
using Line = pos::BillLine;
using Lines = ui::TypedLines<Line>;

// Stacks the strips top to bottom in one vertical layout. The splitter row alone is added with a
// stretch, so height gained by the window goes to the lines grid and the held bills. The order
// matters: buildHeader() runs before AdvstGrid1, TreeView1 and Sg2 are created, so nothing in it
// may touch them while it builds.
void TfrmMat_XchuPos::buildUi()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    TopStrip = new pos::widgets::TopStrip(kind().caption, this);
    v->addWidget(TopStrip);
    // 查找 of the goods documents' tool bar, which the desk keeps hidden: the retail query, an
    // open one brought to the front, maximised.
    auto* find = new QToolButton(this);
    find->setObjectName("SpeedButtonFind");
    find->setText(QStringLiteral("查找"));
    find->hide();
    connect(find, &QToolButton::clicked, this, [] {
        core::WindowHost* h = core::host();
        if (!h) return;
        // Redraw is off while the query form opens and is maximised, and both outcomes of
        // showMdiForm reach the setRedraw(true) below. An early return added between the two would
        // leave the host window frozen.
        h->setRedraw(false);
        if (QWidget* w = h->showMdiForm(QStringLiteral("TfrmMat_xchuPosQry"))) {
            // A form shown in an MDI area sits inside a QMdiSubWindow, and it is that frame that
            // has to be maximised. A form with any other parent, or none, is maximised itself.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
            else w->showMaximized();
        }
        h->refreshBorder();
        h->setRedraw(true);
    });
    v->addWidget(buildHeader());

    AdvstGrid1 = new FooterLineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    // The adapter holds a pointer to m_bill.lines, so a cell edit lands in the bill itself and
    // m_bill has to outlive m_lines. codeRefusal() returns an empty text for a code that may stay
    // and a reason for one that may not. The key of a line is its ord, and an ord of 0 gives an
    // invalid QVariant, meaning a line without a key yet, while 17 gives 17.
    m_lines = std::make_unique<Lines>(&m_bill.lines, lineColumns(UseCgUnit, &m_bill.lines,
                                                  [this](const QString& t) { return codeRefusal(t); }),
                                      Lines::Keys{.get = [](const Line& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                                                  .set = [](Line& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    // The lock is a function rather than a stored flag, so it answers from the state of the bill
    // when asked and needs no update when that state changes.
    m_lines->setLocked([this] { return !editable(); });
    // The grid gets a plain pointer; ownership stays with m_lines, which must not be reset while
    // the grid still uses it.
    AdvstGrid1->setTypedLines(m_lines.get());
    AdvstGrid1->setFooterVisible(true);
    // The form adds the empty line itself: after goods typed on the last line, after a scan that
    // makes a new line, and on a click on a filled last line.
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("matno");
    // A barcode typed into a remark is a scan meant for the barcode field.
    ui::scanIntoBarcode(AdvstGrid1, "remark", [](const QString& t) { return pos::entry::unitBarcode(t).has_value(); });
    AdvstGrid1->setWidthKey(kind().form + "!@#AdvstGrid1");
    // The slot runs after the value is in the line. For matno it looks up the goods and may clear
    // the line again; for other fields it marks the bill changed and recalculates the totals.
    connect(AdvstGrid1, &LineGrid::cellChanged, this,
            guardedSlot([this](int row, const QString& f) { AdvstGrid1SetEditText(row, f); }));
    // A Qt view gets a new selection model whenever its model is set, so this connection has to
    // stay after any call that sets one. The slot ends in Sg2->showLine(), so the current cell
    // must not move before Sg2 is created further down.
    connect(AdvstGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guardedSlot([this](const QModelIndex& cur, const QModelIndex&) {
                if (cur.isValid()) AdvstGrid1ClickCell(cur.row());
            }));
    // With no lines lastRow() is -1, which no clicked row equals, so the list is not indexed when
    // it is empty.
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, guardedSlot([this](const QModelIndex& i) {
        // A click on the last line once it holds goods opens the next one.
        if (editable() && i.row() == lastRow() && m_bill.lines[i.row()].hasGoods()) appendRow();
    }));
    // AddGoodsLines() checks for itself that the bill may be edited and starts from the grid's
    // current line, not from the index passed here. The remark branch writes straight into the
    // bill, so it needs its own editable() test and a linesChanged() to show the result.
    connect(AdvstGrid1, &QAbstractItemView::doubleClicked, this, guardedSlot([this](const QModelIndex& i) {
        if (AdvstGrid1->fieldOf(i.column()) == QLatin1String("matno")) AddGoodsLines();
        else if (AdvstGrid1->fieldOf(i.column()) == QLatin1String("remark") && editable()) {
            if (const auto got = core::pick(core::RemarkPick{}, this)) {
                m_bill.lines[i.row()].remark = got->code;
                linesChanged();
            }
        }
    }));

    TreeView1 = new HeldBillTree(QStringLiteral("【零售挂单列表】"), this);
    connect(TreeView1, &HeldBillTree::billClicked, this, guardedSlot([this](const QString& n) {
        // Taking a held bill would replace the one whose outcome is still in doubt, so the click
        // is refused then, as a scan is in filterEvent().
        if (!refusedInDoubt()) TakeHeld(n);
    }));
    RzPnl_Right = new QWidget(this);
    RzPnl_Right->setObjectName("RzPnl_Right");
    auto* rv = new QVBoxLayout(RzPnl_Right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addWidget(TreeView1);
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("Splitter1");
    split->addWidget(AdvstGrid1);
    split->addWidget(RzPnl_Right);
    split->setStretchFactor(0, 1);
    // The starting widths are shared in the ratio 958 to 180, about 84% to the grid. The held
    // bills keep stretch 0, so width gained later goes to the grid.
    split->setSizes({958, 180});
    v->addWidget(split, 1);

    Sg2 = new pos::widgets::StockStrip(this);
    v->addWidget(Sg2);
    v->addWidget(buildEntryStrip());
    v->addWidget(buildKeyStrip());
}

// Creates the fields, places them in two rows, then connects the ones that can be edited.
// textChanged and dateChanged also fire when code sets a value, so each handler tests m_filling
// first; otherwise filling the header from a bill would write back into that bill.
QWidget* TfrmMat_XchuPos::buildHeader()
{
    auto* p = new QFrame(this);
    p->setObjectName("Panel1");
    p->setFixedHeight(65);
    paintWhite(p);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    auto edit = [&](const char* name, bool readOnly, int width) {
        auto* e = new QLineEdit(p);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        // A width of 0 sets no maximum. Edtremark uses it, to fill column 8, the one that
        // stretches.
        if (width) e->setMaximumWidth(width);
        return e;
    };
    auto label = [&](const QString& t) { return new QLabel(t, p); };
    Edt_lsh = edit("Edt_lsh", true, 130);
    DTPOrderDate = new ui::DateBox(p, ui::Blank::Allowed);
    DTPOrderDate->setObjectName("DTPOrderDate");
    Lbl_cust = label(core::session().Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：")
                                                                     : core::session().Switches.CashDeskLabel);
    Lbl_cust->setObjectName("Lbl_cust");
    // Starts read-only, and SetEditState() does not open it. endDoubt() shows the rule: it can be
    // typed in for a new bill when m_sitesEditable is set.
    Edt_Custno = edit("Edt_Custno", true, 80);
    Edt_Custname = edit("Edt_Custname", true, 160);
    Edtman = edit("Edtman", true, 70);
    Edtman_name = edit("Edtman_name", true, 90);
    Edtmandate = edit("Edtmandate", true, 90);
    Edt_storeno = edit("Edt_storeno", true, 60);
    Edt_storename = edit("Edt_storename", true, 130);
    Edtremark = edit("Edtremark", false, 0);
    // CalcTotals() writes the total quantity of the bill here, in the same format as the num
    // footer of the grid.
    StaticText8 = new QLabel("0", p);
    StaticText8->setObjectName("StaticText8");
    QFont big = StaticText8->font();
    big.setPointSize(22);
    big.setBold(true);
    StaticText8->setFont(big);
    StaticText8->setStyleSheet("color: blue;");
    StaticText8->setMinimumWidth(90);
    StaticText8->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StaticText9 = new QLabel(QStringLiteral("已审"), p);
    StaticText9->setObjectName("StaticText9");
    QFont mark = big;
    mark.setPointSize(16);
    StaticText9->setFont(mark);
    StaticText9->setStyleSheet("color: red;");
    StaticText9->hide();

    g->addWidget(label("单号："), 0, 0);
    g->addWidget(Edt_lsh, 0, 1);
    g->addWidget(label("销售日期："), 0, 2);
    g->addWidget(DTPOrderDate, 0, 3);
    g->addWidget(Lbl_cust, 0, 4);
    g->addWidget(Edt_Custno, 0, 5);
    g->addWidget(Edt_Custname, 0, 6);
    g->addWidget(label("备注："), 0, 7);
    g->addWidget(Edtremark, 0, 8);
    g->addWidget(label("制单人："), 1, 0);
    auto* man = new QHBoxLayout;
    man->addWidget(Edtman);
    man->addWidget(Edtman_name);
    g->addLayout(man, 1, 1);
    g->addWidget(label("制单日期："), 1, 2);
    g->addWidget(Edtmandate, 1, 3);
    g->addWidget(label("仓库："), 1, 4);
    g->addWidget(Edt_storeno, 1, 5);
    g->addWidget(Edt_storename, 1, 6);
    g->addWidget(StaticText9, 1, 7);
    g->addWidget(StaticText8, 0, 9, 2, 1);
    g->setColumnStretch(8, 1);

    // Runs on each keystroke, so siteChosen() and setSite() also receive codes that are only
    // partly typed. The chooser in filterEvent() merely sets the text and relies on this handler
    // for the rest.
    connect(Edt_Custno, &QLineEdit::textChanged, this, guardedSlot([this](const QString& code) {
        if (m_filling || EditMode != kAdd) return;
        siteChosen(code);
        setSite(code);
    }));
    // What the cashier edits in the header goes into the bill as it is typed.
    connect(Edtremark, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) m_bill.remarks = t.trimmed();
    });
    connect(DTPOrderDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (m_filling) return;
        // A QDateEdit always holds some date, so the box's minimum date stands for blank and goes
        // into the bill as a null QDate.
        m_bill.orderdate = d == DTPOrderDate->minimumDate() ? QDate() : d;
        markChanged();
    });
    Edt_Custno->installEventFilter(this);
    return p;
}

// The discount box acts through its own signals, while Enter in the barcode and card boxes is
// caught by filterEvent(), which calls EdtBarcodeEnter() or CardEnter().
QWidget* TfrmMat_XchuPos::buildEntryStrip()
{
    auto* p = new QFrame(this);
    p->setObjectName("PnlEntry");
    auto* h = new QHBoxLayout(p);
    h->setContentsMargins(6, 2, 6, 2);
    QFont f = font();
    f.setPointSize(f.pointSize() + 3);
    auto edit = [&](const char* name, int width) {
        auto* e = new QLineEdit(p);
        e->setObjectName(name);
        e->setFont(f);
        e->setFixedWidth(width);
        return e;
    };
    auto label = [&](const QString& t) {
        auto* l = new QLabel(t, p);
        l->setFont(f);
        return l;
    };
    EdtBarcode = edit("EdtBarcode", 220);
    Edt_Card_id = edit("Edt_Card_id", 160);
    Edt_zdiscount = edit("Edt_zdiscount", 60);
    // A percentage from 0 to 100 with two decimals at most (a card's discount may have them).
    ui::installKeyFilter(Edt_zdiscount, 4, ui::KeyRules{.editCheck = false, .noMinus = true});
    ui::percentBox(Edt_zdiscount);
    // Enter the box's rule let through: the discount goes to every line.
    connect(Edt_zdiscount, &QLineEdit::returnPressed, this, [this] {
        pos::widgets::guarded([this] {
            // With true the discount is applied even if it has not changed. Say 90 is applied and
            // one line was typed at 80: Enter on 90 sets that line to 90 too, while merely leaving
            // the box finds 90 already applied and keeps the 80. Enter also emits editingFinished,
            // but the handler below ignores it as long as the box has the focus.
            m_discountTaken = confirmWholeDiscount(true);
            // By now a refusal has put the last applied discount back into the box; selecting it
            // lets the next typing replace it.
            if (!m_discountTaken) Edt_zdiscount->selectAll();
        });
    });
    // Left for another field (a scan) the box's discount is taken, as Enter takes it.
    connect(Edt_zdiscount, &QLineEdit::editingFinished, this, [this] {
        // Another window taking the focus for a while ends no entry: it goes on when the desk is back.
        if (!Edt_zdiscount->hasFocus() && !Edt_zdiscount->isReadOnly() && isActiveWindow()) confirmWholeDiscount(false);
    });
    cardBox([this] { CardTyped(); });
    connect(Edt_Card_id, &QLineEdit::textChanged, this, [this](const QString& t) {
        // A number set by the card chooser arrives here as well as a typed one, so the bill's
        // cardId follows the box, without surrounding blanks.
        if (!m_filling) m_bill.cardId = t.trimmed();
    });
    StaticText_cd_name = new pos::widgets::NameLabel(p);
    StaticText_cd_name->setObjectName("StaticText_cd_name");
    StaticText_cd_name->setFont(f);
    h->addWidget(label("条形码："));
    h->addWidget(EdtBarcode);
    h->addSpacing(12);
    h->addWidget(label("会员卡号："));
    h->addWidget(Edt_Card_id);
    h->addSpacing(12);
    h->addWidget(label("总折扣："));
    h->addWidget(Edt_zdiscount);
    h->addWidget(label("%"));
    h->addSpacing(12);
    h->addWidget(StaticText_cd_name, 1);
    for (QLineEdit* e : {EdtBarcode, Edt_Card_id, Edt_zdiscount}) e->installEventFilter(this);
    return p;
}

// The buttons have no actions of their own: each names a key and its modifiers, which must match
// an entry in bindKeys() for a click to work. Escape, Ctrl+B and the Alt+U keys are bound there
// without a button.
QWidget* TfrmMat_XchuPos::buildKeyStrip()
{
    auto* p = new QFrame(this);
    p->setObjectName("RzPnl_Bottom");
    p->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(4, 2, 4, 2);
    g->setSpacing(2);
    const QList<StripButton> buttons = {
        {"SpdBtn_F1", "F1 修改数量 (Insert插入当前行 Del删除当前行)", Qt::Key_F1},
        {"SpdBtn_F2", "F2 结账", Qt::Key_F2},
        {"SpdBtn_F3", "F3 挂单", Qt::Key_F3},
        {"SpdBtn_F4", "F4 取消挂单", Qt::Key_F4},
        {"SpdBtn_F5", "F5 取消重录", Qt::Key_F5},
        {"SpdBtn_F6", "F6 退出", Qt::Key_F6},
        {"SpdBtn_F7", "F7 配置查询", Qt::Key_F7},
        {"SpdBtn_F8", "F8 客户挂账", Qt::Key_F8},
        {"SpdBtn_F9", "F9 VIP积分统计", Qt::Key_F9},
        {"SpdBtn_F10", "F10 单据查询", Qt::Key_F10},
        {"SpdBtn_F11", "F11 会员充值", Qt::Key_F11},
        {"SpdBtn_F12", "F12 物料库存", Qt::Key_F12},
        {"SpdBtn_cq", "Ctrl+Q 取单", Qt::Key_Q, Qt::ControlModifier},
        {"SpdBtn_cl", "Ctrl+L 锁屏", Qt::Key_L, Qt::ControlModifier},
        {"SpdBtn_cp", "Ctrl+P 补打", Qt::Key_P, Qt::ControlModifier},
    };
    int i = 0;
    for (const StripButton& k : buttons) {
        auto* b = new QToolButton(p);
        b->setObjectName(k.name);
        b->setText(k.label);
        b->setAutoRaise(true);
        // The focus stays in the field in use, so a click acts as the key pressed there would. A
        // button that took the focus would first end an entry in the discount box and apply it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        // Copied because k refers into the local list, which is gone by the time a button is
        // clicked.
        const int key = k.key;
        const Qt::KeyboardModifiers mods = k.mods;
        // A button does what its key does.
        connect(b, &QToolButton::clicked, this, guardedSlot([this, key, mods] {
            // The event goes straight to handleKey() and is not sent to any widget. A click
            // therefore passes doubtKey() first while the bill is in doubt, and skips the Enter
            // and grid rules of filterEvent().
            QKeyEvent e(QEvent::KeyPress, key, mods);
            handleKey(&e);
        }));
        const bool wide = i == 0;
        g->addWidget(b, wide ? 0 : (i <= 7 ? 0 : 1), wide ? 0 : (i <= 7 ? i + 1 : i - 7), 1, 1);
        ++i;
    }
    return p;
}
