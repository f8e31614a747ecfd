#include "pos/UfrmMat_XchuPos.h"
#include "core/InDoubt.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "pos/DeskWindows.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailLines.h"
#include "pos/RetailReceipt.h"
#include "pos/Settlement.h"
#include "pos/UFrmPosLockS.h"
#include "pos/UFrmVip_JZ_Zfjs.h"
#include "pos/UfrmVip_Jz_Gz.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include "pos/UfrmMat_xchuPosQuery.h"
#include <QAbstractItemView>
#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

using pos::widgets::guardedSlot;

using pos::widgets::FooterLineGrid;
using pos::widgets::HeldBillTree;
namespace entry = pos::entry;
namespace settle = pos::settle;

namespace {

const QString kCaption = QStringLiteral("Pos零售");
const QString kForm = QStringLiteral("frmMat_XchuPos");
const QString kDeskSection = QStringLiteral("FRMMAT_XCHUPOS");   // its switches in SysData.ini
const QString kBrowse = QStringLiteral("浏览");
const QString kAdd = QStringLiteral("增加");
const QString kEdit = QStringLiteral("修改");

Fixed numberOf(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    return ok ? f : Fixed();
}

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

const TSysSet& sys() { return core::session().SysSet; }

QString money(Fixed f) { return f.format(sys().MoneyFmt); }

using Line = pos::BillLine;
using Lines = ui::TypedLines<Line>;

// A number of a goods line, shown in its format; a line without goods shows none. Typed text
// goes into the line through set (none: read-only).
ui::LineColumn<Line> number(GridColumn grid, Fixed (*get)(const Line&), void (*set)(Line&, Fixed),
                            QString (*format)(Fixed))
{
    ui::LineColumn<Line> c{.grid = grid,
                           .show = [get, format](const Line& l) { return l.hasGoods() ? format(get(l)) : QString(); },
                           .number = get};
    if (set) c.take = ui::takeNumber<Line>(set);
    return c;
}

QString priceText(Fixed v) { return v.format(sys().PriceFmt); }
QString quantityText(Fixed v) { return v.format(sys().NumFmt); }
QString plainText(Fixed v) { return v.format("0.####"); }

Lines::Columns lineColumns(bool cg)
{
    auto text = [](GridColumn g, QString Line::*m) { return ui::textColumn<Line>(g, m); };
    return {
        text({.field = "matno", .title = "物料编号", .width = 110}, &Line::matno),
        text({.field = "matname", .title = "品名", .width = 180, .readOnly = true}, &Line::matname),
        text({.field = "gg", .title = "规格", .width = 80, .readOnly = true}, &Line::gg),
        text({.field = "colorid", .title = "颜色", .visible = false, .readOnly = true}, &Line::colorid),
        text({.field = "zunit", .title = "单位", .width = 50, .readOnly = true}, &Line::zunit),
        text({.field = "unit", .title = "采购单位", .visible = cg, .readOnly = true}, &Line::unit),
        number({.field = "hsl", .title = "换算率", .visible = cg, .readOnly = true},
               [](const Line& l) { return l.hsl; }, nullptr, plainText),
        number({.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = sys().PriceDec, .width = 80},
               [](const Line& l) { return l.price; }, pos::setPrice, priceText),
        number({.field = "discount", .title = "折扣%", .kind = GridColumn::Integer, .width = 60},
               [](const Line& l) { return l.discount; }, pos::setDiscount, plainText),
        number({.field = "num", .title = "数量", .kind = GridColumn::Number, .decimals = sys().NumDec, .width = 70},
               [](const Line& l) { return l.num; }, pos::setQuantity, quantityText),
        number({.field = "hsnum", .title = "换算数", .visible = cg, .readOnly = true},
               [](const Line& l) { return l.hsnum(); }, nullptr, plainText),
        number({.field = "zkmoney", .title = "折扣金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec,
                .width = 80, .readOnly = true},
               [](const Line& l) { return l.amount(); }, nullptr, money),
        number({.field = "almoney", .title = "金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec, .width = 80},
               [](const Line& l) { return l.amount(); }, pos::setAmount, money),
        number({.field = "cbprice", .title = "成本价", .kind = GridColumn::Number, .decimals = sys().PriceDec,
                .visible = false},
               [](const Line& l) { return l.cbprice; }, [](Line& l, Fixed v) { l.cbprice = v; }, priceText),
        text({.field = "remark", .title = "备注", .width = 120}, &Line::remark),
    };
}

}

TfrmMat_XchuPos::TfrmMat_XchuPos(QWidget* parent) : QDialog(parent)
{
    setObjectName(kForm);
    setWindowTitle(kCaption);
    // Creation: the scope of the goods, the settings files, the switches of the main window.
    m_goodsScope = GetDataPower("matlb", "a.xiaolb");
    const core::Session& s = core::session();
    DeskSettings = pos::settings::readRetailDesk(paths::inBin(s.UserPath.SysDataIni));
    Receipt = pos::settings::readReceiptHeader(paths::inBin(s.UserPath.SysSetIni));
    SdfsFlag = s.Switches.SdfsFlag;
    UseCgUnit = s.UserMode.UseCgUnit;
    buildUi();
    resize(1138, 630);
}

TfrmMat_XchuPos::~TfrmMat_XchuPos()
{
    qApp->removeEventFilter(this);
    // The grid outlives the bill's lines: an editor still open commits into its own cells,
    // and nothing of this window answers it.
    AdvstGrid1->disconnect(this);
    AdvstGrid1->dropTypedLines();
}

bool TfrmMat_XchuPos::audited() const { return StaticText9 && !StaticText9->isHidden(); }

bool TfrmMat_XchuPos::editable() const { return EditMode != kBrowse && !audited() && !m_doubted; }

// ---- layout ----

void TfrmMat_XchuPos::buildUi()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    TopStrip = new pos::widgets::TopStrip(kCaption, this);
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
        h->setRedraw(false);
        if (QWidget* w = h->showMdiForm(QStringLiteral("TfrmMat_xchuPosQry"))) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) sub->showMaximized();
            else w->showMaximized();
        }
        h->refreshBorder();
        h->setRedraw(true);
    });
    v->addWidget(buildHeader());

    AdvstGrid1 = new FooterLineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    m_lines = std::make_unique<Lines>(&m_bill.lines, lineColumns(UseCgUnit),
                                      Lines::Keys{.get = [](const Line& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                                                  .set = [](Line& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    m_lines->setLocked([this] { return !editable(); });
    AdvstGrid1->setTypedLines(m_lines.get());
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("matno");
    AdvstGrid1->setWidthKey(kForm + "!@#AdvstGrid1");
    connect(AdvstGrid1, &LineGrid::cellChanged, this,
            guardedSlot([this](int row, const QString& f) { AdvstGrid1SetEditText(row, f); }));
    connect(AdvstGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guardedSlot([this](const QModelIndex& cur, const QModelIndex&) {
                if (cur.isValid()) AdvstGrid1ClickCell(cur.row());
            }));
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, guardedSlot([this](const QModelIndex& i) {
        // A click on the last line once it holds goods opens the next one.
        if (editable() && i.row() == lastRow() && m_bill.lines[i.row()].hasGoods()) appendRow();
    }));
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
        if (m_doubted) {
            core::doubt::sayLocked();
            return;
        }
        LoadBill(n);
        EditBill();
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
    split->setSizes({958, 180});
    v->addWidget(split, 1);

    Sg2 = new QTableWidget(1, 13, this);
    Sg2->setObjectName("Sg2");
    Sg2->horizontalHeader()->hide();
    Sg2->verticalHeader()->hide();
    Sg2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Sg2->setFixedHeight(Sg2->verticalHeader()->defaultSectionSize() + 4);
    Sg2->setColumnWidth(0, 0);
    Sg2->setColumnHidden(0, true);
    Sg2->setItem(0, 1, new QTableWidgetItem(QStringLiteral("库存")));
    v->addWidget(Sg2);
    v->addWidget(buildEntryStrip());
    v->addWidget(buildKeyStrip());
}

QWidget* TfrmMat_XchuPos::buildHeader()
{
    auto* p = new QFrame(this);
    p->setObjectName("Panel1");
    p->setFixedHeight(65);
    p->setAutoFillBackground(true);
    QPalette pal = p->palette();
    pal.setColor(QPalette::Window, Qt::white);
    p->setPalette(pal);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(6, 2, 6, 2);
    g->setVerticalSpacing(2);
    auto edit = [&](const char* name, bool readOnly, int width) {
        auto* e = new QLineEdit(p);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        if (width) e->setMaximumWidth(width);
        return e;
    };
    auto label = [&](const QString& t) { return new QLabel(t, p); };
    Edt_lsh = edit("Edt_lsh", true, 130);
    DTPOrderDate = new QDateEdit(p);
    DTPOrderDate->setObjectName("DTPOrderDate");
    DTPOrderDate->setDisplayFormat("yyyy-MM-dd");
    DTPOrderDate->setMinimumDate(QDate(1899, 12, 30));
    DTPOrderDate->setSpecialValueText(" ");
    Lbl_cust = label(core::session().Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：")
                                                                     : core::session().Switches.CashDeskLabel);
    Lbl_cust->setObjectName("Lbl_cust");
    Edt_Custno = edit("Edt_Custno", true, 80);
    Edt_Custname = edit("Edt_Custname", true, 160);
    Edtman = edit("Edtman", true, 70);
    Edtman_name = edit("Edtman_name", true, 90);
    Edtmandate = edit("Edtmandate", true, 90);
    Edt_storeno = edit("Edt_storeno", true, 60);
    Edt_storename = edit("Edt_storename", true, 130);
    Edtremark = edit("Edtremark", false, 0);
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

    connect(Edt_Custno, &QLineEdit::textChanged, this, guardedSlot([this](const QString& code) {
        if (!m_filling && EditMode == kAdd) setSite(code);
    }));
    // What the cashier edits in the header goes into the bill as it is typed.
    connect(Edtremark, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) m_bill.remarks = t.trimmed();
    });
    connect(DTPOrderDate, &QDateEdit::dateChanged, this, [this](const QDate& d) {
        if (!m_filling) m_bill.orderdate = d == DTPOrderDate->minimumDate() ? QDate() : d;
    });
    Edt_Custno->installEventFilter(this);
    return p;
}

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
    // A percentage: three digits and two decimals at most (a card's discount may have them).
    Edt_zdiscount->setValidator(
        new QRegularExpressionValidator(QRegularExpression("\\d{0,3}(\\.\\d{0,2})?"), Edt_zdiscount));
    Edt_zdiscount->setMaxLength(6);
    connect(Edt_zdiscount, &QLineEdit::textEdited, this, [this](const QString& t) { takeWholeDiscount(t); });
    connect(Edt_Card_id, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!m_filling) m_bill.cardId = t.trimmed();
    });
    StaticText_cd_name = new QLabel(p);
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

