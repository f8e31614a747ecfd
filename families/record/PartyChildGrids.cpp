#include "families/record/PartyChildGrids.h"
#include "core/Session.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TypedLines.h"
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

using partyrecord::Child;
using partyrecord::Day;
using partyrecord::Line;

namespace {

const QString kQuantity = QStringLiteral("0.####");

LineGrid* makeGrid(const QString& name, const QList<GridColumn>& cols, QWidget* parent)
{
    auto* g = new LineGrid(parent);
    g->setObjectName(name);
    g->setColumns(cols);
    g->setFooterVisible(true);
    return g;
}

// A line's cells into line i of the grid, the values behind them kept.
void put(LineGrid* g, int i, const Line& l)
{
    for (auto it = l.cells.cbegin(); it != l.cells.cend(); ++it) {
        if (g->columnOf(it.key()) < 0) continue;
        if (const auto v = l.values.find(it.key()); v != l.values.end()) g->setValue(i, it.key(), *v, it.value());
        else g->setText(i, it.key(), it.value());
    }
}

void fill(LineGrid* g, const QList<Line>& lines)
{
    g->clearLines();
    g->setLineCount(std::max(1, int(lines.size())));
    for (int i = 0; i < lines.size(); ++i) {
        g->setOrd(i, lines[i].ord);
        put(g, i, lines[i]);
    }
}

QWidget* page(QWidget* strip, QWidget* grid)
{
    auto* w = new QWidget;
    auto* lay = new QVBoxLayout(w);
    lay->setContentsMargins(2, 2, 2, 2);
    if (strip) lay->addWidget(strip);
    lay->addWidget(grid, 1);
    return w;
}

QLineEdit* stripEdit(const QString& name, QWidget* parent, bool visible = true)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setVisible(visible);
    return e;
}

}

