#include "vip/UfrmVip_TFd.h"
#include "vip/CardWindows.h"
#include "vip/UFrmVip_TFDzgSet.h"
#include "vip/VipCards.h"
#include "vip/VipLb.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "platform/office/ExcelExport.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace cards = vip::cards;
using vip::cardwin::addButton;
using vip::cardwin::dayOf;

TfrmVip_TFd::TfrmVip_TFd(QWidget* parent) : QWidget(parent)
{
    setObjectName("frmVip_TFd");
    setWindowTitle(QStringLiteral("VIP投放"));
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    QToolBar* bar = addFormFrame(this, lay, windowTitle()).ToolBar1;
    connect(addButton(bar, "SpeedButtonCond", QStringLiteral("条件")), &QToolButton::clicked, this,
            [this] { PanelCond->show(); });
    QToolButton* place = addButton(bar, "SpeedButtonTf", QStringLiteral("投放"));
    connect(place, &QToolButton::clicked, this, [this] { PlaceRange(true); });
    QToolButton* recover = addButton(bar, "SpeedButtonHs", QStringLiteral("回收"));
    connect(recover, &QToolButton::clicked, this, [this] { PlaceRange(false); });
    // Placing and recovering change the cards' status: the edit right, for the pop-up too.
    for (QToolButton* b : {place, recover}) windowRights(this)->bind(b, 2);
    connect(addButton(bar, "SpeedButtonExcel", QStringLiteral("导出")), &QToolButton::clicked, this, [this] {
        if (m_listOpen) DBGridToExcel(DBGridEh1->snapshot(), windowTitle(), 2);
    });
    connect(addButton(bar, "SpeedButtonClose", QStringLiteral("关闭")), &QToolButton::clicked, this, [this] { exitForm(this); });

    auto* body = new QHBoxLayout;
    lay->addLayout(body, 1);
    PanelCond = new QWidget(this);
    PanelCond->setObjectName("PanelCond");
    auto* cl = new QVBoxLayout(PanelCond);
    auto* condBar = new QToolBar(PanelCond);
    condBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(addButton(condBar, "SpeedButtonQuery", QStringLiteral("查询")), &QToolButton::clicked, this,
            &TfrmVip_TFd::SpeedButtonQueryClick);
    connect(addButton(condBar, "SpeedButtonClear", QStringLiteral("清空")), &QToolButton::clicked, this,
            &TfrmVip_TFd::SpeedButtonClearClick);
    connect(addButton(condBar, "SpeedButtonHide", QStringLiteral("隐藏")), &QToolButton::clicked, this,
            [this] { PanelCond->hide(); });
    cl->addWidget(condBar);
    auto* page = new QGridLayout;
    cl->addLayout(page);
    cl->addStretch(1);
    const auto edit = [this](const char* name, bool readOnly = false) {
        auto* e = new QLineEdit(PanelCond);
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        return e;
    };
    Edt_counterno = edit("Edt_counterno");
    Edt_countername = edit("Edt_countername", true);
    DateTimePicker1 = vip::cardwin::emptyDateEdit(PanelCond, "DateTimePicker1");
    DateTimePicker2 = vip::cardwin::emptyDateEdit(PanelCond, "DateTimePicker2");
    Edt_cardid = edit("Edt_cardid");
    Edt_begin = edit("Edt_begin");
    Edt_end = edit("Edt_end");
    Edt_lb = edit("Edt_lb");
    Edt_lbna = edit("Edt_lbna", true);
    Cmb_stype = new QComboBox(PanelCond);
    Cmb_stype->setObjectName("Cmb_stype");
    Cmb_stype->addItems({QStringLiteral("全部"), QStringLiteral("VIP卡"), QStringLiteral("换券卡"), QStringLiteral("现金卡")});
    Cmb_static = new QComboBox(PanelCond);
    Cmb_static->setObjectName("Cmb_static");
    Cmb_static->addItems({QStringLiteral("全部"), QStringLiteral("未投放"), QStringLiteral("已投放未开卡")});
    int r = 0;
    const auto row = [&](const QString& label, QWidget* a, QWidget* b = nullptr) {
        page->addWidget(new QLabel(label, PanelCond), r, 0, Qt::AlignRight);
        page->addWidget(a, r, 1, 1, b ? 1 : 2);
        if (b) page->addWidget(b, r, 2);
        ++r;
    };
    row(QStringLiteral("专  柜："), Edt_counterno, Edt_countername);
    row(QStringLiteral("制单日期："), DateTimePicker1, DateTimePicker2);
    row(QStringLiteral("卡  号："), Edt_cardid);
    row(QStringLiteral("起始卡号："), Edt_begin);
    row(QStringLiteral("终止卡号："), Edt_end);
    row(QStringLiteral("类  别："), Edt_lb, Edt_lbna);
    row(QStringLiteral("性  质："), Cmb_stype);
    row(QStringLiteral("状  态："), Cmb_static);
    body->addWidget(PanelCond, 1);
    for (QLineEdit* e : {Edt_counterno, Edt_lb}) e->installEventFilter(this);
    connect(Edt_counterno, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edt_countername->setText(cards::shopName(c)); });
    connect(Edt_lb, &QLineEdit::textChanged, this, [this](const QString& c) {
        const auto cat = vip::lb::category(c);
        Edt_lbna->setText(cat ? cat->name : QString());
    });

    DBGridEh1 = new ResultGrid(this);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setFooterVisible(true);
    DBGridEh1->setColumns({{.field = "card_id", .title = QStringLiteral("卡号"), .width = 100, .footer = GridColumn::Count},
                           {.field = "countername", .title = QStringLiteral("专柜"), .width = 100},
                           {.field = "stype_na", .title = QStringLiteral("性质"), .width = 60},
                           {.field = "lb_na", .title = QStringLiteral("类别"), .width = 70},
                           {.field = "discount", .title = QStringLiteral("折扣%"), .kind = GridColumn::Number,
                            .format = "#", .width = 50},
                           {.field = "initje", .title = QStringLiteral("初始金额"), .kind = GridColumn::Number,
                            .width = 70, .footer = GridColumn::Sum},
                           {.field = "crdate", .title = QStringLiteral("制单日期"), .width = 130},
                           {.field = "static_na", .title = QStringLiteral("状态"), .width = 80},
                           {.field = "static", .title = "static", .visible = false}});
    body->addWidget(DBGridEh1, 3);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* menu = new QMenu(this);
    menu->setObjectName("PopupMenu1");
    for (QAction* a : {menu->addAction(QStringLiteral("单卡投放"), this, [this] { PlaceSingle(true); }),
                       menu->addAction(QStringLiteral("批量投放"), this, [this] { PlaceList(true); }),
                       menu->addAction(QStringLiteral("单卡回收"), this, [this] { PlaceSingle(false); }),
                       menu->addAction(QStringLiteral("批量回收"), this, [this] { PlaceList(false); })})
        windowRights(this)->bind(a, 2);
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(DBGridEh1->viewport()->mapToGlobal(at)); });

    auto* status = new QStatusBar(this);
    status->addWidget(new QLabel(QStringLiteral("只显示 未开卡 "), status));
    status->addWidget(new QLabel(QStringLiteral("右键下拉 批量投放/回收 默认左边查询条件"), status), 1);
    lay->addWidget(status);
}