QWidget* TfrmMat_XchuPos::buildKeyStrip()
{
    auto* p = new QFrame(this);
    p->setObjectName("RzPnl_Bottom");
    p->setFrameShape(QFrame::StyledPanel);
    auto* g = new QGridLayout(p);
    g->setContentsMargins(4, 2, 4, 2);
    g->setSpacing(2);
    struct KeyButton {
        const char* name;
        QString label;
        int key;
        Qt::KeyboardModifiers mods;
    };
    const QList<KeyButton> buttons = {
        {"SpdBtn_F1", "F1 修改数量 (Insert插入当前行 Del删除当前行)", Qt::Key_F1, {}},
        {"SpdBtn_F2", "F2 结账", Qt::Key_F2, {}},
        {"SpdBtn_F3", "F3 挂单", Qt::Key_F3, {}},
        {"SpdBtn_F4", "F4 取消挂单", Qt::Key_F4, {}},
        {"SpdBtn_F5", "F5 取消重录", Qt::Key_F5, {}},
        {"SpdBtn_F6", "F6 退出", Qt::Key_F6, {}},
        {"SpdBtn_F7", "F7 配置查询", Qt::Key_F7, {}},
        {"SpdBtn_F8", "F8 客户挂账", Qt::Key_F8, {}},
        {"SpdBtn_F9", "F9 VIP积分统计", Qt::Key_F9, {}},
        {"SpdBtn_F10", "F10 单据查询", Qt::Key_F10, {}},
        {"SpdBtn_F11", "F11 会员充值", Qt::Key_F11, {}},
        {"SpdBtn_F12", "F12 物料库存", Qt::Key_F12, {}},
        {"SpdBtn_cq", "Ctrl+Q 取单", Qt::Key_Q, Qt::ControlModifier},
        {"SpdBtn_cl", "Ctrl+L 锁屏", Qt::Key_L, Qt::ControlModifier},
        {"SpdBtn_cp", "Ctrl+P 补打", Qt::Key_P, Qt::ControlModifier},
    };
    int i = 0;
    for (const KeyButton& k : buttons) {
        auto* b = new QToolButton(p);
        b->setObjectName(k.name);
        b->setText(k.label);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        const int key = k.key;
        const Qt::KeyboardModifiers mods = k.mods;
        // A button does what its key does.
        connect(b, &QToolButton::clicked, this, guardedSlot([this, key, mods] {
            QKeyEvent e(QEvent::KeyPress, key, mods);
            handleKey(&e);
        }));
        const bool wide = i == 0;
        g->addWidget(b, wide ? 0 : (i <= 7 ? 0 : 1), wide ? 0 : (i <= 7 ? i + 1 : i - 7), 1, 1);
        ++i;
    }
    return p;
}

// ---- showing and closing ----