PartyChildGrids::PartyChildGrids(const QString& widthKeyPrefix, const QList<Child>& shown, QWidget* parent)
    : QTabWidget(parent)
{
    setObjectName("PageControl1");
    const bool cgUnit = core::session().UserMode.UseCgUnit;
    auto num = [](const char* f, const char* t, int w, bool ro = false, bool visible = true, int dec = 4) {
        return GridColumn{.field = f, .title = QString::fromUtf8(t), .kind = GridColumn::Number, .decimals = dec,
                          .format = kQuantity, .width = w, .visible = visible, .readOnly = ro,
                          .footer = GridColumn::NoFooter};
    };
    auto text = [](const char* f, const char* t, int w, bool ro = false, bool visible = true) {
        return GridColumn{.field = f, .title = QString::fromUtf8(t), .width = w, .visible = visible, .readOnly = ro};
    };
    QList<GridColumn> meal{text("matno", "物料编号", 72, true), text("matname", "品名", 172, true),
                           text("gg", "规格", 64, true),         text("colorid", "颜色", 0, true, false),
                           text("zunit", "单位", 64, true),      text("unit", "采购单位", 64, true, cgUnit),
                           num("hsl", "换算率", 64, true, cgUnit), num("price", "单价", 64),
                           num("discount", "折扣%", 64, false, true, 0), num("num", "数量", 64),
                           num("hsnum", "换算数", 64, true, cgUnit), num("zkmoney", "折扣金额", 64, true, true, 2),
                           num("almoney", "金额", 64, false, true, 2), num("cbprice", "成本价", 0, true, false),
                           text("remark", "备注", 64)};
    for (const char* f : {"num", "hsnum", "zkmoney", "almoney"})
        for (GridColumn& c : meal)
            if (c.field == QLatin1String(f)) c.footer = GridColumn::Sum;
    AdvGrid_setMeal = makeGrid("AdvGrid_setMeal", meal, this);
    AdvGrid_setMeal->setLineTable("basecounter_SetMeal");
    auto* mealStrip = new QWidget(this);
    auto* ms = new QHBoxLayout(mealStrip);
    ms->setContentsMargins(0, 0, 0, 0);
    ms->addWidget(new QLabel(QStringLiteral("配送套餐："), mealStrip));
    DBEdt_SetMealNo = stripEdit("DBEdt_SetMealNo", mealStrip);
    Edt_setmealName = stripEdit("Edt_setmealName", mealStrip);
    Edt_SetmealHjsl = stripEdit("Edt_SetmealHjsl", mealStrip, false);
    Edt_SetmealHjje = stripEdit("Edt_SetmealHjje", mealStrip, false);
    ms->addWidget(DBEdt_SetMealNo);
    ms->addWidget(Edt_setmealName, 1);
    connect(AdvGrid_setMeal, &LineGrid::cellChanged, this, &PartyChildGrids::setMealCellChanged);
    // Lines put in or taken out move the others: what each showed moves with them.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(AdvGrid_setMeal->model(), signal, this, [this] { m_mealKept = lines(Child::SetMeal); });

    // The weekdays lie across: the columns are the days, the rows their fields.
    AdvGrid_psDate = new QTableWidget(3, 8, this);
    AdvGrid_psDate->setObjectName("AdvGrid_psDate");
    AdvGrid_psDate->horizontalHeader()->hide();
    AdvGrid_psDate->verticalHeader()->hide();
    AdvGrid_psDate->setColumnWidth(0, 92);
    const QStringList titles{QStringLiteral("配送日期"), QStringLiteral("全选"), QStringLiteral("备注")};
    for (int r = 0; r < 3; ++r) {
        auto* t = new QTableWidgetItem(titles[r]);
        t->setFlags(r == 1 ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable : Qt::ItemIsEnabled);
        if (r == 1) t->setCheckState(Qt::Unchecked);
        AdvGrid_psDate->setItem(r, 0, t);
    }
    for (int c = 1; c <= 7; ++c) {
        auto* name = new QTableWidgetItem(partyrecord::dayNames().value(c - 1));
        name->setFlags(Qt::ItemIsEnabled);
        name->setTextAlignment(Qt::AlignCenter);
        AdvGrid_psDate->setItem(0, c, name);
        auto* box = new QTableWidgetItem;
        box->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        box->setCheckState(Qt::Unchecked);
        AdvGrid_psDate->setItem(1, c, box);
        AdvGrid_psDate->setItem(2, c, new QTableWidgetItem);
    }
    connect(AdvGrid_psDate, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* it) {
        if (it->row() != 1 || m_inArithmetic) return;
        m_inArithmetic = true;
        // "全选" gives every day its state.
        if (it->column() == 0)
            for (int c = 1; c <= 7; ++c) AdvGrid_psDate->item(1, c)->setCheckState(it->checkState());
        m_inArithmetic = false;
        CollectDeliveryDays();
    });
    auto* dayStrip = new QWidget(this);
    auto* ds = new QHBoxLayout(dayStrip);
    ds->setContentsMargins(0, 0, 0, 0);
    ds->addWidget(new QLabel(QStringLiteral("配送日期："), dayStrip));
    DBEdt_psDate = stripEdit("DBEdt_psDate", dayStrip);
    ds->addWidget(DBEdt_psDate, 1);

    AdvGrid_lxfs = makeGrid("AdvGrid_lxfs",
                            {{.field = "LxMan", .title = "主要联系人", .width = 92, .footer = GridColumn::Count},
                             text("Post", "职务", 84), text("LxTel", "联系电话", 92), text("LxEmail", "邮箱地址", 92),
                             text("Remark", "备 注", 92)},
                            this);
    AdvGrid_lxfs->setLineTable("basecounter_lxfs");

    QList<GridColumn> pause{text("Lsh", "流水号", 0, true, false),        text("orderDate", "申请日期", 0, true, false),
                            text("counterno", "会员编号", 0, true, false), text("countername", "会员名称", 0, true, false),
                            text("BeginDT", "起始日期", 86, true),        text("EndDT", "结束日期", 86, true),
                            num("SqDay", "天数", 54, true),              text("Remarks", "备注", 110, true),
                            text("man_na", "制单人", 72, true),          text("manDate", "制单时间", 84, true),
                            text("checkman_na", "审核人", 72, true),     text("checkDate", "审核时间", 190, true)};
    pause[4].footer = GridColumn::FixedText;
    pause[4].footerText = QStringLiteral("合计:");
    pause[6].footer = GridColumn::Sum;
    AdvGrid_psDateSq = makeGrid("AdvGrid_psDateSq", pause, this);

    // A site's price is money: shown with its cents.
    GridColumn itemPrice = num("price", "标准金额", 72, false, true, 2);
    itemPrice.format = core::session().SysSet.MoneyFmt;
    AdvGrid_XM = makeGrid("AdvGrid_XM",
                          {{.field = "XM_no", .title = "代码", .width = 72, .footer = GridColumn::Count},
                           text("XM_name", "项目", 120), text("GG", "规格", 0, false, false),
                           text("Unit", "单位", 0, false, false), itemPrice,
                           {.field = "sort", .title = "排序", .kind = GridColumn::Integer, .width = 44},
                           text("Remark", "备 注", 92)},
                          this);
    AdvGrid_XM->setLineTable("basecounter_xm");
    // A price or a place typed on a line before its item would go nowhere.
    AdvGrid_XM->lockFiguresWithout([this](int line) { return !AdvGrid_XM->text(line, "XM_no").trimmed().isEmpty(); });

    const QList<QPair<Child, QWidget*>> pages{
        {Child::SetMeal, page(mealStrip, AdvGrid_setMeal)},
        {Child::Days, page(dayStrip, AdvGrid_psDate)},
        {Child::Contacts, page(nullptr, AdvGrid_lxfs)},
        {Child::PauseRequests, page(nullptr, AdvGrid_psDateSq)},
        {Child::Items, page(nullptr, AdvGrid_XM)}};
    const QStringList captions{"配送套餐", "配送日期", "联系方式", "暂停申请", "项目营运"};
    for (int i = 0; i < pages.size(); ++i) {
        addTab(pages[i].second, captions[i]);
        setTabVisible(i, shown.contains(pages[i].first));
    }
    // The widths saved with Alt+S come back as the grids are made, not only on Alt+R.
    for (LineGrid* g : {AdvGrid_setMeal, AdvGrid_lxfs, AdvGrid_psDateSq, AdvGrid_XM}) {
        g->setWidthKey(widthKeyPrefix + "!@#" + g->objectName());
        GridColWidths(g, 3, g->widthKey());
        g->installEventFilter(this);
    }
    GridColWidths(AdvGrid_psDate, 3, widthKeyPrefix + "!@#" + AdvGrid_psDate->objectName());
    clear();
    setEditable(false);
}

