#include "pos/UfrmMat_XchuPos.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "pos/DeskWindows.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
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
const QString kBrowse = QStringLiteral("浏览");
const QString kAdd = QStringLiteral("增加");
const QString kEdit = QStringLiteral("修改");

// The edits the cashier does not see; they keep the bill's other texts. Its money is kept typed
// (m_money), never in an edit.
const char* const kHiddenFields[] = {
    "EdtOrd", "Edtcheckman", "Edtcheckman_name", "EdtCheckDate", "Edtisprint", "Edt_Deptno", "Edt_Deptname",
    "Edt_LLNo", "Edt_LLName", "Edt_flno", "Edt_flname", "Edtsgh", "Edthh", "Edt_PayMent", "Edt_delivery",
    "Edt_cd_name", "Edt_Tel", "Edt_pwdFlag", "Edt_CardValue", "Edt_Sjjf",
    "Edt_cd_no", "Edt_lb", "Edt_lbna", "Edt_vipDiscount", "Edt_CardPwd", "Edt_cdState", "Edt_avgjf",
    "Edt_avgje", "Edt_avgje_jf", "Edt_avgje_je", "Edt_gzNo", "Edt_gzname", "Edt_RenCi", "Edt_DeskNum"};

// The numeric line columns: typed values behind their cells, shown in these formats.
bool numericColumn(const QString& f)
{
    static const QStringList fields{"hsl", "price", "discount", "num", "hsnum", "zkmoney", "almoney", "cbprice"};
    return fields.contains(f);
}

Fixed numberOf(const QString& text)
{
    bool ok = false;
    const Fixed f = Fixed::fromString(text.trimmed(), &ok);
    return ok ? f : Fixed();
}

bool sameText(const QString& a, const QString& b) { return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0; }

const TSysSet& sys() { return core::session().SysSet; }

// A chooser of another window, reached by its name: preset its edits, run it, read it back.
class Chooser {
public:
    Chooser(const char* className, QWidget* parent)
        : m_owner(core::createWindow(QString::fromLatin1(className), parent)), m_dialog(qobject_cast<QDialog*>(m_owner.get()))
    {
    }
    void set(const char* property, const QString& value)
    {
        if (m_dialog) m_dialog->setProperty(property, value);
    }
    QLineEdit* edit(const char* name) const { return m_dialog ? m_dialog->findChild<QLineEdit*>(name) : nullptr; }
    void preset(const char* name, const QString& text)
    {
        if (QLineEdit* e = edit(name)) e->setText(text);
    }
    // True when the chooser was confirmed.
    bool run()
    {
        if (!m_dialog) return false;
        const int result = ui::execDialog(m_dialog);
        const QVariant picked = m_dialog->property("Picked");
        return picked.isValid() ? picked.toInt() != 0 : result == QDialog::Accepted;
    }
    QString text(const char* name) const
    {
        QLineEdit* e = edit(name);
        return e ? e->text().trimmed() : QString();
    }
    QDialog* dialog() const { return m_dialog; }

private:
    std::unique_ptr<QWidget> m_owner;
    QDialog* m_dialog;
};

QString money(Fixed f) { return f.format(sys().MoneyFmt); }