void TfrmMat_XchuPos::windowLayout(int mode)
{
    const QString section = kForm;
    struct Size {
        QString key;
        int minimum;
    };
    const Size sizes[] = {{"RzPnl_Right", 180}, {kForm + "_width", 1017}, {kForm + "_Height", 617}};
    if (mode == 0) {
        int values[3] = {180, width(), height()};
        for (int i = 0; i < 3; ++i) {
            QString v;
            if (FormLayoutValue(section, sizes[i].key, v, 0)) values[i] = std::max(v.toInt(), sizes[i].minimum);
        }
        // Never beyond the screen: a size saved on a larger one would cut the keys strip.
        const QRect room = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
        resize(std::min(values[1], room.width()), std::min(values[2], room.height() - 32));
        pos::widgets::centerOnScreen(this);
        if (auto* split = findChild<QSplitter*>("Splitter1")) split->setSizes({values[1] - values[0], values[0]});
        return;
    }
    QString panel = QString::number(RzPnl_Right->width()), w = QString::number(width()),
            h = QString::number(height());
    FormLayoutValue(section, sizes[0].key, panel, 1);
    FormLayoutValue(section, sizes[1].key, w, 1);
    FormLayoutValue(section, sizes[2].key, h, 1);
}

void TfrmMat_XchuPos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!EditMode.isEmpty()) return;   // shown once
    qApp->installEventFilter(this);
    windowLayout(0);
    GridColWidths(AdvstGrid1, 3, AdvstGrid1->widthKey());
    const core::Session& s = core::session();
    const QDate day = s.ServerTime.isValid() ? s.ServerTime.date() : db::serverNow().date();
    TopStrip->setOperatorAndDay(pos::widgets::operatorAndDay(s.LoginUser.Emp_Name.isEmpty() ? s.CurrUser.Emp_Name
                                                                                            : s.LoginUser.Emp_Name,
                                                             day));
    pos::desk::governReprint(findChild<QToolButton*>("SpdBtn_cp"), kForm);
    EditMode = kBrowse;
    SetBrowseState();
    NewBill();
}

void TfrmMat_XchuPos::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    qApp->removeEventFilter(this);
}

bool TfrmMat_XchuPos::dropUnsaved()
{
    if (m_doubted) return dropDoubted();
    if (!m_dirty || audited() || EditMode == kBrowse) return true;
    bool lines = false;
    for (const Line& l : m_bill.lines) lines = lines || !l.matno.trimmed().isEmpty();
    if (!lines) return true;
    return ui::message(QStringLiteral("当前单据尚未保存,确定放弃吗？"), QStringLiteral("询问框"), ui::Icon::Question,
                       ui::Buttons::YesNo) == ui::Answer::Yes;
}

void TfrmMat_XchuPos::closeEvent(QCloseEvent* e)
{
    if (!m_closing && !dropUnsaved()) {
        e->ignore();
        return;
    }
    m_closing = true;
    windowLayout(1);
    GridColWidths(AdvstGrid1, 4, AdvstGrid1->widthKey());
    qApp->removeEventFilter(this);
    QDialog::closeEvent(e);
}

void TfrmMat_XchuPos::reject()
{
    if (!m_closing && !dropUnsaved()) return;
    m_closing = true;
    windowLayout(1);
    GridColWidths(AdvstGrid1, 4, AdvstGrid1->widthKey());
    qApp->removeEventFilter(this);
    QDialog::reject();
}

// ---- keys ----

bool TfrmMat_XchuPos::eventFilter(QObject* o, QEvent* e)
{
    bool handled = true;   // an action ended by a database error took its key
    pos::widgets::guarded([&] { handled = filterEvent(o, e); });
    return handled;
}

bool TfrmMat_XchuPos::filterEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Card_id && editable() && !Edt_Card_id->isReadOnly()) {
        if (const auto got = core::pick(core::CardPick{}, this)) {
            if (m_card.loaded()) unloadCard();
            Edt_Card_id->setText(got->code);
            CardEnter();
        }
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Custno && !Edt_Custno->isReadOnly()) {
        if (const auto got = core::pick(core::SitePick{}, this)) Edt_Custno->setText(got->code);
        return true;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (handleKey(k)) return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == EdtBarcode && enter) {
        EdtBarcodeEnter();
        return true;
    }
    if (o == Edt_zdiscount && enter) {
        takeWholeDiscount(Edt_zdiscount->text());
        if (!Edt_zdiscount->text().trimmed().isEmpty()) ApplyTotalDiscount();
        return true;
    }
    if (o == Edt_Card_id) {
        if (!editable()) return false;
        if (enter) {
            if (m_card.loaded()) EdtBarcode->setFocus();
            else CardEnter();
            return true;
        }
        const QString t = k->text();
        const QChar c = t.isEmpty() ? QChar() : t.at(0);
        const bool backspace = k->key() == Qt::Key_Backspace;
        const bool accepted = backspace || k->key() == Qt::Key_Tab || c == '-' ||
                              (c.unicode() < 128 && c.isLetterOrNumber());
        if (!accepted) return !t.isEmpty() && c.isPrint();
        if (backspace || c == '-' || c.isLetterOrNumber()) CardTyped();
        return false;
    }
    if (o == AdvstGrid1) return gridKey(k);
    return false;
}

bool TfrmMat_XchuPos::gridKey(QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // A key the cell's editor passed up (its Enter commits after it) is no key of the grid:
    // Enter on a code being typed must not open the chooser before the code is taken.
    if (QWidget* f = QApplication::focusWidget(); f && AdvstGrid1->viewport()->isAncestorOf(f)) return false;
    const QString f = AdvstGrid1->currentField();
    const int row = AdvstGrid1->currentLine();
    const bool open = editable();
    switch (k->key()) {
    case Qt::Key_Delete:
        if (open) DeleteLine();
        return true;
    case Qt::Key_Insert:
        return true;   // named on the F1 label; no action
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open && f == QLatin1String("matno")) AddGoodsLines();
        if (open && f == QLatin1String("remark") && row >= 0 && !m_bill.lines[row].remark.isEmpty())
            if (const auto name = entry::remarkName(m_bill.lines[row].remark)) {
                m_bill.lines[row].remark = *name;
                linesChanged();
            }
        return false;
    case Qt::Key_Down:
        if (open && f == QLatin1String("remark") && row >= 0 && row < lastRow() && m_bill.lines[row + 1].remark.isEmpty()) {
            m_bill.lines[row + 1].remark = m_bill.lines[row].remark;
            linesChanged();
        }
        return false;
    default: return false;
    }
}

bool TfrmMat_XchuPos::handleKey(QKeyEvent* k)
{
    if (m_doubted && doubtKey(k)) return true;
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (mods == Qt::NoModifier) {
        switch (k->key()) {
        case Qt::Key_F1: ChangeQuantity(); return true;
        case Qt::Key_F2: Settle(); return true;
        case Qt::Key_F3: HoldBill(); return true;
        case Qt::Key_F4: CancelHeldBill(); return true;
        case Qt::Key_F5:
            if (dropUnsaved()) NewBill();
            return true;
        case Qt::Key_F6:
        case Qt::Key_Escape: reject(); return true;
        case Qt::Key_F7:
            // Opened by the program the desktop associates with it; any failure is ignored.
            QDesktopServices::openUrl(QUrl::fromLocalFile(paths::inBin(core::session().UserPath.SysDataIni)));
            return true;
        case Qt::Key_F8: SettleOnAccount(); return true;
        case Qt::Key_F9: OpenStandalone("TfrmVip_JFTJ", QStringLiteral("VIP积分统计")); return true;
        case Qt::Key_F10: CallBackBill(); return true;
        case Qt::Key_F11: OpenStandalone("TfrmVip_CZ", QStringLiteral("会员充值")); return true;
        case Qt::Key_F12: {
            const int r = AdvstGrid1->currentLine();
            OpenStandalone("TfrmMat_kcDuoQ", QStringLiteral("物料库存"), r >= 0 ? m_bill.lines.value(r).matno.trimmed() : QString());
            return true;
        }
        default: return false;
        }
    }
    if (mods == Qt::ControlModifier) {
        switch (k->key()) {
        case Qt::Key_Q: TakeHeldBill(); return true;
        case Qt::Key_L: {
            TFrmPosLockS lock(this);
            ui::execDialog(&lock);
            return true;
        }
        case Qt::Key_P: Reprint(false); return true;
        case Qt::Key_B:
            if (DeskSettings.printExcel.trimmed() == QLatin1String("0")) return false;
            Reprint(true);
            return true;
        default: return false;
        }
    }
    if ((mods == Qt::AltModifier || mods == (Qt::AltModifier | Qt::ControlModifier)) && k->key() == Qt::Key_U) {
        UnAudit();
        return true;
    }
    return false;
}