LineGrid* PartyChildGrids::grid(Child c) const
{
    switch (c) {
    case Child::SetMeal: return AdvGrid_setMeal;
    case Child::Contacts: return AdvGrid_lxfs;
    case Child::PauseRequests: return AdvGrid_psDateSq;
    case Child::Items: return AdvGrid_XM;
    case Child::Days: break;
    }
    return nullptr;
}

void PartyChildGrids::load(const QString& code, const QString& psDateText)
{
    // Stored lines are shown as stored: the arithmetic runs only on what is typed.
    m_inArithmetic = true;
    for (Child c : {Child::SetMeal, Child::Contacts, Child::PauseRequests, Child::Items})
        fill(grid(c), partyrecord::childLines(c, code));
    m_inArithmetic = false;
    QList<Day> stored = partyrecord::days(code);
    const bool none = std::none_of(stored.cbegin(), stored.cend(), [](const Day& d) { return !d.ord.isNull(); });
    setDays(none ? partyrecord::emptyDays(partyrecord::daysOfText(psDateText)) : stored);
    CalcSetMealTotals();
}

void PartyChildGrids::clear()
{
    m_inArithmetic = true;
    for (Child c : {Child::SetMeal, Child::Contacts, Child::PauseRequests, Child::Items}) grid(c)->clearLines();
    m_inArithmetic = false;
    setDays(partyrecord::emptyDays());
    DBEdt_SetMealNo->clear();
    Edt_setmealName->clear();
    CalcSetMealTotals();
}

void PartyChildGrids::setEditable(bool on)
{
    m_editable = on;
    for (LineGrid* g : {AdvGrid_setMeal, AdvGrid_lxfs, AdvGrid_XM}) {
        g->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                              : QAbstractItemView::NoEditTriggers);
        g->setReadOnly(!on);
        if (!on) g->clearPendingDeletes();
    }
    AdvGrid_psDateSq->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvGrid_psDate->setEnabled(on);
}

QList<Line> PartyChildGrids::lines(Child c) const
{
    QList<Line> out;
    LineGrid* g = grid(c);
    if (!g) return out;
    for (int i = 0; i < g->lineCount(); ++i) {
        Line l{.ord = g->ord(i)};
        for (const QString& col : partyrecord::childColumns(c)) {
            if (g->columnOf(col) < 0) continue;
            l.cells.insert(col, g->text(i, col));
            if (const auto v = g->value(i, col)) l.values.insert(col, *v);
        }
        out << l;
    }
    return out;
}

QList<Day> PartyChildGrids::days() const
{
    QList<Day> out;
    for (int c = 1; c <= 7; ++c)
        out << Day{.ord = AdvGrid_psDate->item(0, c)->data(Qt::UserRole),
                   .psDay = c,
                   .ticked = AdvGrid_psDate->item(1, c)->checkState() == Qt::Checked,
                   .remark = AdvGrid_psDate->item(2, c)->text()};
    return out;
}

void PartyChildGrids::setDays(const QList<Day>& days)
{
    m_inArithmetic = true;
    for (int c = 1; c <= 7; ++c) {
        const Day d = days.value(c - 1, Day{.psDay = c});
        AdvGrid_psDate->item(0, c)->setData(Qt::UserRole, d.ord);
        AdvGrid_psDate->item(1, c)->setCheckState(d.ticked ? Qt::Checked : Qt::Unchecked);
        AdvGrid_psDate->item(2, c)->setText(d.remark);
    }
    AdvGrid_psDate->item(1, 0)->setCheckState(Qt::Unchecked);
    m_inArithmetic = false;
    CollectDeliveryDays();
}

