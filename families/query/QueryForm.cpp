#include "families/query/QueryForm.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/DateBoxes.h"
#include "families/query/CodesBox.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormTitle.h"
#include "families/frame/FrameRights.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/LookupDrop.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "platform/ui/TitleStrip.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QStyle>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

QToolButton* toolButton(const QString& text, const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QWidget* toolBar(const char* name, std::initializer_list<QToolButton*> buttons)
{
    auto* bar = new QWidget;
    bar->setObjectName(name);
    auto* l = new QHBoxLayout(bar);
    l->setContentsMargins(2, 2, 2, 2);
    l->setSpacing(0);
    for (auto* b : buttons) l->addWidget(b);
    l->addStretch();
    return bar;
}

void paintWhite(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setColor(QPalette::Window, Qt::white);
    w->setPalette(p);
}

// The caption strip over a list.
QLabel* strip(const QString& text, const char* name)
{
    auto* l = new QLabel(text);
    l->setObjectName(name);
    l->setFixedHeight(20);
    l->setAlignment(Qt::AlignCenter);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xd8, 0xe4, 0xf0));
    l->setPalette(p);
    return l;
}

bool isCode(query::Kind k)
{
    using query::Kind;
    return k == Kind::Operator || k == Kind::Employee || k == Kind::Store || k == Kind::Dept || k == Kind::Supplier
        || k == Kind::Code || k == Kind::LineGoods;
}

const int kLinesHeight = 300;

}

QList<GridColumn> goodsLineColumns(bool units, bool discount, bool spec)
{
    using C = GridColumn;
    const QString qty = QStringLiteral("0.####"), money = QStringLiteral("0.00");
    return {{.field = "MatNo", .title = QStringLiteral("商品编号"), .width = 80, .footer = C::Count},
            {.field = "MatName", .title = QStringLiteral("品名"), .width = 110},
            {.field = "GG", .title = QStringLiteral("规格"), .width = 70, .visible = spec},
            {.field = "ColorID", .title = QStringLiteral("颜色"), .width = 40, .visible = false},
            {.field = "ZUnit", .title = QStringLiteral("单位"), .width = 45},
            {.field = "Unit", .title = QStringLiteral("采购单位"), .width = 55, .visible = units},
            {.field = "hsl", .title = QStringLiteral("换算率"), .kind = C::Number, .format = qty, .width = 50,
             .visible = units},
            {.field = "Price", .title = QStringLiteral("单价"), .kind = C::Number, .format = qty, .width = 60},
            {.field = "DisCount", .title = QStringLiteral("折扣"), .kind = C::Number, .format = "0.##", .width = 45,
             .visible = discount},
            {.field = "num", .title = QStringLiteral("数量"), .kind = C::Number, .format = qty, .width = 60,
             .footer = C::Sum},
            {.field = "Hsnum", .title = QStringLiteral("换算数"), .kind = C::Number, .format = qty, .width = 60,
             .visible = units, .footer = C::Sum},
            {.field = "zkMoney", .title = QStringLiteral("折扣金额"), .kind = C::Number, .format = money, .width = 70,
             .visible = discount, .footer = C::Sum},
            {.field = "alMoney", .title = QStringLiteral("金额"), .kind = C::Number, .format = money, .width = 70,
             .footer = C::Sum},
            {.field = "Remark", .title = QStringLiteral("备注"), .width = 100}};
}