// ---- states ----

void TfrmMat_XchuPos::SetBrowseState()
{
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id}) e->setReadOnly(true);
    DTPOrderDate->setReadOnly(true);
    Edt_storeno->setReadOnly(true);
    Edt_Custno->setReadOnly(true);
    AdvstGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvstGrid1->setReadOnly(true);
    m_bill.removedOrds.clear();
}

void TfrmMat_XchuPos::SetEditState()
{
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id}) e->setReadOnly(false);
    DTPOrderDate->setReadOnly(false);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    AdvstGrid1->setReadOnly(false);
}

void TfrmMat_XchuPos::showHeader()
{
    const bool was = m_filling;
    m_filling = true;
    const pos::Bill& b = m_bill;
    Edt_lsh->setText(b.lsh);
    DTPOrderDate->setDate(b.orderdate.isValid() ? b.orderdate : DTPOrderDate->minimumDate());
    Edtman->setText(b.man);
    Edtman_name->setText(b.manName);
    Edtmandate->setText(b.manDate);
    Edt_storeno->setText(b.storeNo);
    Edt_storename->setText(b.storeName);
    Edt_Custno->setText(b.custNo);
    Edt_Custname->setText(b.custName);
    Edtremark->setText(b.remarks);
    Edt_Card_id->setText(b.cardId);
    m_filling = was;
}

void TfrmMat_XchuPos::linesChanged()
{
    AdvstGrid1->linesChanged();
    CalcTotals();
}

void TfrmMat_XchuPos::ClearDocument()
{
    m_filling = true;
    m_bill = pos::Bill{};
    m_card = settle::Card{};
    AdvstGrid1->linesChanged();
    AdvstGrid1->setCurrent(0, "matno");
    showHeader();
    setWholeDiscount(Fixed(100));
    StaticText_cd_name->clear();
    for (int c = 0; c < Sg2->columnCount(); ++c)
        if (c != 1) Sg2->setItem(0, c, new QTableWidgetItem);
    m_filling = false;
    m_printCount = 0;
    LoadHeldBills();
}

void TfrmMat_XchuPos::NewBill()
{
    // An attempt in doubt stays for the next save, which asks for it first.
    if (!m_attempt.inDoubt()) m_attempt.renew();
    EditMode = kAdd;
    SetEditState();
    ClearDocument();
    CalcTotals();
    StaticText9->hide();
    const core::Session& s = core::session();
    const QDateTime now = db::serverNow();
    m_bill.manDate = db::dateText(now.date());
    m_bill.orderdate = now.date();
    m_bill.man = s.CurrUser.Emp_Code;
    m_bill.manName = s.CurrUser.Emp_Name;
    showHeader();
    const QStringList sites = entry::operatorSites(s.CurrUser.Emp_Code);
    m_sitesEditable = sites.size() > 1;
    Edt_Custno->setReadOnly(!m_sitesEditable);
    if (!sites.isEmpty()) Edt_Custno->setText(sites.first());
    if (m_bill.custName.isEmpty()) {
        const QStringList stores = entry::activeStores();
        if (stores.size() == 1) {
            m_bill.storeNo = stores.first();
            m_bill.storeName = entry::storeName(m_bill.storeNo);
            showHeader();
        }
    }
    m_dirty = false;
    EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::setSite(const QString& code)
{
    const auto site = entry::site(code);
    m_bill.custNo = code.trimmed();
    m_bill.custName = site ? site->name : QString();
    m_bill.storeNo = site ? site->storeNo : QString();
    m_bill.storeName = entry::storeName(m_bill.storeNo);
    showHeader();
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + m_bill.custName);
}

void TfrmMat_XchuPos::LoadHeldBills() { TreeView1->setNumbers(entry::heldBills(m_bill.custNo)); }

bool TfrmMat_XchuPos::EditBill()
{
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return false;
    const auto flag = entry::billFlag(lsh);
    if (!flag || *flag == QLatin1String("1")) {
        ui::message(!flag ? QStringLiteral("该单据不存在, 不能修改") : QStringLiteral("该单据已经审核, 不能修改"),
                    QStringLiteral("提示框"), ui::Icon::Warning);
        NewBill();
        return false;
    }
    EditMode = kEdit;
    SetEditState();
    Edt_Custno->setReadOnly(true);
    Edt_Card_id->setFocus();
    return true;
}

void TfrmMat_XchuPos::LoadBill(const QString& number)
{
    if (!m_attempt.inDoubt()) m_attempt.renew();
    const auto loaded = entry::loadBill(number);
    if (!loaded) return;
    const QString madeBefore = m_bill.manDate;
    m_filling = true;
    m_bill = loaded->bill;
    if (m_bill.manDate.isEmpty()) m_bill.manDate = madeBefore;
    showHeader();
    if (m_bill.zdiscount.isZero()) {
        Edt_zdiscount->clear();
        m_discount = Fixed(100);
    } else {
        setWholeDiscount(m_bill.zdiscount);
    }
    // The card's texts keep every place: the settlement takes its numbers from them.
    m_card = settle::Card{};
    m_card.cardId = m_bill.cardId;
    m_card.cdNo = m_bill.cdNo;
    m_card.cdName = m_bill.cdName;
    m_card.tel = m_bill.tel;
    m_card.pwdFlag = m_bill.pwdFlag;
    m_card.balance = m_bill.kyje.format("0.####");
    m_card.points = m_bill.kyjf.format("0.####");
    StaticText_cd_name->setText(m_bill.cdName);
    m_printCount = loaded->printCount;
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + m_bill.custName);
    StaticText9->setVisible(loaded->audited);
    // The lines, as stored; no empty line follows them.
    AdvstGrid1->linesChanged();
    m_filling = false;
    CalcTotals();
    m_dirty = false;
}

// ---- line entry ----

int TfrmMat_XchuPos::lastRow() const { return int(m_bill.lines.size()) - 1; }

void TfrmMat_XchuPos::appendRow()
{
    m_bill.lines << Line{};
    AdvstGrid1->linesChanged();
}