partyrecord::Children PartyChildGrids::children() const
{
    partyrecord::Children c{.setMeal = lines(Child::SetMeal),
                            .contacts = lines(Child::Contacts),
                            .items = lines(Child::Items),
                            .days = days()};
    for (LineGrid* g : {AdvGrid_setMeal, AdvGrid_lxfs, AdvGrid_XM}) c.pendingDeletes << g->pendingDeleteStatements();
    return c;
}

void PartyChildGrids::CalcSetMealTotals()
{
    m_mealKept = lines(Child::SetMeal);
    const partyrecord::SetMealTotals t = partyrecord::setMealTotals(m_mealKept);
    Edt_SetmealHjsl->setText(t.hsnum.format(kQuantity));
    Edt_SetmealHjje->setText(t.almoney.format(kQuantity));
}

void PartyChildGrids::CollectDeliveryDays() { DBEdt_psDate->setText(partyrecord::deliveryDaysText(days())); }

void PartyChildGrids::fillFromTemplate(const QList<Line>& templateLines)
{
    if (AdvGrid_setMeal->lineCount() < templateLines.size()) AdvGrid_setMeal->setLineCount(int(templateLines.size()));
    m_inArithmetic = true;
    for (int i = 0; i < templateLines.size(); ++i) put(AdvGrid_setMeal, i, templateLines[i]);
    m_inArithmetic = false;
    CalcSetMealTotals();
}

void PartyChildGrids::setMealCellChanged(int line, const QString& field)
{
    if (m_inArithmetic) return;
    LineGrid* g = AdvGrid_setMeal;
    const bool figure = field == QLatin1String("price") || field == QLatin1String("discount")
                        || field == QLatin1String("num") || field == QLatin1String("almoney");
    const QString typed = g->text(line, field).trimmed();
    // Refused aloud; the line shows again what it held.
    const auto refuse = [&] {
        m_inArithmetic = true;
        const partyrecord::Line kept = m_mealKept.value(line);
        for (const QString& col : partyrecord::childColumns(Child::SetMeal)) {
            if (g->columnOf(col) < 0) continue;
            if (const auto v = kept.values.find(col); v != kept.values.end()) g->setValue(line, col, *v, kept.cells.value(col));
            else g->setText(line, col, kept.cells.value(col));
        }
        m_inArithmetic = false;
        ui::message(ui::tooLargeForColumn(typed), QStringLiteral("提示框"), ui::Icon::Warning);
    };
    if (figure && !partyrecord::setMealLineFits(lines(Child::SetMeal).value(line), field)) return refuse();
    m_inArithmetic = true;
    // The value behind a cell, else what was typed into it; results go in as values.
    auto n = [&](const char* f) {
        const auto v = g->value(line, f);
        return v ? *v : partyrecord::cellNumber(g->text(line, f));
    };
    const QString moneyFmt = core::session().SysSet.MoneyFmt, priceFmt = core::session().SysSet.PriceFmt;
    if (field == QLatin1String("num") || field == QLatin1String("hsl")) {
        const Fixed hsnum = partyrecord::convertedQuantity(n("num"), n("hsl"));
        g->setValue(line, "hsnum", hsnum, hsnum.format(kQuantity));
    }
    if (field == QLatin1String("price") || field == QLatin1String("discount") || field == QLatin1String("num")) {
        const Fixed amount = partyrecord::lineAmount(n("price"), n("discount"), n("num"));
        g->setValue(line, "zkmoney", amount, amount.format(moneyFmt));
        g->setValue(line, "almoney", amount, amount.format(moneyFmt));
    } else if (field == QLatin1String("almoney") && !n("num").isZero()) {
        const Fixed amount = n("almoney").rounded(2);
        g->setValue(line, "zkmoney", amount, amount.format(moneyFmt));
        g->setValue(line, "almoney", amount, amount.format(moneyFmt));
        if (g->text(line, "discount").trimmed().isEmpty()) g->setValue(line, "discount", Fixed(100), "100");
        // A discount of 0 leaves the price as it is.
        if (auto price = partyrecord::priceForAmount(amount, n("discount"), n("num")))
            g->setValue(line, "price", *price, price->format(priceFmt));
    }
    m_inArithmetic = false;
    // The totals are stored with the party: they fit their columns as a line does.
    if (figure && !partyrecord::setMealTotalsFit(lines(Child::SetMeal))) return refuse();
    CalcSetMealTotals();
}

bool PartyChildGrids::eventFilter(QObject* o, QEvent* e)
{
    // Outside edit state the keys that add or remove lines do nothing.
    if (!m_editable && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Insert || key == Qt::Key_Delete) return true;
    }
    return QTabWidget::eventFilter(o, e);
}