void TfrmVip_TFd::SpeedButtonQueryClick()
{
    ListWhere = cards::placeFindFilter({.site = Edt_counterno->text(),
                                        .from = dayOf(DateTimePicker1),
                                        .to = dayOf(DateTimePicker2),
                                        .cardStart = Edt_cardid->text(),
                                        .first = Edt_begin->text(),
                                        .last = Edt_end->text(),
                                        .lb = Edt_lb->text(),
                                        .kind = Cmb_stype->currentIndex(),
                                        .status = Cmb_static->currentIndex()});
    const db::Stmt s = cards::placeList(ListWhere);
    DBGridEh1->load(s.sql, s.params);
    m_listOpen = true;
}

void TfrmVip_TFd::SpeedButtonClearClick()
{
    for (QLineEdit* e : {Edt_counterno, Edt_cardid, Edt_begin, Edt_end, Edt_lb}) e->clear();
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) d->setDate(d->minimumDate());
}

void TfrmVip_TFd::run(TFrmVip_TFDzgSet& dlg, int scope)
{
    ui::execDialog(&dlg);
    if (dlg.Picked != 1) return;
    cards::Placement p{.place = dlg.PlaceMode == QLatin1String("1"),
                       .scope = cards::Placement::Scope(scope),
                       .site = dlg.Edt_counterno->text(),
                       .siteName = dlg.Edt_countername->text(),
                       .card = dlg.Edt_cardid->text(),
                       .first = dlg.Edt_begin->text(),
                       .last = dlg.Edt_end->text()};
    // From the tool bar the dialog's own boxes choose one card or the range.
    if (p.scope != cards::Placement::List && dlg.CheckBox2->isChecked()) p.scope = cards::Placement::Range;
    const int row = DBGridEh1->currentRow();
    try {
        cards::applyPlacement(p, ListWhere);
    } catch (const db::DbError& e) {
        ui::error(e.message(), QStringLiteral("提示框"));
        return;
    }
    if (!m_listOpen) return;
    const db::Stmt s = cards::placeList(ListWhere);
    DBGridEh1->load(s.sql, s.params);
    if (row > 0 && row < DBGridEh1->rowCount()) DBGridEh1->setCurrentRow(row);
}

void TfrmVip_TFd::PlaceSingle(bool place)
{
    // A card of another status than the action needs: nothing happens.
    if (!m_listOpen || DBGridEh1->currentRow() < 0) return;
    if (db::text(DBGridEh1->value("static")) != (place ? QLatin1String("0") : QLatin1String("1"))) return;
    TFrmVip_TFDzgSet dlg(this);
    dlg.PlaceMode = place ? QStringLiteral("1") : QStringLiteral("0");
    dlg.presetSingle(db::text(DBGridEh1->value("card_id")));
    run(dlg, cards::Placement::Single);
}

void TfrmVip_TFd::PlaceList(bool place)
{
    if (!m_listOpen || DBGridEh1->rowCount() == 0) return;
    TFrmVip_TFDzgSet dlg(this);
    dlg.PlaceMode = place ? QStringLiteral("1") : QStringLiteral("0");
    dlg.presetBatch();
    run(dlg, cards::Placement::List);
}

void TfrmVip_TFd::PlaceRange(bool place)
{
    TFrmVip_TFDzgSet dlg(this);
    dlg.PlaceMode = place ? QStringLiteral("1") : QStringLiteral("0");
    dlg.RangeMode = QStringLiteral("1");
    dlg.presetBatch();
    run(dlg, cards::Placement::Single);
}

bool TfrmVip_TFd::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edt_counterno) vip::cardwin::pickSite(this, QStringLiteral("1"), Edt_counterno);
        if (o == Edt_lb) vip::cardwin::pickCategory(this, Edt_lb);
    }
    return QWidget::eventFilter(o, e);
}

void TfrmVip_TFd::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}

QR_REGISTER_WINDOW(TfrmVip_TFd, Mdi);