Fixed TfrmMat_XchuPos::wholeDiscount() const { return m_discount; }

void TfrmMat_XchuPos::setWholeDiscount(Fixed d)
{
    m_discount = d;
    m_bill.zdiscount = d;
    Edt_zdiscount->setText(d.format("0.##"));
}

void TfrmMat_XchuPos::takeWholeDiscount(const QString& typed)
{
    bool ok = false;
    const Fixed d = Fixed::fromString(typed.trimmed(), &ok);
    m_discount = ok ? d : Fixed(100);
    // A bill without a typed discount stands at 100.
    m_bill.zdiscount = typed.trimmed().isEmpty() ? Fixed(100) : m_discount;
}

bool TfrmMat_XchuPos::lookUpGoods(int row)
{
    Line& l = m_bill.lines[row];
    const QString code = l.matno.trimmed();
    if (const int other = pos::sameGoodsLine(m_bill.lines, code, row, SdfsFlag); other >= 0) {
        l.matno.clear();
        pos::clearGoods(l, false);
        linesChanged();
        ui::message(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), QStringLiteral("提示框"),
                    ui::Icon::Warning);
        AdvstGrid1->setCurrent(other, "matno");
        return false;
    }
    const auto base = code.isEmpty() ? std::nullopt : entry::baseUnitLine(code, m_goodsScope);
    if (!base) {
        pos::clearGoods(l, true);
        return false;
    }
    const auto st = entry::stock(code, m_bill.storeNo);
    pos::takeGoods(l, *base, wholeDiscount(), st ? std::optional<Fixed>(st->price) : std::nullopt);
    return true;
}

void TfrmMat_XchuPos::AdvstGrid1SetEditText(int row, const QString& f)
{
    if (!editable() || row < 0 || row >= m_bill.lines.size()) return;
    m_dirty = true;
    // The typed value is in the line already; what follows from it is the goods of a code.
    if (f == QLatin1String("matno")) lookUpGoods(row);
    linesChanged();
}

void TfrmMat_XchuPos::CalcTotals()
{
    const pos::Totals t = pos::totals(m_bill.lines);
    // A line's discounted amount is its amount.
    AdvstGrid1->setFooterTexts({{"num", t.qty.format(sys().NumFmt)},
                                {"hsnum", t.baseQty.format("0.####")},
                                {"zkmoney", money(t.amount)},
                                {"almoney", money(t.amount)}});
    StaticText8->setText(t.qty.format(sys().NumFmt));
    TotalQty = t.qty;
    TotalAmount = t.amount;
    TotalGross = t.gross;
}

void TfrmMat_XchuPos::ApplyTotalDiscount() { applyDiscount(wholeDiscount(), {}); }

void TfrmMat_XchuPos::applyDiscount(Fixed d, const QList<int>& keep)
{
    if (!editable() || Edt_zdiscount->text().trimmed().isEmpty()) return;
    for (int r = 0; r < m_bill.lines.size(); ++r) {
        if (m_bill.lines[r].matno.trimmed().isEmpty() || keep.contains(r)) continue;
        pos::setDiscount(m_bill.lines[r], d);
        m_dirty = true;
    }
    linesChanged();
}

void TfrmMat_XchuPos::repriceForCard(Fixed cardDiscount)
{
    const Fixed old = wholeDiscount();
    if (cardDiscount == old && !Edt_zdiscount->text().trimmed().isEmpty()) return;
    // Lines whose discount was typed apart from the whole sale's keep it unless the cashier says.
    QList<int> own;
    for (int r = 0; r < m_bill.lines.size(); ++r)
        if (!m_bill.lines[r].matno.trimmed().isEmpty() && m_bill.lines[r].discount != old) own << r;
    if (!own.isEmpty()
        && ui::message("有" + QString::number(own.size()) + "行商品的折扣是单独输入的,是否也改为会员卡折扣"
                           + cardDiscount.format("0.##") + "%？",
                       QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo)
               == ui::Answer::Yes)
        own.clear();
    setWholeDiscount(cardDiscount);
    applyDiscount(cardDiscount, own);
}

void TfrmMat_XchuPos::AdvstGrid1ClickCell(int row)
{
    if (row < 0 || row >= m_bill.lines.size()) return;
    for (int c = 2; c < Sg2->columnCount(); ++c)
        if (c - 1 < AdvstGrid1->model()->columnCount()) Sg2->setColumnWidth(c, AdvstGrid1->columnWidth(c - 1));
    const Line& l = m_bill.lines[row];
    if (l.matname.trimmed().isEmpty()) return;
    auto text = [this](int c) { return Sg2->item(0, c) ? Sg2->item(0, c)->text() : QString(); };
    auto put = [this](int c, const QString& t) {
        auto* item = new QTableWidgetItem(t);
        if (c == 11) {
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
            item->setForeground(Qt::red);
        }
        Sg2->setItem(0, c, item);
    };
    const QString code = l.matno.trimmed();
    if (sameText(text(0), code) && sameText(text(7), l.unit)) return;
    if (!sameText(text(0), code)) {
        for (int c = 0; c < Sg2->columnCount(); ++c)
            if (c != 1) put(c, QString());
        put(0, code);
        put(2, code);
        put(3, l.matname);
        put(4, l.gg);
        put(5, l.colorid);
        put(6, l.zunit);
        put(7, l.zunit);
        put(8, "1");
        const auto st = entry::stock(code, m_bill.storeNo);
        m_onHand = st ? st->num : Fixed();
        const QString n = st ? st->num.format("0.####") : QString();
        put(12, n);
        put(11, n);
    }
    put(7, l.unit);
    put(8, plainText(l.hsl));
    put(11, l.hsl.isZero() ? text(12) : (m_onHand / l.hsl).format("0.####"));
}

bool TfrmMat_XchuPos::FindGoodsByBarcode(const QString& text, QString& matNo, QString& unit)
{
    matNo.clear();
    unit.clear();
    const entry::BarcodeHit hit = entry::findByBarcode(text, Edt_storeno->text(), m_goodsScope);
    if (hit.kind == entry::BarcodeHit::One) {
        matNo = hit.matno;
        unit = hit.unit;
    } else if (hit.kind == entry::BarcodeHit::None) {
        ui::message(QStringLiteral("条形码不存在?"), QStringLiteral("提示"), ui::Icon::Warning);
    } else {
        // The bill is priced in base units: the goods picked come in their base unit.
        if (const auto got = core::pick(core::GoodsPick{.mode = QStringLiteral("all"), .text = text.trimmed()}, this))
            if (const auto base = entry::baseUnitLine(got->code, m_goodsScope)) {
                matNo = got->code;
                unit = base->zunit;
            }
    }
    return !matNo.isEmpty() && !unit.isEmpty();
}