QList<GridColumn> giftLineColumns(const QString& amountTitle, const QString& pointsTitle, bool amountSum, bool points)
{
    using C = GridColumn;
    auto number = [](const char* f, const QString& t, const char* fmt, bool shown, C::Footer footer) {
        return C{.field = f, .title = t, .kind = C::Number, .format = fmt, .width = 70, .visible = shown, .footer = footer};
    };
    return {{.field = "lp_no", .title = QStringLiteral("礼品编码"), .width = 90, .footer = C::FixedText,
             .footerText = QStringLiteral("记录数:")},
            {.field = "lp_name", .title = QStringLiteral("礼品名称"), .width = 150, .footer = C::Count},
            number("dj", QStringLiteral("单价"), "0.##", true, C::NoFooter),
            number("jf", QStringLiteral("积分"), "#.##", points, C::Sum),
            number("num", QStringLiteral("数量"), "#", true, C::Sum),
            number("zdj", amountTitle, "#.##", true, amountSum ? C::Sum : C::NoFooter),
            number("zjf", pointsTitle, "#.##", points, C::Sum),
            {.field = "remark", .title = QStringLiteral("备注"), .width = 140}};
}

QList<GridColumn> documentLeadColumns()
{
    using C = GridColumn;
    return {{.field = "Flag", .title = QStringLiteral("审核"), .width = 38},
            {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 110, .footer = C::Count},
            {.field = "OrderDate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84}};
}

QList<GridColumn> documentTotalColumns()
{
    using C = GridColumn;
    return {{.field = "HjSL", .title = QStringLiteral("数量"), .kind = C::Number, .format = "0.####", .width = 60,
             .footer = C::Sum},
            {.field = "HjJE", .title = QStringLiteral("金额"), .kind = C::Number, .format = "0.00", .width = 70,
             .footer = C::Sum},
            {.field = "Man_Na", .title = QStringLiteral("制单人"), .width = 60},
            {.field = "CheckMan_Na", .title = QStringLiteral("审核人"), .width = 60},
            {.field = "ManDate", .title = QStringLiteral("录入时间"), .kind = C::DateTime, .width = 130},
            {.field = "CheckDate", .title = QStringLiteral("审核时间"), .kind = C::DateTime, .width = 130},
            {.field = "HjLSJE", .title = QStringLiteral("零售金额"), .kind = C::Number, .format = "0.00", .width = 70,
             .footer = C::Sum}};
}

TQueryForm::TQueryForm(QueryDesc desc, QWidget* parent) : QWidget(parent), m_desc(std::move(desc))
{
    setObjectName(m_desc.objectName);
    setWindowTitle(m_desc.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool documents = !m_desc.lineTable.isEmpty();

    TopPanel = new QWidget;
    TopPanel->setObjectName("TopPanel");
    PanelTop = new QLabel;
    PanelTop->setObjectName("PanelTop");
    PanelTop->setAlignment(Qt::AlignCenter);
    auto* tl = new QVBoxLayout(TopPanel);
    tl->setContentsMargins(0, 0, 0, 0);
    tl->addWidget(PanelTop);

    Panel1 = new QWidget;
    Panel1->setObjectName("Panel1");
    Panel1->setFixedWidth(m_desc.criteriaWidth);
    paintWhite(Panel1);
    QToolButton* bQuery = toolButton(QStringLiteral("查询"), "BtnQuery");
    QToolButton* bClear = toolButton(QStringLiteral("清空"), "BtnClear");
    QToolButton* bHide = toolButton(QStringLiteral("隐藏"), "BtnHide");
    QWidget* critBar = m_criteriaBar = toolBar("ToolBar1", {bQuery, bClear, bHide});

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    for (const char* name : {"TabSheet1", "TabSheet2"}) {
        auto* page = new QWidget;
        page->setObjectName(name);
        paintWhite(page);
        PageControl1->addTab(page, PageControl1->count() == 0 ? QStringLiteral("普通条件") : QStringLiteral("辅助条件"));
    }
    PageControl1->setTabVisible(1, m_desc.auxiliaryPage);
    auto* pv = new QVBoxLayout(Panel1);
    pv->setContentsMargins(0, 0, 0, 0);
    pv->addWidget(critBar);
    // The pages scroll on their own, so that a long panel never makes the window taller than
    // the screen and the grid with its footer stays in view.
    auto* pages = new QScrollArea;
    pages->setObjectName("CriteriaScroll");
    pages->setWidgetResizable(true);
    pages->setFrameShape(QFrame::NoFrame);
    pages->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    pages->setWidget(PageControl1);
    paintWhite(pages->viewport());
    pv->addWidget(pages, 1);

    QToolButton* bCond = toolButton(QStringLiteral("条件"), "BtnCond");
    QToolButton* bExport = toolButton(QStringLiteral("导出"), "BtnExport");
    WindowRights* rights = m_rights = windowRights(this);
    if (!m_desc.rightsId.isEmpty()) rights->setRightsId(m_desc.rightsId);
    // The export needs the print right of the window's key (its document's, for a query).
    if (m_desc.exportNeedsPrintRight) rights->bind(bExport, 6);
    QToolButton* bClose = toolButton(QStringLiteral("关闭"), "BtnClose");
    QWidget* resultBar = toolBar("ToolBar2", {bCond, bExport, bClose});

    DBGridEh2 = new ResultGrid;
    DBGridEh2->setObjectName(m_desc.gridName);
    DBGridEh2->setColumns(m_desc.columns);
    DBGridEh2->setFooterVisible(true);
    DBGridEh2->setFrozenColumns(m_desc.frozenColumns);

    PanelWait = new QLabel(QStringLiteral("正在处理数据..."), DBGridEh2);
    PanelWait->setObjectName("PanelWait");
    PanelWait->setAlignment(Qt::AlignCenter);
    PanelWait->setFrameShape(QFrame::Panel);
    PanelWait->setFixedSize(220, 40);
    paintWhite(PanelWait);
    PanelWait->hide();

    auto* result = new QWidget;
    auto* rv = new QVBoxLayout(result);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    rv->addWidget(resultBar);
    if (documents) {
        auto* menu = new QMenu(bExport);
        N1 = menu->addAction(QStringLiteral("主表导出"));
        N1->setObjectName("N1");
        N2 = menu->addAction(QStringLiteral("明细导出"));
        N2->setObjectName("N2");
        bExport->setMenu(menu);
        bExport->setPopupMode(QToolButton::MenuButtonPopup);
        if (m_desc.exportNeedsPrintRight) {
            rights->bind(N1, 6);
            rights->bind(N2, 6);
        }
        connect(N1, &QAction::triggered, this, &TQueryForm::BtnExportClick);
        connect(N2, &QAction::triggered, this, &TQueryForm::LinesExportClick);

        auto* heads = new QWidget;
        auto* hv = new QVBoxLayout(heads);
        hv->setContentsMargins(0, 0, 0, 0);
        hv->setSpacing(0);
        Panel5 = strip(QStringLiteral("单据主表"), "Panel5");
        hv->addWidget(Panel5);
        hv->addWidget(DBGridEh2, 1);

        Panel4 = new QWidget;
        Panel4->setObjectName("Panel4");
        auto* lv = new QVBoxLayout(Panel4);
        lv->setContentsMargins(0, 0, 0, 0);
        lv->setSpacing(0);
        Panel6 = strip(QStringLiteral("单据明细"), "Panel6");
        Panel6->setToolTip(QStringLiteral("双击隐藏或显示明细"));
        Panel6->installEventFilter(this);
        m_lines = new ResultGrid;
        m_lines->setObjectName("DBGridEh2");
        m_lines->setColumns(m_desc.lineColumns);
        m_lines->setFooterVisible(true);
        lv->addWidget(Panel6);
        lv->addWidget(m_lines, 1);
        Panel4->setFixedHeight(kLinesHeight);

        auto* split = new QSplitter(Qt::Vertical);
        split->setObjectName("Splitter1");
        split->setChildrenCollapsible(false);
        split->addWidget(heads);
        split->addWidget(Panel4);
        split->setStretchFactor(0, 1);
        rv->addWidget(split, 1);

        // A click loads the lines; moving with the keys does not.
        connect(DBGridEh2, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { HeaderCellClick(i.row()); });
        connect(DBGridEh2, &ResultGrid::rowDoubleClicked, this, &TQueryForm::HeaderDblClick);
    } else {
        rv->addWidget(DBGridEh2, 1);
    }

    auto* body = new QHBoxLayout;
    body->setSpacing(2);
    body->addWidget(Panel1);
    body->addWidget(result, 1);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(TopPanel);
    v->addLayout(body, 1);

    connect(bQuery, &QToolButton::clicked, this, &TQueryForm::BtnQueryClick);
    connect(bClear, &QToolButton::clicked, this, &TQueryForm::BtnClearClick);
    connect(bHide, &QToolButton::clicked, this, &TQueryForm::BtnHideClick);
    connect(bCond, &QToolButton::clicked, this, &TQueryForm::BtnCondClick);
    connect(bExport, &QToolButton::clicked, this, &TQueryForm::BtnExportClick);
    connect(bClose, &QToolButton::clicked, this, &QWidget::close);

    buildCriteria();
    startValues();

    SetFormTitle(TopPanel, PanelTop, critBar, windowTitle(), 0);
    SetTitleColor(nullptr, nullptr, resultBar);
}

QGridLayout* TQueryForm::pageGrid(int page)
{
    // A page gets its rows when the first criterion goes there: a member may lay out a page of
    // its own.
    const int p = page == 1 ? 1 : 0;
    if (!m_pages[p]) {
        QWidget* w = PageControl1->widget(p);
        auto* pageLayout = new QVBoxLayout(w);
        m_pages[p] = new QGridLayout;
        m_pages[p]->setColumnStretch(1, 1);
        m_pages[p]->setColumnStretch(2, 1);
        pageLayout->addLayout(m_pages[p]);
        pageLayout->addStretch(1);
    }
    return m_pages[p];
}

void TQueryForm::buildCriteria()
{
    for (const query::Criterion& c : m_desc.criteria) buildCriterion(c, pageGrid(c.page));
}

void TQueryForm::buildCriterion(const query::Criterion& c, QGridLayout* grid)
{
    using query::Kind;
    QWidget* page = grid->parentWidget();
    // Hidden criteria keep their boxes, out of the layout, empty.
    auto place = [&](const QString& label, QWidget* box, QWidget* nameBox = nullptr) {
        if (c.hidden) {
            box->setParent(page);
            box->hide();
            if (nameBox) {
                nameBox->setParent(page);
                nameBox->hide();
            }
            return;
        }
        criteria::addRow(grid, label, box, nameBox);
    };
    switch (c.kind) {
    case Kind::States: {
        auto* on = new QCheckBox(QStringLiteral("已审"));
        on->setObjectName(c.box);
        auto* off = new QCheckBox(QStringLiteral("未审"));
        off->setObjectName(c.box2);
        m_boxes.insert(c.box, on);
        m_boxes.insert(c.box2, off);
        auto* group = new QGroupBox(c.label.isEmpty() ? QStringLiteral("状态") : c.label);
        auto* gl = new QHBoxLayout(group);
        gl->addWidget(on);
        gl->addWidget(off);
        gl->addStretch();
        if (c.hidden) {
            group->setParent(page);
            group->hide();
        } else {
            grid->addWidget(group, grid->rowCount(), 0, 1, 3);
        }
        return;
    }
    case Kind::Dates: {
        const auto dates = [&c](const QString& name, bool upper) -> QDateTimeEdit* {
            if (c.minutes) return criteria::minuteBox(name, upper);
            return criteria::dateBox(name);
        };
        QDateTimeEdit* from = dates(c.box, false);
        m_boxes.insert(c.box, from);
        place(c.label, from);
        if (!c.box2.isEmpty()) {
            QDateTimeEdit* to = dates(c.box2, true);
            m_boxes.insert(c.box2, to);
            place(QStringLiteral("至"), to);
        }
        return;
    }
    case Kind::Choice: {
        auto* combo = new QComboBox;
        combo->setObjectName(c.box);
        combo->setEditable(true);
        m_boxes.insert(c.box, combo);
        place(c.label, combo);
        return;
    }
    case Kind::Codes: {
        auto* edit = new query::CodesBox(c.box, [c](QWidget* parent) { return query::pickFor(c, parent); });
        m_boxes.insert(c.box, edit);
        QLineEdit* name = nullptr;
        if (!c.box2.isEmpty()) {
            name = textBox(c.box2, true);
            m_boxes.insert(c.box2, name);
            edit->setNameBox(name);
        }
        place(c.label, edit, name);
        return;
    }
    default:
        break;
    }
    QLineEdit* edit = textBox(c.box);
    m_boxes.insert(c.box, edit);
    QLineEdit* name = nullptr;
    if (isCode(c.kind) && !c.box2.isEmpty()) {
        name = textBox(c.box2, true);
        m_boxes.insert(c.box2, name);
        connect(edit, &QLineEdit::textChanged, this, [c, name](const QString& code) { name->setText(query::nameOf(c, code)); });
    }
    if (isCode(c.kind) && c.rows) new ui::LookupDrop(edit, {QStringLiteral("编码"), QStringLiteral("名称")});
    if (isCode(c.kind)) {
        edit->setToolTip(QStringLiteral("双击选择"));
        onDoubleClick(edit, [this, c, edit] {
            if (const auto got = query::pickFor(c, this)) edit->setText(got->code);
        });
    } else if (c.pick) {
        // A typed box may offer a chooser as well.
        edit->setToolTip(QStringLiteral("双击选择"));
        onDoubleClick(edit, [this, c, edit] {
            const auto got = c.pick(this);
            if (!got || got->code.trimmed().isEmpty()) return;
            edit->setText(got->code.trimmed());
            if (auto* name = c.pickNameBox.isEmpty() ? nullptr : box<QLineEdit>(c.pickNameBox))
                name->setText(got->name.trimmed());
        });
    }
    if (c.enterSearches) connect(edit, &QLineEdit::returnPressed, this, &TQueryForm::BtnQueryClick);
    place(c.label, edit, name);
}

void TQueryForm::startValues()
{
    for (const query::Criterion& c : m_desc.criteria) {
        if (c.kind == query::Kind::States) {
            box<QCheckBox>(c.box)->setChecked(true);
            box<QCheckBox>(c.box2)->setChecked(false);
        } else if (c.kind == query::Kind::Dates && c.daysBack >= 0) {
            box<QDateTimeEdit>(c.box)->setDate(QDate::currentDate().addDays(-c.daysBack));
        }
    }
}

void TQueryForm::fitCriteria()
{
    // The panel is as wide as its widest criterion needs (a member's groups included), so that
    // nothing is cut: date boxes keep their calendar buttons, radio rows their last choice.
    auto* pages = findChild<QScrollArea*>("CriteriaScroll");
    const int bar = pages ? pages->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, pages) : 0;
    Panel1->setFixedWidth(std::max(m_desc.criteriaWidth, PageControl1->minimumSizeHint().width() + bar + 2));
}

void TQueryForm::loadChoices()
{
    for (const query::Criterion& c : m_desc.criteria) {
        if (c.rows)
            if (ui::LookupDrop* drop = ui::LookupDrop::of(box<QLineEdit>(c.box))) drop->setRows(c.rows());
        if (c.kind != query::Kind::Choice || !c.items) continue;
        QComboBox* combo = box<QComboBox>(c.box);
        const QString keep = combo->currentText();
        combo->clear();
        combo->addItems(c.items());
        combo->setCurrentText(keep);
    }
}

void TQueryForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (m_choicesLoaded) return;
    m_choicesLoaded = true;
    fitCriteria();
    try {
        loadChoices();
    } catch (const std::exception& ex) {
        ui::error(QString::fromStdString(ex.what()));
    }
}

query::Value TQueryForm::valueOf(const query::Criterion& c) const
{
    using query::Kind;
    query::Value v;
    switch (c.kind) {
    case Kind::States:
        v.on = box<QCheckBox>(c.box)->isChecked();
        v.off = box<QCheckBox>(c.box2)->isChecked();
        break;
    case Kind::Dates: {
        v.from = dateOf(box<QDateTimeEdit>(c.box));
        if (!c.box2.isEmpty()) v.to = dateOf(box<QDateTimeEdit>(c.box2));
        if (c.minutes) {
            if (v.from.isValid()) v.fromTime = box<QDateTimeEdit>(c.box)->dateTime();
            if (v.to.isValid()) v.toTime = box<QDateTimeEdit>(c.box2)->dateTime();
        }
        break;
    }
    case Kind::Choice:
        v.text = box<QComboBox>(c.box)->currentText();
        break;
    case Kind::Codes:
        v.text = box<QLineEdit>(c.box)->text();
        v.codes = box<query::CodesBox>(c.box)->codes();
        break;
    default:
        v.text = box<QLineEdit>(c.box)->text();
        break;
    }
    return v;
}

SqlFragment TQueryForm::criteriaWhere() const
{
    SqlFragment where;
    for (const query::Criterion& c : m_desc.criteria) where &= query::fragment(c, valueOf(c), m_desc.lineTable);
    return where;
}

db::Stmt TQueryForm::statement() const
{
    const SqlFragment where = (m_desc.makerScoped ? query::makerScope(m_rights->rightsId(), "a.man") : SqlFragment())
        && criteriaWhere();
    return query::headsStatement(m_desc.headTable, m_desc.select, where);
}

db::Stmt TQueryForm::linesStatement(const QString& lsh) const
{
    return query::linesStatement(m_desc.lineTable, lsh, m_desc.lineComputed);
}

void TQueryForm::clearCriteria()
{
    using query::Kind;
    for (const query::Criterion& c : m_desc.criteria) {
        if (c.keptByClear) continue;
        switch (c.kind) {
        case Kind::States:
            break;
        case Kind::Dates:
            clearDate(box<QDateTimeEdit>(c.box));
            if (!c.box2.isEmpty()) clearDate(box<QDateTimeEdit>(c.box2));
            break;
        case Kind::Choice:
            box<QComboBox>(c.box)->setCurrentText(QString());
            break;
        default:
            box<QLineEdit>(c.box)->clear();
            if (auto* name = box<QLineEdit>(c.box2)) name->clear();
            break;
        }
    }
    for (const query::Criterion& c : m_desc.criteria)
        if (c.kind == Kind::States) {
            box<QCheckBox>(c.box)->setChecked(true);
            box<QCheckBox>(c.box2)->setChecked(false);
        }
}

QToolButton* TQueryForm::addCriteriaButton(const QString& text, const QString& name, int index)
{
    QToolButton* b = toolButton(text, name);
    static_cast<QHBoxLayout*>(m_criteriaBar->layout())->insertWidget(index, b);
    return b;
}

void TQueryForm::addCriterion(const QString& label, QWidget* box, QWidget* nameBox)
{
    criteria::addRow(pageGrid(0), label, box, nameBox);
}

QLineEdit* TQueryForm::textBox(const QString& name, bool readOnly)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QDateEdit* TQueryForm::dateBox(const QString& name) { return criteria::dateBox(name); }

QDate TQueryForm::dateOf(const QDateTimeEdit* box) { return criteria::dateOf(box); }

void TQueryForm::clearDate(QDateTimeEdit* box) { criteria::clearDate(box); }

void TQueryForm::onDoubleClick(QLineEdit* box, std::function<void()> pick)
{
    m_pickers.insert(box, std::move(pick));
    box->installEventFilter(this);
}

void TQueryForm::backspaceClears(QLineEdit* box, QList<QLineEdit*> also)
{
    // Typing is refused aloud; Backspace empties the box, and with it the boxes that follow it.
    m_clearers.insert(box, also);
    ui::chosenOnlyBox(box, [] { return QStringLiteral("此栏只能双击选择,不能输入！"); });
    connect(box, &QLineEdit::textChanged, this, [this, box](const QString& t) {
        if (t.isEmpty())
            for (QLineEdit* e : m_clearers.value(box)) e->clear();
    });
}

void TQueryForm::searchOnEnter(QWidget* box)
{
    m_searchers << box;
    box->installEventFilter(this);
}

bool TQueryForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && m_searchers.contains(o)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            BtnQueryClick();
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == Panel6) {
        LinesStripDblClick();
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && m_pickers.contains(o)) {
        m_pickers.value(o)();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TQueryForm::BtnQueryClick()
{
    // 查询 reached by a key leaves the date being typed in its box: it counts as typed.
    for (QDateTimeEdit* d : findChildren<QDateTimeEdit*>())
        if (!ui::takeTypedDate(d)) return;
    PanelWait->move((DBGridEh2->width() - PanelWait->width()) / 2, (DBGridEh2->height() - PanelWait->height()) / 2);
    PanelWait->show();
    PanelWait->repaint();
    try {
        fill();
        m_queried = true;
    } catch (const std::exception& e) {
        PanelWait->hide();
        ui::error(QString::fromStdString(e.what()));
        return;
    }
    PanelWait->hide();
}

db::HeldStmt TQueryForm::heldStatement() const { return {.stmt = statement()}; }

void TQueryForm::fill()
{
    const db::HeldStmt s = heldStatement();
    DBGridEh2->load(s.stmt.sql, s.stmt.params);
}

QLabel* TQueryForm::addStatusBar(const QString& text)
{
    auto* status = new QLabel(text, this);
    status->setObjectName("StatusBar1");
    layout()->addWidget(status);
    return status;
}

void TQueryForm::BtnClearClick() { clearCriteria(); }

void TQueryForm::BtnHideClick() { Panel1->hide(); }

void TQueryForm::BtnCondClick() { Panel1->show(); }

void TQueryForm::BtnExportClick()
{
    if (!m_queried || DBGridEh2->rowCount() == 0) return;
    DBGridToExcel(DBGridEh2, windowTitle(), m_desc.exportTextColumns, {}, exportTitles());
}

void TQueryForm::LinesExportClick()
{
    if (!m_lines || !m_linesLoaded || m_lines->rowCount() == 0) return;
    DBGridToExcel(m_lines, windowTitle(), 2);
}

void TQueryForm::HeaderCellClick(int row)
{
    if (!m_lines || row < 0 || row >= DBGridEh2->rowCount()) return;
    try {
        const db::Stmt s = linesStatement(db::text(DBGridEh2->value(row, "lsh")));
        m_lines->load(s.sql, s.params);
        m_linesLoaded = true;
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

void TQueryForm::HeaderDblClick(int row)
{
    if (!m_queried || row < 0 || row >= DBGridEh2->rowCount()) return;
    const QString lsh = db::text(DBGridEh2->value(row, "lsh")).trimmed();
    if (m_take) {
        const auto take = m_take;
        close();
        take(lsh);
        return;
    }
    if (!m_desc.documentClass.isEmpty()) core::openAtNumber(m_desc.documentClass, lsh);
}

void TQueryForm::LinesStripDblClick()
{
    if (!m_lines) return;
    const bool hide = !m_lines->isHidden();
    m_lines->setVisible(!hide);
    Panel4->setFixedHeight(hide ? Panel6->height() : kLinesHeight);
}

void TQueryForm::pickNumber(std::function<void(const QString& lsh)> take) { m_take = std::move(take); }

void TQueryForm::closeEvent(QCloseEvent* e)
{
    e->accept();
    if (core::WindowHost* host = core::host()) host->childClosing(this);
}