QString shown(const QString& f, Fixed v)
{
    if (f == QLatin1String("zkmoney") || f == QLatin1String("almoney")) return money(v);
    if (f == QLatin1String("price") || f == QLatin1String("cbprice")) return v.format(sys().PriceFmt);
    if (f == QLatin1String("num")) return v.format(sys().NumFmt);
    return v.format("0.####");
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

TfrmMat_XchuPos::~TfrmMat_XchuPos() { qApp->removeEventFilter(this); }

QLineEdit* TfrmMat_XchuPos::field(const QString& objectName) const { return m_fields.value(objectName); }

bool TfrmMat_XchuPos::audited() const { return StaticText9 && !StaticText9->isHidden(); }

// ---- layout ----

void TfrmMat_XchuPos::buildUi()
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    TopStrip = new pos::widgets::TopStrip(kCaption, this);
    v->addWidget(TopStrip);
    v->addWidget(buildHeader());

    AdvstGrid1 = new FooterLineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    const bool cg = UseCgUnit;
    AdvstGrid1->setColumns({
        {.field = "matno", .title = "物料编号", .width = 110},
        {.field = "matname", .title = "品名", .width = 180, .readOnly = true},
        {.field = "gg", .title = "规格", .width = 80, .readOnly = true},
        {.field = "colorid", .title = "颜色", .visible = false, .readOnly = true},
        {.field = "zunit", .title = "单位", .width = 50, .readOnly = true},
        {.field = "unit", .title = "采购单位", .visible = cg, .readOnly = true},
        {.field = "hsl", .title = "换算率", .visible = cg, .readOnly = true},
        {.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = sys().PriceDec, .width = 80},
        {.field = "discount", .title = "折扣%", .kind = GridColumn::Integer, .width = 60},
        {.field = "num", .title = "数量", .kind = GridColumn::Number, .decimals = sys().NumDec, .width = 70},
        {.field = "hsnum", .title = "换算数", .visible = cg, .readOnly = true},
        {.field = "zkmoney", .title = "折扣金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec, .width = 80,
         .readOnly = true},
        {.field = "almoney", .title = "金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec, .width = 80},
        {.field = "cbprice", .title = "成本价", .kind = GridColumn::Number, .decimals = sys().PriceDec,
         .visible = false},
        {.field = "remark", .title = "备注", .width = 120},
    });
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField("matno");
    AdvstGrid1->setLineTable("Mat_Xchudt");
    AdvstGrid1->setWidthKey(kForm + "!@#AdvstGrid1");
    connect(AdvstGrid1, &LineGrid::cellChanged, this, guardedSlot([this](int row, const QString& f) {
        if (!m_filling) AdvstGrid1SetEditText(row, f);
    }));
    connect(AdvstGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            guardedSlot([this](const QModelIndex& cur, const QModelIndex&) {
                if (cur.isValid()) AdvstGrid1ClickCell(cur.row());
            }));
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, guardedSlot([this](const QModelIndex& i) {
        // A click on the last line once it holds goods opens the next one.
        if (EditMode != kBrowse && !audited() && i.row() == lastRow() && !cell(i.row(), "matname").isEmpty())
            appendRow();
    }));
    connect(AdvstGrid1, &QAbstractItemView::doubleClicked, this, guardedSlot([this](const QModelIndex& i) {
        if (AdvstGrid1->fieldOf(i.column()) == QLatin1String("matno")) AddGoodsLines();
        else if (AdvstGrid1->fieldOf(i.column()) == QLatin1String("remark") && EditMode != kBrowse && !audited()) {
            Chooser q("TfrmBRemarkQ", this);
            if (q.run() && !q.text("Edit1").isEmpty()) setCell(i.row(), "remark", q.text("Edit1"));
        }
    }));

    TreeView1 = new HeldBillTree(QStringLiteral("【零售挂单列表】"), this);
    connect(TreeView1, &HeldBillTree::billClicked, this, guardedSlot([this](const QString& n) {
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

    // The fields the cashier does not see.
    auto* hidden = new QWidget(this);
    hidden->setObjectName("PnlHidden");
    hidden->hide();
    for (const char* n : kHiddenFields) {
        auto* e = new QLineEdit(hidden);
        e->setObjectName(QString::fromLatin1(n));
        m_fields.insert(e->objectName(), e);
    }
    // The header panel's own edits are fields too.
    for (QLineEdit* e : {Edt_lsh, Edt_Custno, Edt_Custname, Edt_storeno, Edt_storename, Edtman, Edtman_name,
                         Edtmandate, Edtremark, EdtBarcode, Edt_Card_id, Edt_zdiscount})
        m_fields.insert(e->objectName(), e);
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
    connect(Edt_storeno, &QLineEdit::textChanged, this, guardedSlot([this](const QString& code) {
        if (!m_filling && EditMode != kBrowse) Edt_storename->setText(entry::storeName(code));
    }));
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
    if (!m_dirty || audited() || EditMode == kBrowse) return true;
    bool lines = false;
    for (int r = 0; r < AdvstGrid1->lineCount() && !lines; ++r) lines = !cell(r, "matno").isEmpty();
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
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Card_id && EditMode != kBrowse && !audited() &&
        !Edt_Card_id->isReadOnly()) {
        Chooser q("TfrmVip_CardinfoQ", this);
        q.set("ChooseMode", QStringLiteral("all"));
        if (q.run() && !q.text("Edit1").isEmpty()) {
            if (!field("Edt_cd_name")->text().isEmpty()) unloadCard();
            Edt_Card_id->setText(q.text("Edit1"));
            CardEnter();
        }
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Custno && !Edt_Custno->isReadOnly()) {
        Chooser q("TfrmBCounterQ", this);
        q.set("ChooseMode", QStringLiteral("123"));
        if (q.run() && !q.text("Edit1").isEmpty()) Edt_Custno->setText(q.text("Edit1"));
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
        if (EditMode == kBrowse || audited()) return false;
        if (enter) {
            if (!field("Edt_cd_name")->text().trimmed().isEmpty()) EdtBarcode->setFocus();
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
    const QString f = AdvstGrid1->currentField();
    const int row = AdvstGrid1->currentLine();
    const bool open = EditMode != kBrowse && !audited();
    switch (k->key()) {
    case Qt::Key_Delete:
        if (open) DeleteLine();
        return true;
    case Qt::Key_Insert:
        return true;   // named on the F1 label; no action
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (open && f == QLatin1String("matno")) AddGoodsLines();
        if (open && f == QLatin1String("remark") && row >= 0 && !cell(row, "remark").isEmpty())
            if (const auto name = entry::remarkName(cell(row, "remark"))) setCell(row, "remark", *name);
        return false;
    case Qt::Key_Down:
        if (open && f == QLatin1String("remark") && row >= 0 && row < lastRow() && cell(row + 1, "remark").isEmpty())
            setCell(row + 1, "remark", cell(row, "remark"));
        return false;
    default: return false;
    }
}

bool TfrmMat_XchuPos::handleKey(QKeyEvent* k)
{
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
            OpenStandalone("TfrmMat_kcDuoQ", QStringLiteral("物料库存"), r >= 0 ? cell(r, "matno") : QString());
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
    for (const char* n : {"Edt_Deptno", "Edt_LLNo", "Edt_flno", "Edtsgh", "Edthh", "Edt_PayMent", "Edt_delivery"})
        field(n)->setReadOnly(true);
    DTPOrderDate->setReadOnly(true);
    Edt_storeno->setReadOnly(true);
    Edt_Custno->setReadOnly(true);
    AdvstGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvstGrid1->clearPendingDeletes();
}

void TfrmMat_XchuPos::SetEditState()
{
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id}) e->setReadOnly(false);
    for (const char* n : {"Edt_LLNo", "Edt_flno", "Edthh", "Edt_PayMent", "Edt_delivery"})
        field(n)->setReadOnly(false);
    DTPOrderDate->setReadOnly(false);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
}

void TfrmMat_XchuPos::ClearDocument()
{
    m_filling = true;
    AdvstGrid1->clearLines();
    AdvstGrid1->setCurrent(0, "matno");
    for (QLineEdit* e : {Edt_lsh, Edtman, Edtman_name, Edtremark, Edtmandate, Edt_storeno, Edt_storename,
                         Edt_Custno, Edt_Custname, Edt_Card_id})
        e->clear();
    for (const char* n : {"Edtcheckman", "Edtcheckman_name", "EdtCheckDate", "EdtOrd", "Edt_Deptno", "Edt_Deptname",
                          "Edtsgh", "Edthh", "Edt_LLNo", "Edt_LLName", "Edt_flno", "Edt_flname", "Edt_PayMent",
                          "Edt_delivery", "Edt_cd_name", "Edt_cd_no", "Edt_Tel", "Edt_lb", "Edt_lbna",
                          "Edt_CardPwd", "Edt_avgje", "Edt_gzNo", "Edt_gzname"})
        field(n)->clear();
    DTPOrderDate->setDate(DTPOrderDate->minimumDate());
    field("Edtisprint")->setText("0");
    setWholeDiscount(Fixed(100));
    field("Edt_vipDiscount")->setText("100");
    for (const char* n : {"Edt_pwdFlag", "Edt_cdState", "Edt_CardValue", "Edt_Sjjf", "Edt_avgjf", "Edt_avgje_jf",
                          "Edt_avgje_je", "Edt_DeskNum"})
        field(n)->setText("0");
    m_money = {};
    field("Edt_RenCi")->setText("1");
    StaticText_cd_name->clear();
    for (int c = 0; c < Sg2->columnCount(); ++c)
        if (c != 1) Sg2->setItem(0, c, new QTableWidgetItem);
    m_filling = false;
    m_printCount = 0;
    LoadHeldBills();
}

void TfrmMat_XchuPos::NewBill()
{
    m_attempt.renew();
    EditMode = kAdd;
    SetEditState();
    ClearDocument();
    CalcTotals();
    StaticText9->hide();
    const core::Session& s = core::session();
    const QDateTime now = db::serverNow();
    Edtmandate->setText(db::dateText(now.date()));
    DTPOrderDate->setDate(now.date());
    Edtman->setText(s.CurrUser.Emp_Code);
    Edtman_name->setText(s.CurrUser.Emp_Name);
    const QStringList sites = entry::operatorSites(s.CurrUser.Emp_Code);
    m_sitesEditable = sites.size() > 1;
    Edt_Custno->setReadOnly(!m_sitesEditable);
    if (!sites.isEmpty()) Edt_Custno->setText(sites.first());
    if (Edt_Custname->text().isEmpty()) {
        const QStringList stores = entry::activeStores();
        if (stores.size() == 1) Edt_storeno->setText(stores.first());
    }
    m_dirty = false;
    EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::setSite(const QString& code)
{
    const auto site = entry::site(code);
    Edt_Custname->setText(site ? site->name : QString());
    Edt_storeno->setText(site ? site->storeNo : QString());
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + Edt_Custname->text());
}

void TfrmMat_XchuPos::LoadHeldBills() { TreeView1->setNumbers(entry::heldBills(Edt_Custno->text())); }

bool TfrmMat_XchuPos::EditBill()
{
    const QString lsh = Edt_lsh->text().trimmed();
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
    m_attempt.renew();
    const auto loaded = entry::loadBill(number);
    if (!loaded) return;
    const pos::Bill& b = loaded->bill;
    m_filling = true;
    Edt_lsh->setText(b.lsh);
    DTPOrderDate->setDate(b.orderdate.isValid() ? b.orderdate : DTPOrderDate->minimumDate());
    Edtman->setText(b.man);
    Edtman_name->setText(b.manName);
    if (!loaded->manDate.isEmpty()) Edtmandate->setText(loaded->manDate);
    Edt_storeno->setText(b.storeNo);
    Edt_storename->setText(b.storeName);
    Edt_Custno->setText(b.custNo);
    Edt_Custname->setText(b.custName);
    Edtremark->setText(b.remarks);
    auto set = [this](const char* n, const QString& v) { field(n)->setText(v); };
    set("EdtOrd", QString());
    set("Edtcheckman", loaded->checkMan);
    set("Edtcheckman_name", loaded->checkManName);
    set("EdtCheckDate", loaded->checkDate);
    set("Edtisprint", QString::number(loaded->printCount));
    set("Edt_Deptno", b.deptNo);
    set("Edt_Deptname", b.deptName);
    set("Edt_LLNo", b.llNo);
    set("Edt_LLName", b.llName);
    set("Edt_flno", b.flNo);
    set("Edt_flname", b.flName);
    set("Edtsgh", b.sgh);
    set("Edthh", b.hh);
    set("Edt_PayMent", b.payment);
    set("Edt_delivery", b.delivery);
    if (b.zdiscount.isZero()) {
        Edt_zdiscount->clear();
        m_discount = Fixed(100);
    } else {
        setWholeDiscount(b.zdiscount);
    }
    Edt_Card_id->setText(b.cardId);
    set("Edt_cd_no", b.cdNo);
    set("Edt_cd_name", b.cdName);
    StaticText_cd_name->setText(b.cdName);
    set("Edt_Tel", b.tel);
    set("Edt_pwdFlag", b.pwdFlag);
    set("Edt_CardValue", b.kyje.format("0.####"));
    set("Edt_Sjjf", b.kyjf.format("0.####"));
    m_money = Money{.fkMoney = b.fkMoney,
                    .yhMoney = b.yhMoney,
                    .kyje = b.kyje,
                    .kyjf = b.kyjf,
                    .xfjf = b.xfjf,
                    .tenders = b.tenders,
                    .settlement = b.settlement,
                    .gzQljqk = b.gzQljqk,
                    .gzLjqk = b.gzLjqk};
    set("Edt_gzNo", b.gzNo);
    set("Edt_gzname", b.gzName);
    set("Edt_RenCi", QString::number(b.renCi));
    set("Edt_DeskNum", b.deskNum);
    m_printCount = loaded->printCount;
    TopStrip->setWelcome(QStringLiteral("欢迎光临 ") + b.custName);
    StaticText9->setVisible(loaded->audited);

    // The lines, as stored; no empty line follows them.
    AdvstGrid1->clearLines();
    AdvstGrid1->setLineCount(std::max<int>(1, int(b.lines.size())));
    for (int r = 0; r < b.lines.size(); ++r) {
        const pos::BillLine& l = b.lines[r];
        AdvstGrid1->setOrd(r, l.ord);
        AdvstGrid1->setText(r, "matno", l.matno);
        AdvstGrid1->setText(r, "matname", l.matname);
        AdvstGrid1->setText(r, "gg", l.gg);
        AdvstGrid1->setText(r, "colorid", l.colorid);
        AdvstGrid1->setText(r, "zunit", l.zunit);
        AdvstGrid1->setText(r, "unit", l.unit);
        setNumber(r, "hsl", l.hsl);
        setNumber(r, "price", l.price);
        setNumber(r, "discount", l.discount);
        setNumber(r, "num", l.num);
        setNumber(r, "hsnum", l.hsnum());
        setNumber(r, "zkmoney", l.amount());
        setNumber(r, "almoney", l.amount());
        setNumber(r, "cbprice", l.cbprice);
        AdvstGrid1->setText(r, "remark", l.remark);
    }
    AdvstGrid1->clearPendingDeletes();
    m_filling = false;
    CalcTotals();
    m_dirty = false;
}

// ---- line entry ----

QString TfrmMat_XchuPos::cell(int row, const QString& f) const { return AdvstGrid1->text(row, f).trimmed(); }

Fixed TfrmMat_XchuPos::cellNumber(int row, const QString& f) const { return AdvstGrid1->value(row, f).value_or(Fixed()); }

void TfrmMat_XchuPos::setNumber(int row, const QString& f, Fixed v) { setNumberShown(row, f, v, shown(f, v)); }

void TfrmMat_XchuPos::setNumberShown(int row, const QString& f, Fixed v, const QString& text)
{
    const bool was = m_filling;
    m_filling = true;
    AdvstGrid1->setValue(row, f, v, text);
    m_filling = was;
}

bool TfrmMat_XchuPos::takeTyped(int row, const QString& f)
{
    if (!numericColumn(f) || AdvstGrid1->value(row, f)) return true;
    const QString text = cell(row, f);
    bool ok = text.isEmpty();
    const Fixed v = ok ? Fixed() : Fixed::fromString(text, &ok);
    if (!ok) {
        setNumberShown(row, f, Fixed(), QString());
        ui::message("\"" + text + "\" 不是有效的数字,请重新输入！", QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    // An amount is money: to the cent. An empty cell stays empty, worth 0.
    const Fixed kept = f == QLatin1String("almoney") ? v.rounded(2) : v;
    setNumberShown(row, f, kept, text.isEmpty() ? QString() : shown(f, kept));
    return true;
}

int TfrmMat_XchuPos::lastRow() const { return AdvstGrid1->lineCount() - 1; }

void TfrmMat_XchuPos::appendRow() { AdvstGrid1->setLineCount(AdvstGrid1->lineCount() + 1); }

void TfrmMat_XchuPos::setCell(int row, const QString& f, const QString& text)
{
    const bool was = m_filling;
    m_filling = true;
    AdvstGrid1->setText(row, f, text);
    m_filling = was;
}

Fixed TfrmMat_XchuPos::wholeDiscount() const { return m_discount; }

void TfrmMat_XchuPos::setWholeDiscount(Fixed d)
{
    m_discount = d;
    Edt_zdiscount->setText(d.format("0.##"));
}

void TfrmMat_XchuPos::takeWholeDiscount(const QString& typed)
{
    bool ok = false;
    const Fixed d = Fixed::fromString(typed.trimmed(), &ok);
    m_discount = ok ? d : Fixed(100);
}

void TfrmMat_XchuPos::AdvstGrid1SetEditText(int row, const QString& f)
{
    if (EditMode == kBrowse || audited() || row < 0 || row >= AdvstGrid1->lineCount()) return;
    m_dirty = true;
    // What the cashier typed is taken once, as a number; from then on the cell's value counts.
    takeTyped(row, f);
    auto amounts = [&] {
        const Fixed a = pos::lineAmount(cellNumber(row, "price"), cellNumber(row, "num"), cellNumber(row, "discount"));
        setNumber(row, "zkmoney", a);
        setNumber(row, "almoney", a);
    };
    auto hsnum = [&] { setNumber(row, "hsnum", cellNumber(row, "num") * cellNumber(row, "hsl")); };
    if (f == QLatin1String("matno")) {
        const QString code = cell(row, "matno");
        auto clearGoods = [&](bool all) {
            for (const char* c : {"matname", "gg", "colorid", "zunit"}) setCell(row, c, QString());
            setNumber(row, "cbprice", Fixed());
            if (all)
                for (const char* c : {"unit", "hsl", "price"}) setCell(row, c, QString());
        };
        if (!code.isEmpty() && SdfsFlag == QLatin1String("0")) {
            for (int r = 0; r < AdvstGrid1->lineCount(); ++r) {
                if (r == row || !sameText(cell(r, "matno"), code)) continue;
                setCell(row, "matno", QString());
                ui::message(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), QStringLiteral("提示框"),
                            ui::Icon::Warning);
                clearGoods(false);
                AdvstGrid1->setCurrent(r, "matno");
                CalcTotals();
                return;
            }
        }
        const auto line = code.isEmpty() ? std::nullopt : entry::baseUnitLine(code, m_goodsScope);
        if (!line) {
            clearGoods(true);
            CalcTotals();
            return;
        }
        setCell(row, "matname", line->matname);
        setCell(row, "gg", line->gg);
        setCell(row, "colorid", QString());
        setCell(row, "zunit", line->zunit);
        setNumber(row, "cbprice", line->cbprice);
        setCell(row, "unit", line->zunit);
        setNumber(row, "hsl", Fixed(1));
        setNumber(row, "price", line->price);
        if (cell(row, "discount").isEmpty()) setNumber(row, "discount", wholeDiscount());
        hsnum();
        amounts();
        if (const auto st = entry::stock(code, Edt_storeno->text())) setNumber(row, "cbprice", st->price);
    } else if (f == QLatin1String("hsl")) {
        hsnum();
    } else if (f == QLatin1String("num")) {
        hsnum();
        amounts();
    } else if (f == QLatin1String("price") || f == QLatin1String("discount")) {
        amounts();
    } else if (f == QLatin1String("almoney")) {
        const Fixed n = cellNumber(row, "num");
        if (!n.isZero()) {
            setNumber(row, "zkmoney", cellNumber(row, "almoney"));
            if (cell(row, "discount").isEmpty()) setNumber(row, "discount", wholeDiscount());
            // A discount of 0 leaves no price that gives the amount: the price stays.
            if (const auto p = pos::priceForAmount(cellNumber(row, "almoney"), n, cellNumber(row, "discount")))
                setNumber(row, "price", *p);
        }
    }
    CalcTotals();
}

void TfrmMat_XchuPos::CalcTotals()
{
    const pos::Totals t = pos::totals(linesByRow());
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
    if (EditMode == kBrowse || audited() || Edt_zdiscount->text().trimmed().isEmpty()) return;
    for (int r = 0; r < AdvstGrid1->lineCount(); ++r) {
        if (cell(r, "matno").isEmpty() || keep.contains(r)) continue;
        setNumber(r, "discount", d);
        const Fixed a = pos::lineAmount(cellNumber(r, "price"), cellNumber(r, "num"), d);
        setNumber(r, "zkmoney", a);
        setNumber(r, "almoney", a);
        m_dirty = true;
    }
    CalcTotals();
}

void TfrmMat_XchuPos::repriceForCard(Fixed cardDiscount)
{
    const Fixed old = wholeDiscount();
    if (cardDiscount == old && !Edt_zdiscount->text().trimmed().isEmpty()) return;
    // Lines whose discount was typed apart from the whole sale's keep it unless the cashier says.
    QList<int> own;
    for (int r = 0; r < AdvstGrid1->lineCount(); ++r)
        if (!cell(r, "matno").isEmpty() && cellNumber(r, "discount") != old) own << r;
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
    if (row < 0 || row >= AdvstGrid1->lineCount()) return;
    for (int c = 2; c < Sg2->columnCount(); ++c)
        if (c - 1 < AdvstGrid1->model()->columnCount()) Sg2->setColumnWidth(c, AdvstGrid1->columnWidth(c - 1));
    if (cell(row, "matname").isEmpty()) return;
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
    const QString code = cell(row, "matno");
    const QString unit = cell(row, "unit");
    if (sameText(text(0), code) && sameText(text(7), unit)) return;
    if (!sameText(text(0), code)) {
        for (int c = 0; c < Sg2->columnCount(); ++c)
            if (c != 1) put(c, QString());
        put(0, code);
        put(2, code);
        put(3, cell(row, "matname"));
        put(4, cell(row, "gg"));
        put(5, cell(row, "colorid"));
        put(6, cell(row, "zunit"));
        put(7, cell(row, "zunit"));
        put(8, "1");
        const auto st = entry::stock(code, Edt_storeno->text());
        m_onHand = st ? st->num : Fixed();
        const QString n = st ? st->num.format("0.####") : QString();
        put(12, n);
        put(11, n);
    }
    put(7, unit);
    put(8, cell(row, "hsl"));
    const Fixed rate = cellNumber(row, "hsl");
    put(11, rate.isZero() ? text(12) : (m_onHand / rate).format("0.####"));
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
        // The goods chooser belongs to the goods windows; it is reached by its name.
        Chooser q("TfrmBMatsQ", this);
        q.set("ChooseMode", QStringLiteral("all"));
        q.preset("Edt_Matno", text.trimmed());
        if (q.run()) {
            matNo = q.text("Edit1");
            unit = q.text("Edit4");
        }
    }
    return !matNo.isEmpty() && !unit.isEmpty();
}

void TfrmMat_XchuPos::EdtBarcodeEnter()
{
    if (EditMode == kBrowse || audited()) return;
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
    if (const int r = pos::repeatScanLine(linesByRow(), matNo, unit, SdfsFlag); r >= 0) {
        setNumber(r, "num", cellNumber(r, "num") + Fixed(1));
        AdvstGrid1SetEditText(r, "num");
        AdvstGrid1ClickCell(r);
        AdvstGrid1->setCurrent(r, "num");
        EdtBarcode->clear();
        return;
    }
    if (!cell(lastRow(), "matno").isEmpty()) appendRow();
    const int r = lastRow();
    setCell(r, "matno", matNo);
    AdvstGrid1SetEditText(r, "matno");
    if (!cell(r, "matno").isEmpty()) {
        setNumber(r, "num", cellNumber(r, "num") + Fixed(1));
        AdvstGrid1SetEditText(r, "num");
        AdvstGrid1ClickCell(r);
        AdvstGrid1->setCurrent(r, "num");
        appendRow();
    }
    EdtBarcode->clear();
    EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::AddGoodsLines()
{
    if (EditMode == kBrowse || audited()) return;
    if (Edt_storename->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("仓库不存在,则无法精确的找出所需物料,请输入仓库！"), QStringLiteral("提示框"),
                    ui::Icon::Warning);
        Edt_storeno->setFocus();
        return;
    }
    Chooser q("TfrmBMatDuoQ", this);
    q.set("ChooseMode", QStringLiteral("matlb"));
    q.set("KcStoreNo", Edt_storeno->text().trimmed());
    const int start = std::max(0, AdvstGrid1->currentLine());
    q.preset("Edt_Matno", cell(start, "matno"));
    if (!q.run()) return;
    QStringList codes;
    if (auto* view = q.dialog()->findChild<QAbstractItemView*>("StringGrid2"); view && view->model()) {
        const QAbstractItemModel* m = view->model();
        int codeCol = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().trimmed() == QLatin1String("编号")) codeCol = c;
        for (int r = 0; r < m->rowCount(); ++r) codes << m->index(r, codeCol).data().toString().trimmed();
    }
    int row = start;
    for (const QString& code : codes) {
        if (code.isEmpty()) continue;
        if (SdfsFlag == QLatin1String("0")) {
            for (int r = 0; r < AdvstGrid1->lineCount(); ++r) {
                if (r == row || !sameText(cell(r, "matno"), code)) continue;
                ui::message("材料编码\"" + code + "\"与第" + QString::number(r + 1) + "行重复", QStringLiteral("提示框"),
                            ui::Icon::Warning);
                AdvstGrid1->setCurrent(r, "matno");
                CalcTotals();
                return;
            }
        }
        if (row > lastRow()) appendRow();
        setCell(row, "matno", code);
        AdvstGrid1SetEditText(row, "matno");
        if (cellNumber(row, "num").isZero()) {
            setNumber(row, "num", Fixed(1));
            AdvstGrid1SetEditText(row, "num");
        }
        ++row;
    }
    CalcTotals();
}

void TfrmMat_XchuPos::DeleteLine()
{
    if (EditMode == kBrowse || audited()) return;
    // A saved line leaves its key for the next save (LineGrid keeps it as a pending delete).
    const int row = AdvstGrid1->currentLine();
    if (row < 0) return;
    m_dirty = true;
    AdvstGrid1->deleteLines(row, 1);
    if (AdvstGrid1->lineCount() == 0) AdvstGrid1->setLineCount(1);
    CalcTotals();
}

// ---- member card ----

void TfrmMat_XchuPos::CardTyped()
{
    if (!field("Edt_cd_name")->text().trimmed().isEmpty()) unloadCard();
}

void TfrmMat_XchuPos::unloadCard()
{
    for (const char* n : {"Edt_cd_name", "Edt_cd_no", "Edt_Tel", "Edt_lb", "Edt_lbna"}) field(n)->clear();
    field("Edt_vipDiscount")->setText("100");
    StaticText_cd_name->clear();
    repriceForCard(Fixed(100));
}

void TfrmMat_XchuPos::showCard(const settle::Card& c)
{
    Edt_Card_id->setText(c.cardId);
    field("Edt_cd_no")->setText(c.cdNo);
    field("Edt_cd_name")->setText(c.cdName);
    field("Edt_Tel")->setText(c.tel);
    field("Edt_lb")->setText(c.lb);
    field("Edt_lbna")->setText(c.lbName);
    field("Edt_vipDiscount")->setText(c.discount);
    StaticText_cd_name->setText(c.cdName + "(" + c.lbName + ")");
    repriceForCard(numberOf(c.discount));
    m_dirty = true;
    EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::CardEnter()
{
    const QString typed = Edt_Card_id->text().trimmed();
    if (typed.isEmpty()) return;
    const settle::Lookup found = settle::lookupCard(typed);
    if (found.kind == settle::Lookup::One) {
        showCard(found.card);
        return;
    }
    if (found.kind == settle::Lookup::None) {
        ui::message(QStringLiteral("卡号 不存在！或已失效！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    Chooser q("TfrmVip_CardinfoQ", this);
    q.set("ChooseMode", QStringLiteral("all"));
    q.preset("Edt_tel", typed);
    if (!q.run() || q.text("Edit1").isEmpty()) return;
    Edt_Card_id->setText(q.text("Edit1"));
    if (const auto card = settle::issuedCard(q.text("Edit1"))) showCard(*card);
}

// ---- check and save ----

pos::Bill TfrmMat_XchuPos::billFromScreen() const
{
    auto t = [this](const char* n) { return field(n)->text().trimmed(); };
    pos::Bill b;
    b.lsh = Edt_lsh->text().trimmed();
    b.orderdate = DTPOrderDate->date() == DTPOrderDate->minimumDate() ? QDate() : DTPOrderDate->date();
    b.deptNo = t("Edt_Deptno");
    b.deptName = t("Edt_Deptname");
    b.storeNo = Edt_storeno->text().trimmed();
    b.storeName = Edt_storename->text().trimmed();
    b.llNo = t("Edt_LLNo");
    b.llName = t("Edt_LLName");
    b.custNo = Edt_Custno->text().trimmed();
    b.custName = Edt_Custname->text().trimmed();
    b.man = Edtman->text().trimmed();
    b.manName = Edtman_name->text().trimmed();
    b.manDate = Edtmandate->text().trimmed();
    b.remarks = Edtremark->text().trimmed();
    b.zdiscount = Edt_zdiscount->text().trimmed().isEmpty() ? Fixed(100) : wholeDiscount();
    b.sgh = t("Edtsgh");
    b.hh = t("Edthh");
    b.payment = t("Edt_PayMent");
    b.delivery = t("Edt_delivery");
    b.flNo = t("Edt_flno");
    b.flName = t("Edt_flname");
    b.fkMoney = m_money.fkMoney;
    b.yhMoney = m_money.yhMoney;
    b.cardId = Edt_Card_id->text().trimmed();
    b.cdNo = t("Edt_cd_no");
    b.cdName = t("Edt_cd_name");
    b.tel = t("Edt_Tel");
    b.pwdFlag = t("Edt_pwdFlag").isEmpty() ? QStringLiteral("0") : t("Edt_pwdFlag");
    b.kyje = m_money.kyje;
    b.kyjf = m_money.kyjf;
    b.xfjf = m_money.xfjf;
    b.tenders = m_money.tenders;
    b.settlement = m_money.settlement;
    b.gzNo = t("Edt_gzNo");
    b.gzName = t("Edt_gzname");
    b.gzQljqk = m_money.gzQljqk;
    b.gzLjqk = m_money.gzLjqk;
    b.renCi = std::max(1, t("Edt_RenCi").toInt());
    b.deskNum = t("Edt_DeskNum").isEmpty() ? QStringLiteral("0") : t("Edt_DeskNum");
    for (int r = 0; r < AdvstGrid1->lineCount(); ++r)
        if (!cell(r, "matno").isEmpty() || AdvstGrid1->ord(r).toLongLong() > 0) b.lines << lineAt(r);
    for (const QVariant& ord : AdvstGrid1->pendingDeletes()) b.removedOrds << ord.toLongLong();
    return b;
}

QList<pos::BillLine> TfrmMat_XchuPos::linesByRow() const
{
    QList<pos::BillLine> lines;
    for (int r = 0; r < AdvstGrid1->lineCount(); ++r) lines << lineAt(r);
    return lines;
}

pos::BillLine TfrmMat_XchuPos::lineAt(int r) const
{
    pos::BillLine l;
    l.ord = AdvstGrid1->ord(r).toLongLong();
    l.matno = cell(r, "matno");
    l.matname = cell(r, "matname");
    l.gg = cell(r, "gg");
    l.colorid = cell(r, "colorid");
    l.zunit = cell(r, "zunit");
    l.unit = cell(r, "unit");
    l.hsl = cellNumber(r, "hsl");
    l.price = cellNumber(r, "price");
    l.discount = cellNumber(r, "discount");
    l.num = cellNumber(r, "num");
    l.cbprice = cellNumber(r, "cbprice");
    l.remark = cell(r, "remark");
    // An amount the price does not give was typed: it is stored as it stands.
    if (const Fixed a = cellNumber(r, "almoney"); a != l.amount()) l.typedAmount = a;
    return l;
}

bool TfrmMat_XchuPos::CheckBill()
{
    const pos::Bill b = billFromScreen();
    const auto problem = pos::checkBill(b);
    if (!problem) return true;
    ui::message(problem->message, QStringLiteral("提示框"), ui::Icon::Warning);
    if (problem->field == QLatin1String("storeno")) Edt_storeno->setFocus();
    else if (problem->field == QLatin1String("custno")) Edt_Custno->setFocus();
    else if (problem->field == QLatin1String("orderdate")) DTPOrderDate->setFocus();
    else if (problem->row >= 0) {
        // Lines without a code were left out of the bill: find the grid row of that line.
        int seen = -1;
        for (int r = 0; r < AdvstGrid1->lineCount(); ++r) {
            if (cell(r, "matno").isEmpty() && AdvstGrid1->ord(r).toLongLong() <= 0) continue;
            if (++seen == problem->row) {
                AdvstGrid1->setCurrent(r, problem->field == QLatin1String("matname") ? "matname" : "unit");
                break;
            }
        }
    }
    return false;
}

bool TfrmMat_XchuPos::SaveBill(pos::Result* audited)
{
    pos::Bill b = billFromScreen();
    QList<int> rows;   // the grid row of each line handed over
    for (int r = 0; r < AdvstGrid1->lineCount(); ++r)
        if (!cell(r, "matno").isEmpty() || AdvstGrid1->ord(r).toLongLong() > 0) rows << r;
    const QList<pos::BillLine> handed = b.lines;
    pos::Result r;
    if (audited) {
        const pos::SavedAndAudited both = pos::saveAndAuditBill(b, kCaption, m_attempt);
        r = both.saved;
        *audited = both.audited;
    } else {
        r = pos::saveBill(b, kCaption, m_attempt);
    }
    if (!r.ok()) {
        if (!r.message.isEmpty()) ui::message(r.message, QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    // The saved lines keep their keys, so a second save updates them.
    m_filling = true;
    int k = 0;
    for (int i = 0; i < handed.size(); ++i) {
        const bool dropped = !handed[i].hasGoods() && handed[i].ord > 0;
        if (dropped) {
            AdvstGrid1->setOrd(rows[i], QVariant());
            continue;
        }
        if (k < b.lines.size()) {
            const qint64 ord = b.lines[k++].ord;
            AdvstGrid1->setOrd(rows[i], ord > 0 ? QVariant(ord) : QVariant());
        }
    }
    m_filling = false;
    AdvstGrid1->clearPendingDeletes();
    Edt_lsh->setText(b.lsh);
    // From its first save on, the bill is edited: saving again updates the same number.
    EditMode = kEdit;
    m_dirty = false;
    return true;
}

// ---- settlement ----

void TfrmMat_XchuPos::resetCardExtras()
{
    for (const char* n : {"Edt_lb", "Edt_lbna", "Edt_vipDiscount", "Edt_CardPwd"}) field(n)->clear();
    for (const char* n : {"Edt_pwdFlag", "Edt_cdState", "Edt_CardValue", "Edt_Sjjf", "Edt_avgjf", "Edt_avgje",
                          "Edt_avgje_jf", "Edt_avgje_je"})
        field(n)->setText("0");
    m_money.kyje = Fixed();
    m_money.kyjf = Fixed();
}

void TfrmMat_XchuPos::setCardExtrasFromDialog(const settle::Card& c)
{
    field("Edt_lb")->setText(c.lb);
    field("Edt_lbna")->setText(c.lbName);
    field("Edt_vipDiscount")->setText(c.discount);
    field("Edt_pwdFlag")->setText(c.pwdFlag);
    field("Edt_CardPwd")->setText(c.cardPwd);
    field("Edt_cdState")->setText(c.cdState);
    field("Edt_CardValue")->setText(c.balance);
    field("Edt_Sjjf")->setText(c.points);
    // The card's own texts, as read from the database with every place they have.
    m_money.kyje = numberOf(c.balance);
    m_money.kyjf = numberOf(c.points);
    field("Edt_avgjf")->setText(c.avgJf);
    field("Edt_avgje")->setText(c.avgJe);
    field("Edt_avgje_jf")->setText(c.avgJeJf);
    field("Edt_avgje_je")->setText(c.avgJeJe);
}

void TfrmMat_XchuPos::takeCard(const settle::Card& c)
{
    Edt_Card_id->setText(c.cardId);
    field("Edt_cd_no")->setText(c.cdNo);
    field("Edt_cd_name")->setText(c.cdName);
    field("Edt_Tel")->setText(c.tel);
    StaticText_cd_name->setText(c.loaded() ? c.cdName + "(" + c.lbName + ")" : QString());
    setCardExtrasFromDialog(c);
}

void TfrmMat_XchuPos::Settle()
{
    if (audited() || EditMode == kBrowse || !CheckBill()) return;
    resetCardExtras();
    if (!Edt_Card_id->text().trimmed().isEmpty()) {
        if (const auto c = entry::settlementCard(Edt_Card_id->text())) {
            field("Edt_lb")->setText(c->lb);
            field("Edt_lbna")->setText(c->lbName);
            field("Edt_vipDiscount")->setText(c->discount);
            repriceForCard(numberOf(c->discount));
            setCardExtrasFromDialog(*c);
        }
    }
    TFrmVip_JZ_Zfjs dlg(this);
    dlg.DrawerFlag = DeskSettings.openMoneyBox;
    dlg.PersonsFlag = DeskSettings.renci;
    dlg.CommName = DeskSettings.commName;
    dlg.BaudRate = DeskSettings.baud();
    dlg.setPersons(std::max(1, field("Edt_RenCi")->text().trimmed().toInt()));
    dlg.setAmountDue(TotalAmount);
    settle::Card card;
    card.cardId = Edt_Card_id->text().trimmed();
    card.cdNo = field("Edt_cd_no")->text().trimmed();
    card.cdName = field("Edt_cd_name")->text().trimmed();
    card.tel = field("Edt_Tel")->text().trimmed();
    card.lb = field("Edt_lb")->text();
    card.lbName = field("Edt_lbna")->text();
    card.discount = field("Edt_vipDiscount")->text().isEmpty() ? QStringLiteral("100") : field("Edt_vipDiscount")->text();
    card.pwdFlag = field("Edt_pwdFlag")->text();
    card.cardPwd = field("Edt_CardPwd")->text();
    card.cdState = field("Edt_cdState")->text();
    card.balance = field("Edt_CardValue")->text();
    card.points = field("Edt_Sjjf")->text();
    card.avgJf = field("Edt_avgjf")->text();
    card.avgJe = field("Edt_avgje")->text();
    card.avgJeJf = field("Edt_avgje_jf")->text();
    card.avgJeJe = field("Edt_avgje_je")->text();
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
    if (!sameText(back.cardId, Edt_Card_id->text())) takeCard(back);
    if (!Edt_Card_id->text().trimmed().isEmpty() && field("Edt_cd_name")->text().trimmed().isEmpty())
        Edt_Card_id->clear();
    field("Edt_RenCi")->setText(QString::number(std::max(1, dlg.persons())));
    field("Edt_gzNo")->clear();
    field("Edt_gzname")->clear();

    const settle::Settled done = settle::settled(dlg.tenders(), dlg.change(), TotalAmount, field("Edt_avgjf")->text());
    m_money.tenders = done.tenders;
    m_money.settlement = done.settlement;
    m_money.xfjf = done.xfjf;
    m_money.yhMoney = done.tenders.concession;
    m_money.fkMoney = TotalAmount - done.tenders.concession;
    m_money.gzQljqk = Fixed();
    m_money.gzLjqk = Fixed();
    afterSettlement(dlg.PrintMark == QLatin1String("F8"));
}

void TfrmMat_XchuPos::SettleOnAccount()
{
    if (audited() || EditMode == kBrowse || !CheckBill()) return;
    for (const char* n : {"Edt_pwdFlag", "Edt_cdState", "Edt_CardValue", "Edt_Sjjf", "Edt_avgjf", "Edt_avgje",
                          "Edt_avgje_jf", "Edt_avgje_je"})
        field(n)->setText("0");
    field("Edt_CardPwd")->clear();
    if (!Edt_Card_id->text().trimmed().isEmpty() && field("Edt_cd_name")->text().trimmed().isEmpty())
        Edt_Card_id->clear();
    TfrmVip_Jz_Gz dlg(this);
    dlg.PersonsFlag = DeskSettings.renci;
    dlg.setPersons(std::max(1, field("Edt_RenCi")->text().trimmed().toInt()));
    dlg.setAmountDue(TotalAmount);
    ui::execDialog(&dlg);
    if (!dlg.Picked) return;
    field("Edt_gzNo")->setText(dlg.Edt_gzno->text().trimmed());
    field("Edt_gzname")->setText(dlg.Edt_gzname->text().trimmed());
    field("Edt_RenCi")->setText(QString::number(std::max(1, dlg.persons())));
    const Fixed kyje = m_money.kyje, kyjf = m_money.kyjf;
    const settle::Settled done = settle::onAccount(TotalAmount);
    m_money = Money{.fkMoney = TotalAmount, .kyje = kyje, .kyjf = kyjf, .xfjf = done.xfjf, .tenders = done.tenders,
                    .settlement = done.settlement};
    m_money.gzQljqk = dlg.debtBefore();
    m_money.gzLjqk = dlg.debtAfter();
    afterSettlement(dlg.PrintMark == QLatin1String("F8"));
}

void TfrmMat_XchuPos::afterSettlement(bool printWanted)
{
    const bool wasNew = Edt_lsh->text().trimmed().isEmpty();
    pos::Result r;
    if (!SaveBill(&r)) return;
    const QString lsh = Edt_lsh->text().trimmed();
    if (r.ok()) {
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
    if (TotalQty.isZero() && cell(0, "matno").isEmpty()) {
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
    const QString lsh = Edt_lsh->text().trimmed();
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
    const QString lsh = Edt_lsh->text().trimmed();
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
    const QString lsh = Edt_lsh->text().trimmed();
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
    if (Edt_lsh->text().trimmed() == lsh) field("Edtisprint")->setText(QString::number(p.printCount));
}

void TfrmMat_XchuPos::CallBackBill()
{
    const QString lsh = TfrmMat_xchuPosQuery::pickBill(this, Edt_Custno->text().trimmed()).trimmed();
    if (lsh.isEmpty()) return;
    EditMode = kBrowse;
    SetBrowseState();
    ClearDocument();
    LoadBill(lsh);
}

void TfrmMat_XchuPos::ChangeQuantity()
{
    const int row = AdvstGrid1->currentLine();
    if (audited() || EditMode == kBrowse || row < 0 || cell(row, "matname").isEmpty()) return;
    TfrmVip_Jz_xgNum d(this);
    d.Edt_matno->setText(cell(row, "matno"));
    d.Edt_Matname->setText(cell(row, "matname"));
    d.Edt_zunit->setText(cell(row, "zunit"));
    d.Edt_unit->setText(cell(row, "unit"));
    d.Edt_price->setText(cell(row, "price"));
    d.Edt_Num->setText(cell(row, "num"));
    ui::execDialog(&d);
    if (!d.Picked) return;
    setCell(row, "num", d.Edt_Num->text().trimmed());
    AdvstGrid1SetEditText(row, "num");
}

void TfrmMat_XchuPos::OpenStandalone(const QString& className, const QString& title, const QString& matNo)
{
    pos::desk::openWindow(this, className, title, [&](QWidget* w) {
        if (auto* e = w->findChild<QLineEdit*>("EdtMatno"); e && !matNo.isEmpty()) e->setText(matNo);
    });
}

QR_REGISTER_WINDOW(TfrmMat_XchuPos, Modal);