void TfrmMat_XchuPos::EdtBarcodeEnter()
{
    if (!editable()) return;
    const QString text = EdtBarcode->text();
    if (text.trimmed().isEmpty()) {
        ui::message(QStringLiteral("条形码等于空,请重新输入！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    QString matNo, unit;
    if (!FindGoodsByBarcode(text, matNo, unit)) {
        // The next scan starts on an empty field.
        EdtBarcode->clear();
        EdtBarcode->setFocus();
        return;
    }
    // The scan rule: a repeated scan raises its line; new goods are looked up and make a line.
    Line scanned;
    scanned.matno = matNo;
    scanned.unit = unit;
    const bool repeated = pos::repeatScanLine(m_bill.lines, matNo, unit, SdfsFlag) >= 0;
    if (!repeated) {
        scanned = Line{};
        scanned.matno = matNo;
        const int at = lastRow() >= 0 && m_bill.lines.last().matno.trimmed().isEmpty() ? lastRow() : -1;
        if (const int other = pos::sameGoodsLine(m_bill.lines, matNo, at, SdfsFlag); other >= 0) {
            ui::message(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), QStringLiteral("提示框"),
                        ui::Icon::Warning);
            AdvstGrid1->setCurrent(other, "matno");
            EdtBarcode->clear();
            EdtBarcode->setFocus();
            return;
        }
        const auto base = entry::baseUnitLine(matNo, m_goodsScope);
        if (!base) {
            EdtBarcode->clear();
            EdtBarcode->setFocus();
            return;
        }
        const auto st = entry::stock(matNo, m_bill.storeNo);
        pos::takeGoods(scanned, *base, wholeDiscount(), st ? std::optional<Fixed>(st->price) : std::nullopt);
    }
    m_dirty = true;
    const int r = pos::addScan(m_bill.lines, scanned, SdfsFlag);
    // A new line leaves an empty one after it for a code typed in the grid.
    if (!repeated) m_bill.lines << Line{};
    linesChanged();
    AdvstGrid1ClickCell(r);
    AdvstGrid1->setCurrent(r, "num");
    EdtBarcode->clear();
    if (!repeated) EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::AddGoodsLines()
{
    if (!editable()) return;
    if (m_bill.storeName.trimmed().isEmpty()) {
        ui::message(QStringLiteral("仓库不存在,则无法精确的找出所需物料,请输入仓库！"), QStringLiteral("提示框"),
                    ui::Icon::Warning);
        Edt_storeno->setFocus();
        return;
    }
    const int start = std::max(0, AdvstGrid1->currentLine());
    const auto picked = core::pick(core::GoodsMultiPick{.mode = QStringLiteral("matlb"),
                                                        .storeNo = m_bill.storeNo.trimmed(),
                                                        .text = m_bill.lines.value(start).matno.trimmed()},
                                   this);
    if (!picked) return;
    int row = start;
    for (const QString& code : picked->codes) {
        if (code.isEmpty()) continue;
        if (const int r = pos::sameGoodsLine(m_bill.lines, code, row, SdfsFlag); r >= 0) {
            linesChanged();
            ui::message("材料编码\"" + code + "\"与第" + QString::number(r + 1) + "行重复", QStringLiteral("提示框"),
                        ui::Icon::Warning);
            AdvstGrid1->setCurrent(r, "matno");
            return;
        }
        if (row > lastRow()) m_bill.lines << Line{};
        m_bill.lines[row].matno = code;
        m_dirty = true;
        if (lookUpGoods(row) && m_bill.lines[row].num.isZero()) pos::setQuantity(m_bill.lines[row], Fixed(1));
        ++row;
    }
    linesChanged();
}

void TfrmMat_XchuPos::DeleteLine()
{
    if (!editable()) return;
    // A saved line leaves its key for the next save.
    const int row = AdvstGrid1->currentLine();
    if (row < 0) return;
    m_dirty = true;
    pos::removeLine(m_bill, row);
    linesChanged();
}

// ---- member card ----

void TfrmMat_XchuPos::CardTyped()
{
    if (m_card.loaded()) unloadCard();
}

void TfrmMat_XchuPos::unloadCard()
{
    m_card.cdName.clear();
    m_card.cdNo.clear();
    m_card.tel.clear();
    m_card.lb.clear();
    m_card.lbName.clear();
    m_card.discount = QStringLiteral("100");
    m_bill.cdName.clear();
    m_bill.cdNo.clear();
    m_bill.tel.clear();
    StaticText_cd_name->clear();
    repriceForCard(Fixed(100));
}

void TfrmMat_XchuPos::showCard(const settle::Card& c)
{
    m_card.cardId = c.cardId;
    m_card.cdNo = c.cdNo;
    m_card.cdName = c.cdName;
    m_card.tel = c.tel;
    m_bill.cardId = c.cardId.trimmed();
    m_bill.cdNo = c.cdNo.trimmed();
    m_bill.cdName = c.cdName.trimmed();
    m_bill.tel = c.tel.trimmed();
    showHeader();
}

void TfrmMat_XchuPos::CardEnter()
{
    const QString typed = Edt_Card_id->text().trimmed();
    if (typed.isEmpty()) return;
    const settle::Lookup found = settle::lookupCard(typed);
    std::optional<settle::Card> card;
    if (found.kind == settle::Lookup::One) {
        card = found.card;
    } else if (found.kind == settle::Lookup::None) {
        ui::message(QStringLiteral("卡号 不存在！或已失效！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    } else {
        const auto got = core::pick(core::CardPick{.tel = typed}, this);
        if (!got) return;
        Edt_Card_id->setText(got->code);
        card = settle::issuedCard(got->code);
        if (!card) return;
    }
    // A card entered brings its category and discount; its funds are read again at settlement.
    m_card = *card;
    showCard(*card);
    StaticText_cd_name->setText(card->cdName + "(" + card->lbName + ")");
    repriceForCard(numberOf(card->discount));
    m_dirty = true;
    EdtBarcode->setFocus();
}

// ---- check and save ----

bool TfrmMat_XchuPos::CheckBill()
{
    const auto problem = pos::checkBill(m_bill);
    if (!problem) return true;
    ui::message(problem->message, QStringLiteral("提示框"), ui::Icon::Warning);
    if (problem->field == QLatin1String("storeno")) Edt_storeno->setFocus();
    else if (problem->field == QLatin1String("custno")) Edt_Custno->setFocus();
    else if (problem->field == QLatin1String("orderdate")) DTPOrderDate->setFocus();
    else if (problem->row >= 0)
        AdvstGrid1->setCurrent(problem->row, problem->field == QLatin1String("matname") ? "matname" : "unit");
    return false;
}

bool TfrmMat_XchuPos::SaveBill(pos::Result* audited)
{
    // The engine writes the number and the line keys into the bill it saved: from then on a save
    // updates the same bill.
    pos::Bill b = m_bill;
    pos::Result r;
    const auto numberOf = [](const QString& key) { return core::doubt::numberIn("mat_xchumt", key); };
    // A bill other than the one tried under a doubted attempt: that one is asked for first.
    if (m_attempt.inDoubt() && !m_doubted && !core::doubt::beforeWritingAnother(m_attempt, numberOf)) return false;
    const bool retried = m_doubted;
    try {
        if (audited) {
            const pos::SavedAndAudited both = pos::saveAndAuditBill(b, kCaption, m_attempt);
            r = both.saved;
            *audited = both.audited;
        } else {
            r = pos::saveBill(b, kCaption, m_attempt);
        }
    } catch (const db::DbError& e) {
        if (e.kind() == db::DbError::OutcomeUnknown && m_attempt.inDoubt()) enterDoubt(audited != nullptr);
        throw;
    }
    if (retried) endDoubt();
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    m_bill = b;
    AdvstGrid1->linesChanged();
    showHeader();
    EditMode = kEdit;
    m_dirty = false;
    if (retried) ui::message(b.lsh.trimmed() + QStringLiteral(" 已经保存"), QStringLiteral("提示框"), ui::Icon::Info);
    return true;
}

void TfrmMat_XchuPos::enterDoubt(bool settling)
{
    m_doubted = true;
    m_doubtSettles = settling;
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id, Edt_Custno}) e->setReadOnly(true);
    DTPOrderDate->setReadOnly(true);
    AdvstGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TfrmMat_XchuPos::endDoubt()
{
    if (!m_doubted) return;
    m_doubted = false;
    SetEditState();
    Edt_Custno->setReadOnly(EditMode != kAdd || !m_sitesEditable);
}

bool TfrmMat_XchuPos::dropDoubted()
{
    const core::doubt::Leaving l =
        core::doubt::beforeDropping(m_attempt, [](const QString& key) { return core::doubt::numberIn("mat_xchumt", key); });
    if (l.asked.learned == db::Learned::Done) {
        // The receipt the customer takes is the saved bill's.
        m_bill.lsh = l.asked.number;
        if (m_doubtSettles && m_drawerWanted) pos::settle::openDrawerAfterSale(kDeskSection);
        if (m_doubtSettles && m_printWanted) printReceipt(false);
    }
    // Dropped with the outcome unknown, the attempt stays for the next save, which asks first.
    if (l.asked.learned != db::Learned::Unknown || l.go) endDoubt();
    return l.go;
}

bool TfrmMat_XchuPos::doubtKey(QKeyEvent* k)
{
    const auto mods = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    const int key = k->key();
    if (mods == Qt::NoModifier) {
        switch (key) {
        case Qt::Key_F2:
        case Qt::Key_F3:
        case Qt::Key_F8:
            // The retry of what was tried, the bill as it was.
            if (m_doubtSettles) afterSettlement(m_printWanted);
            else if (SaveBill()) NewBill();
            return true;
        case Qt::Key_F5:
        case Qt::Key_F6:
        case Qt::Key_Escape: return false;
        default: break;
        }
    }
    const bool action = (key >= Qt::Key_F1 && key <= Qt::Key_F12) ||
                        (mods != Qt::NoModifier && mods != Qt::ShiftModifier);
    if (!action) return false;
    core::doubt::sayLocked();
    return true;
}

// ---- settlement ----

void TfrmMat_XchuPos::resetCardFunds()
{
    settle::Card none;
    none.cardId = m_card.cardId;
    none.cdNo = m_card.cdNo;
    none.cdName = m_card.cdName;
    none.tel = m_card.tel;
    none.discount.clear();
    takeCardFunds(none);
}

void TfrmMat_XchuPos::takeCardFunds(const settle::Card& c)
{
    m_card.lb = c.lb;
    m_card.lbName = c.lbName;
    m_card.discount = c.discount;
    m_card.pwdFlag = c.pwdFlag;
    m_card.cardPwd = c.cardPwd;
    m_card.cdState = c.cdState;
    m_card.balance = c.balance;
    m_card.points = c.points;
    m_card.avgJf = c.avgJf;
    m_card.avgJe = c.avgJe;
    m_card.avgJeJf = c.avgJeJf;
    m_card.avgJeJe = c.avgJeJe;
    // The card's own texts, as read from the database with every place they have.
    m_bill.pwdFlag = c.pwdFlag.isEmpty() ? QStringLiteral("0") : c.pwdFlag;
    m_bill.kyje = numberOf(c.balance);
    m_bill.kyjf = numberOf(c.points);
}

void TfrmMat_XchuPos::takeCard(const settle::Card& c)
{
    showCard(c);
    StaticText_cd_name->setText(c.loaded() ? c.cdName + "(" + c.lbName + ")" : QString());
    takeCardFunds(c);
}

void TfrmMat_XchuPos::Settle()
{
    if (!editable() || !CheckBill()) return;
    resetCardFunds();
    if (!m_bill.cardId.isEmpty()) {
        if (const auto c = entry::settlementCard(m_bill.cardId)) {
            m_card.discount = c->discount;
            repriceForCard(numberOf(c->discount));
            takeCardFunds(*c);
        }
    }
    TFrmVip_JZ_Zfjs dlg(this);
    dlg.DrawerFlag = DeskSettings.openMoneyBox;
    dlg.PersonsFlag = DeskSettings.renci;
    dlg.CommName = DeskSettings.commName;
    dlg.BaudRate = DeskSettings.baud();
    dlg.setPersons(std::max(1, m_bill.renCi));
    dlg.setAmountDue(TotalAmount);
    settle::Card card = m_card;
    card.cardId = m_bill.cardId;
    card.cdNo = m_bill.cdNo;
    card.cdName = m_bill.cdName;
    card.tel = m_bill.tel;
    if (card.discount.isEmpty()) card.discount = QStringLiteral("100");
    dlg.setCard(card);
    dlg.AvgJf = card.avgJf;
    dlg.AvgJe = card.avgJe;
    dlg.AvgJeJf = card.avgJeJf;
    dlg.AvgJeJe = card.avgJeJe;
    dlg.setPointsEditable(card.cdState == QLatin1String("0"));
    dlg.Reprice = [this](Fixed discount) {
        repriceForCard(discount);
        return TotalAmount;
    };
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;

    const settle::Card back = dlg.card();
    if (!sameText(back.cardId, m_bill.cardId)) takeCard(back);
    if (!m_bill.cardId.isEmpty() && m_bill.cdName.isEmpty()) {
        m_bill.cardId.clear();
        showHeader();
    }
    m_bill.renCi = std::max(1, dlg.persons());
    m_bill.gzNo.clear();
    m_bill.gzName.clear();

    // The settlement step both desks share: tenders, change, cash part and points.
    const settle::Settled done = settle::settled(dlg.tenders(), dlg.change(), TotalAmount, m_card.avgJf);
    m_bill.tenders = done.tenders;
    m_bill.settlement = done.settlement;
    m_bill.xfjf = done.xfjf;
    m_bill.yhMoney = done.tenders.concession;
    m_bill.fkMoney = TotalAmount - done.tenders.concession;
    m_bill.gzQljqk = Fixed();
    m_bill.gzLjqk = Fixed();
    m_drawerWanted = dlg.DrawerWanted;
    afterSettlement(dlg.PrintMark == QLatin1String("F8"));
}

void TfrmMat_XchuPos::SettleOnAccount()
{
    if (!editable() || !CheckBill()) return;
    m_card.pwdFlag = m_card.cdState = m_card.balance = m_card.points = QStringLiteral("0");
    m_card.avgJf = m_card.avgJe = m_card.avgJeJf = m_card.avgJeJe = QStringLiteral("0");
    m_card.cardPwd.clear();
    m_bill.pwdFlag = QStringLiteral("0");
    if (!m_bill.cardId.isEmpty() && m_bill.cdName.isEmpty()) {
        m_bill.cardId.clear();
        showHeader();
    }
    TfrmVip_Jz_Gz dlg(this);
    dlg.PersonsFlag = DeskSettings.renci;
    dlg.setPersons(std::max(1, m_bill.renCi));
    dlg.setAmountDue(TotalAmount);
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;
    m_bill.gzNo = dlg.Edt_gzno->text().trimmed();
    m_bill.gzName = dlg.Edt_gzname->text().trimmed();
    m_bill.renCi = std::max(1, dlg.persons());
    const settle::Settled done = settle::onAccount(TotalAmount);
    m_bill.fkMoney = TotalAmount;
    m_bill.yhMoney = Fixed();
    m_bill.xfjf = done.xfjf;
    m_bill.tenders = done.tenders;
    m_bill.settlement = done.settlement;
    m_bill.gzQljqk = dlg.debtBefore();
    m_bill.gzLjqk = dlg.debtAfter();
    m_drawerWanted = false;
    afterSettlement(dlg.PrintMark == QLatin1String("F8"));
}

void TfrmMat_XchuPos::afterSettlement(bool printWanted)
{
    m_printWanted = printWanted;
    const bool wasNew = m_bill.lsh.trimmed().isEmpty();
    pos::Result r;
    if (!SaveBill(&r)) return;
    const QString lsh = m_bill.lsh.trimmed();
    if (r.ok()) {
        if (m_drawerWanted) pos::settle::openDrawerAfterSale(kDeskSection);
        // The settlement's own receipt; the reprint right governs only Ctrl+P and Ctrl+B.
        if (printWanted) printReceipt(false);
        NewBill();
        // The drawer's or the printer's message may have taken the activation: the cashier
        // scans on without the mouse.
        activateWindow();
        EdtBarcode->setFocus();
        return;
    }
    if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
    if (wasNew) {
        // The bill is held now under its number; the window stays on it.
        LoadHeldBills();
        if (QTreeWidgetItem* n = TreeView1->node(lsh)) TreeView1->setCurrentItem(n);
    } else {
        LoadBill(lsh);
    }
}

// ---- hold, cancel, take back ----

void TfrmMat_XchuPos::HoldBill()
{
    if (audited() || EditMode == kBrowse) return;
    if (TotalQty.isZero() && m_bill.lines.value(0).matno.trimmed().isEmpty()) {
        ui::message(QStringLiteral("无明细，无法保存！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    if (ui::message(QStringLiteral("确定保存？"), QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::OkCancel) !=
        ui::Answer::Ok)
        return;
    if (SaveBill()) NewBill();
}

void TfrmMat_XchuPos::CancelHeldBill()
{
    const QString lsh = m_bill.lsh.trimmed();
    if (audited() || lsh.isEmpty()) return;
    if (ui::message(QStringLiteral("是否确认删除？"), QStringLiteral("提示"), ui::Icon::Question, ui::Buttons::YesNo) !=
        ui::Answer::Yes)
        return;
    const pos::Result r = pos::deleteBill(lsh, kCaption);
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    ui::message(QStringLiteral("该单据 删除成功"), QStringLiteral("提示框"), ui::Icon::Info);
    NewBill();
}

void TfrmMat_XchuPos::TakeHeldBill()
{
    LoadHeldBills();
    QTreeWidgetItem* root = TreeView1->root();
    QTreeWidgetItem* first = root && root->childCount() ? root->child(0) : root;
    TreeView1->setCurrentItem(first);
    if (first && first->parent()) {
        LoadBill(first->text(0));
        EditBill();
    }
}

// ---- audited bills ----

void TfrmMat_XchuPos::UnAudit()
{
    const QString code = core::session().CurrUser.Emp_Code;
    if (!IsAdmin(code) && !CheckPower(code, kForm, "NoCheckNo")) {
        ui::message(QStringLiteral("您不具备\"反审核\"权限!！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    const QString lsh = m_bill.lsh.trimmed();
    if (lsh.isEmpty()) return;
    if (ui::message(QStringLiteral("是否确认要反审核该单据"), QStringLiteral("提示"), ui::Icon::Question,
                    ui::Buttons::YesNo) != ui::Answer::Yes)
        return;
    const pos::Result r = pos::unAuditBill(lsh, kCaption);
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    ui::message(QStringLiteral("该单据审核成功"), QStringLiteral("提示框"), ui::Icon::Info);
    LoadBill(lsh);
}

void TfrmMat_XchuPos::Reprint(bool preview)
{
    if (pos::desk::reprintAllowed(kForm)) printReceipt(preview);
}

void TfrmMat_XchuPos::printReceipt(bool preview)
{
    const QString lsh = m_bill.lsh.trimmed();
    const auto loaded = lsh.isEmpty() ? std::nullopt : entry::loadBill(lsh);
    if (!loaded || !loaded->audited) {
        ui::message(QStringLiteral("已经结算才能补打"), QStringLiteral("提示框"), ui::Icon::None);
        return;
    }
    pos::TicketOptions options;
    options.printExcel = DeskSettings.printExcel;
    options.look = pos::ticketLook();
    const pos::TicketPrinted p =
        pos::printTicket(loaded->bill, pos::TicketFacts{.checkDate = loaded->checkDate, .printCount = loaded->printCount},
                         preview ? QStringLiteral("PreView") : QStringLiteral("PrintOut"), options);
    if (!p.ok()) {
        if (!p.message.isEmpty()) ui::message(p.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    m_printCount = p.printCount;
}

void TfrmMat_XchuPos::CallBackBill()
{
    const QString lsh = TfrmMat_xchuPosQuery::pickBill(this, m_bill.custNo.trimmed()).trimmed();
    if (lsh.isEmpty()) return;
    EditMode = kBrowse;
    SetBrowseState();
    ClearDocument();
    LoadBill(lsh);
}

void TfrmMat_XchuPos::ChangeQuantity()
{
    const int row = AdvstGrid1->currentLine();
    if (!editable() || row < 0 || row >= m_bill.lines.size() || m_bill.lines[row].matname.trimmed().isEmpty()) return;
    const Line& l = m_bill.lines[row];
    TfrmVip_Jz_xgNum d(this);
    d.Edt_matno->setText(l.matno);
    d.Edt_Matname->setText(l.matname);
    d.Edt_zunit->setText(l.zunit);
    d.Edt_unit->setText(l.unit);
    d.Edt_price->setText(AdvstGrid1->text(row, "price"));
    d.Edt_Num->setText(AdvstGrid1->text(row, "num"));
    ui::execDialog(&d);
    if (!d.Picked) return;
    // The new quantity goes into the line as a typed one does.
    AdvstGrid1->setText(row, "num", d.Edt_Num->text().trimmed());
}

void TfrmMat_XchuPos::OpenStandalone(const QString& className, const QString& title, const QString& matNo)
{
    pos::desk::openWindow(this, className, title, [&](QWidget* w) {
        if (auto* e = w->findChild<QLineEdit*>("EdtMatno"); e && !matNo.isEmpty()) e->setText(matNo);
    });
}

QR_REGISTER_WINDOW(TfrmMat_XchuPos, Modal);
