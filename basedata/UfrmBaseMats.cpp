#include "basedata/UfrmBaseMats.h"
#include "platform/ui/Later.h"
#include "core/RightsOpener.h"
#include "basedata/UfrmbaseMatsLbQ.h"
#include "families/chooser/Pick.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using core::EditState;
namespace gd = basedata::goods;
using gd::Item;

namespace {

const QString kTick = QStringLiteral("√");
constexpr int kPageRows = 500;      // rows of the list read at a time
const QStringList kUnitNumbers{"hsl", "cgprice", "xsprice", "pfprice", "pfprice2", "pfprice3"};

bool isDelete(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert) && k->modifiers() == Qt::NoModifier;
}

}

CardRecordDesc<Item> TfrmBaseMats::descriptor()
{
    // Prices: digits and the decimals the settings allow; never a minus (refused aloud, below).
    const int priceKind = 2 + std::clamp(core::session().SysSet.PriceDec, 0, 4);
    return {
        .record = {
            .caption = gd::caption(),
            .what = QStringLiteral("商品"),
            .rootText = QStringLiteral("【商品类别】"),
            .categoryTable = "baseMats_lb",
            .categoryCodeCol = "codeno",
            .categoryNameCol = "codename",
            .categoryParentCol = "Parentid",
            .treeDepth = 3,
            .expandWholeTree = false,
            .rootListsAll = true,
            .addGoesToLeaf = true,
            .standardCard = false,
            .codeField = "Matno",
            .codeTitle = QStringLiteral("编码"),
            .codeWidth = 100,
            .nameField = "Matname",
            .nameTitle = QStringLiteral("名称"),
            .nameWidth = 160,
            .hiddenFields = {"ord", "remark"},
            .askBeforeCheckDelete = false,
            .maintenance = {{.objectName = "N_MatsLb", .text = QStringLiteral("商品类别维护"), .windowClass = "TfrmBaseMats_lb"}},
            .maintenanceButton = "SpeedbuttonForm",
            .deletedMessage = QStringLiteral("删除成功"),
            .ownErrorText = true,
            .categoryName = gd::categoryName,
            .listStatement = gd::listStatement,
            .proposeCode = gd::proposeCode,
            .checkDelete = gd::checkDelete,
            .remove = gd::remove,
        },
        .ord = &Item::ord,
        .fields = {
            {.objectName = "Edt_Matno", .label = QStringLiteral("商品编码："), .text = &Item::Matno, .keys = 0,
             .maxLength = 15, .refusal = gd::Code},
            {.objectName = "Edt_Matname", .label = QStringLiteral("商品名称："), .text = &Item::Matname, .refusal = gd::Name},
            {.objectName = "Edt_xiaolb", .label = QStringLiteral("商品类别："), .text = &Item::xiaolb, .category = true,
             .maxLength = 15, .refusal = gd::Category},
            {.objectName = "Edt_GG", .label = QStringLiteral("规    格："), .text = &Item::gg},
            {.objectName = "Edt_unit", .label = QStringLiteral("基本单位："), .text = &Item::unit, .maxLength = 30,
             .refusal = gd::BaseUnit},
            {.objectName = "Edt_cgprice", .label = QStringLiteral("采 购 价："), .text = &Item::cgprice, .keys = priceKind},
            {.objectName = "Edt_xsprice", .label = QStringLiteral("销 售 价："), .text = &Item::xsprice, .keys = priceKind,
             .refusal = gd::Prices},
            {.objectName = "Edt_pfPrice", .label = QStringLiteral("批 发 价："), .text = &Item::pfprice, .keys = priceKind},
            {.objectName = "Edt_pfPrice2", .label = QStringLiteral("批发价2："), .text = &Item::pfprice2, .keys = priceKind,
             .beside = true},
            {.objectName = "Edt_pfPrice3", .label = QStringLiteral("批发价3："), .text = &Item::pfprice3, .keys = priceKind,
             .beside = true},
            {.objectName = "Edt_Barcode", .label = QStringLiteral("条 形 码："), .text = &Item::barcode},
            {.objectName = "Edt_remark", .label = QStringLiteral("备    注："), .text = &Item::remark},
            {.objectName = "ckb_state", .label = QStringLiteral("是否停用："), .mark = &Item::stopped},
        },
        .picker = pickers::treePicker<TfrmbaseMatsLbQ>(),
        .load = gd::loadByOrd,
        .save = gd::save,
    };
}

TfrmBaseMats::TfrmBaseMats(QWidget* parent)
    : TCardRecordOf(descriptor(), parent), m_useUnits(core::session().UserMode.UseCgUnit)
{
    addBelow(DBGridEh1, buildSearch(), 1, 0);
    QPalette white = Panel3->palette();
    white.setColor(QPalette::Window, Qt::white);
    Panel3->setPalette(white);
    Panel3->setAutoFillBackground(true);
    buildCard();
    Edt_ord = ordEdit();
    Edt_Matno = cardEdit("Edt_Matno");
    Edt_Matname = cardEdit("Edt_Matname");
    Edt_xiaolb = categoryEdit();
    Edt_lbna = categoryNameEdit();
    Edt_GG = cardEdit("Edt_GG");
    Edt_unit = cardEdit("Edt_unit");
    Edt_cgprice = cardEdit("Edt_cgprice");
    Edt_xsprice = cardEdit("Edt_xsprice");
    Edt_pfPrice = cardEdit("Edt_pfPrice");
    Edt_pfPrice2 = cardEdit("Edt_pfPrice2");
    Edt_pfPrice3 = cardEdit("Edt_pfPrice3");
    Edt_Barcode = cardEdit("Edt_Barcode");
    Edt_remark = cardEdit("Edt_remark");
    ckb_state = cardMark("ckb_state");
    for (QLineEdit* e : {Edt_cgprice, Edt_xsprice, Edt_pfPrice, Edt_pfPrice2, Edt_pfPrice3})
        ui::refuseMinus(e);   // a price is never negative
    buildUnitGrid();
    // The card and its unit grid take the larger share beside the two-column list.
    body()->setStretchFactor(0, 2);
    body()->setStretchFactor(1, 3);
    body()->setStretchFactor(2, 5);
    connect(DBGridEh1->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int v) {
        if (v == DBGridEh1->verticalScrollBar()->maximum()) readMoreOfList();
    });
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row == DBGridEh1->rowCount() - 1) readMoreOfList();
    });
    auto* print = addToolButton("SpeedButtonprint", QStringLiteral("吊牌"), "SpeedButtonExcel");
    connect(print, &QToolButton::clicked, this, &TfrmBaseMats::SpeedButtonprintClick);
    finish();
}

QWidget* TfrmBaseMats::buildSearch()
{
    auto* box = new QWidget(this);
    box->setObjectName("Panel2");
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(2, 2, 2, 2);
    RadioGroup1 = new QGroupBox(QStringLiteral("过滤操作"), box);
    RadioGroup1->setObjectName("RadioGroup1");
    auto* radios = new QHBoxLayout(RadioGroup1);
    RadioGroup1Code = new QRadioButton(QStringLiteral("编码"), RadioGroup1);
    RadioGroup1Code->setObjectName("RadioGroup1Code");
    RadioGroup1Code->setChecked(true);
    RadioGroup1Name = new QRadioButton(QStringLiteral("名称"), RadioGroup1);
    RadioGroup1Name->setObjectName("RadioGroup1Name");
    radios->addWidget(RadioGroup1Code);
    radios->addWidget(RadioGroup1Name);
    radios->addStretch(1);
    lay->addWidget(RadioGroup1);

    auto* row = new QHBoxLayout;
    Edtcode = new QLineEdit(box);
    Edtcode->setObjectName("Edtcode");
    Edtcode->setPlaceholderText(QStringLiteral("编码"));
    Edtname = new QLineEdit(box);
    Edtname->setObjectName("Edtname");
    Edtname->setPlaceholderText(QStringLiteral("名称"));
    SpeedButton1 = new QToolButton(box);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText(QStringLiteral("查询"));
    row->addWidget(Edtcode, 1);
    row->addWidget(Edtname, 1);
    row->addWidget(SpeedButton1);
    lay->addLayout(row);
    connect(SpeedButton1, &QToolButton::clicked, this, &TfrmBaseMats::SpeedButton1Click);
    for (QLineEdit* e : {Edtcode, Edtname}) {
        e->installEventFilter(this);   // Enter moves on, as everywhere in the window
        // Emptying the box while browsing drops the search; the card keeps its item.
        connect(e, &QLineEdit::textEdited, this, [this](const QString& t) {
            if (!t.trimmed().isEmpty() || m_state != EditState::Browse || m_search.isEmpty()) return;
            m_search = {};
            loadList(Edt_Matno->text().trimmed());
        });
    }
    box->setMaximumHeight(box->sizeHint().height());
    return box;
}

void TfrmBaseMats::buildUnitGrid()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName("PageControl1");
    AdvStringGrid1 = new LineGrid(PageControl1);
    AdvStringGrid1->setObjectName("AdvStringGrid1");
    auto number = [](const char* field, const QString& title, int width) {
        return GridColumn{.field = field, .title = title, .kind = GridColumn::Number, .decimals = 4,
                          .format = "0.####", .width = width};
    };
    AdvStringGrid1->setColumns({
        {.field = "unit", .title = QStringLiteral("单位"), .width = 60},
        number("hsl", QStringLiteral("换算率"), 60),
        {.field = "barcode", .title = QStringLiteral("条形码"), .width = 120},
        number("cgprice", QStringLiteral("采购价"), 64),
        number("xsprice", QStringLiteral("销售价"), 64),
        number("pfprice", QStringLiteral("批发价"), 64),
        number("pfprice2", QStringLiteral("批发价2"), 64),
        number("pfprice3", QStringLiteral("批发价3"), 64),
        {.field = "iscg", .title = QStringLiteral("采购-缺省"), .width = 64, .readOnly = true},
        {.field = "isxs", .title = QStringLiteral("销售-缺省"), .width = 64, .readOnly = true},
    });
    AdvStringGrid1->setFooterVisible(true);
    AdvStringGrid1->setFirstField("unit");
    AdvStringGrid1->setLineTable("BaseMats_Unit");
    AdvStringGrid1->setInsertOffset(core::session().SysSet.InsertOffset);
    AdvStringGrid1->setWidthKey(widthKey());
    GridColWidths(AdvStringGrid1, 3, widthKey());
    PageControl1->addTab(AdvStringGrid1, QStringLiteral("辅助单位"));
    addBelow(Panel3, PageControl1, 3, 2);
    // Without UseCgUnit no page is shown: items keep the units they have.
    PageControl1->setVisible(m_useUnits);

    AdvStringGrid1->installEventFilter(this);
    AdvStringGrid1->viewport()->installEventFilter(this);
    // A unit in use keeps its name, however its cell is reached.
    AdvStringGrid1->setCellLock([this](int line, const QString& field) { return field == QLatin1String("unit") && unitLocked(line); });
    connect(AdvStringGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (!m_loading && m_state != EditState::Browse && field == QLatin1String("unit")) unitTyped(line);
    });
    connect(AdvStringGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (m_state == EditState::Browse) return;
        const QString f = AdvStringGrid1->fieldOf(i.column());
        if (f == QLatin1String("iscg") || f == QLatin1String("isxs")) markDefault(i.row(), f);
    });
    connect(AdvStringGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        // A click on the last line, once it has a unit, opens the next one.
        const int last = AdvStringGrid1->lineCount() - 1;
        if (m_state != EditState::Browse && i.row() == last && !AdvStringGrid1->text(last, "unit").isEmpty())
            AdvStringGrid1->setLineCount(last + 2);
    });
    connect(AdvStringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { allowUnitEdit(); });
}

QString TfrmBaseMats::widthKey() const { return QStringLiteral("TfrmBaseMats"); }

// ---- the card ----

void TfrmBaseMats::showCategoryName()
{
    TCardRecordOf::showCategoryName();
    const QString name = Edt_lbna->text();
    if (!name.isEmpty() && Edt_Matname->text().trimmed().isEmpty()) Edt_Matname->setText(name);
}

void TfrmBaseMats::clearCard()
{
    m_loading = true;
    TCardRecordOf::clearCard();
    AdvStringGrid1->clearLines();
    m_loading = false;
}

void TfrmBaseMats::showOwn(const Item& it)
{
    m_loading = true;
    AdvStringGrid1->clearLines();
    AdvStringGrid1->setLineCount(int(it.units.size()));
    for (int i = 0; i < it.units.size(); ++i) {
        const gd::UnitLine& u = it.units[i];
        AdvStringGrid1->setOrd(i, u.ord);
        const std::pair<const char*, QString> cells[] = {
            {"unit", u.unit},         {"hsl", u.hsl},           {"barcode", u.barcode},
            {"cgprice", u.cgprice},   {"xsprice", u.xsprice},   {"pfprice", u.pfprice},
            {"pfprice2", u.pfprice2}, {"pfprice3", u.pfprice3}, {"iscg", u.iscg ? kTick : QString()},
            {"isxs", u.isxs ? kTick : QString()}};
        for (const auto& [field, text] : cells) AdvStringGrid1->setText(i, field, text);
    }
    AdvStringGrid1->cursorFix();
    m_loading = false;
}

void TfrmBaseMats::readOwn(Item& it) const
{
    it.removedUnits = AdvStringGrid1->pendingDeletes();
    it.withUnits = m_useUnits;
    const LineGrid* g = AdvStringGrid1;
    for (int i = 0; i < g->lineCount(); ++i)
        it.units << gd::UnitLine{.ord = g->ord(i),
                                 .unit = g->text(i, "unit"),
                                 .hsl = g->text(i, "hsl"),
                                 .barcode = g->text(i, "barcode"),
                                 .cgprice = g->text(i, "cgprice"),
                                 .xsprice = g->text(i, "xsprice"),
                                 .pfprice = g->text(i, "pfprice"),
                                 .pfprice2 = g->text(i, "pfprice2"),
                                 .pfprice3 = g->text(i, "pfprice3"),
                                 .iscg = g->text(i, "iscg") == kTick,
                                 .isxs = g->text(i, "isxs") == kTick};
}

std::optional<core::Refusal> TfrmBaseMats::checkRecord(Item& it)
{
    int line = -1;
    if (auto r = gd::checkSave(m_state, it, &line)) {
        if (line >= 0) AdvStringGrid1->setCurrent(line, "unit");
        return r;
    }
    // Empty prices were saved as 0; the card says so too.
    Edt_cgprice->setText(it.cgprice);
    Edt_xsprice->setText(it.xsprice);
    Edt_pfPrice->setText(it.pfprice);
    Edt_pfPrice2->setText(it.pfprice2);
    Edt_pfPrice3->setText(it.pfprice3);
    return std::nullopt;
}

QWidget* TfrmBaseMats::fieldWidget(int field) const
{
    return field == gd::Units ? AdvStringGrid1 : TCardRecordOf::fieldWidget(field);
}

// ---- states ----

void TfrmBaseMats::applyState(bool browsing)
{
    TCardRecordOf::applyState(browsing);
    if (!AdvStringGrid1) return;
    button("SpeedButtonprint")->setEnabled(browsing);
    SpeedButton1->setEnabled(browsing);
    Edtcode->setReadOnly(!browsing);
    Edtname->setReadOnly(!browsing);
    if (browsing) {
        m_itemInUse = false;
        m_lockedUnits.clear();
        AdvStringGrid1->clearPendingDeletes();
    }
    allowUnitEdit();
}

void TfrmBaseMats::SpeedButtonEditClick()
{
    TCardRecordOf::SpeedButtonEditClick();
    if (m_state != EditState::Edit) return;
    // An item in use keeps its base unit, and its units in use keep their names and rows.
    const QString code = Edt_Matno->text().trimmed();
    m_itemInUse = gd::inUse(code);
    Edt_unit->setReadOnly(m_itemInUse);
    if (!m_itemInUse) return;
    for (int i = 0; i < AdvStringGrid1->lineCount(); ++i) {
        const QString ord = db::text(AdvStringGrid1->ord(i));
        if (!ord.isEmpty() && gd::unitInUse(code, AdvStringGrid1->text(i, "unit"))) m_lockedUnits << ord;
    }
    allowUnitEdit();
}

// ---- the unit grid ----

bool TfrmBaseMats::unitLocked(int line) const
{
    const QString ord = db::text(AdvStringGrid1->ord(line));
    return !ord.isEmpty() && m_lockedUnits.contains(ord);
}

void TfrmBaseMats::allowUnitEdit()
{
    const bool editing = m_state != EditState::Browse;
    const bool locked = AdvStringGrid1->currentField() == QLatin1String("unit") && unitLocked(AdvStringGrid1->currentLine());
    AdvStringGrid1->setEditTriggers(editing && !locked ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                             | QAbstractItemView::AnyKeyPressed
                                                             | QAbstractItemView::SelectedClicked
                                                       : QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setReadOnly(!editing);
}

void TfrmBaseMats::unitTyped(int line)
{
    const QString unit = AdvStringGrid1->text(line, "unit");
    if (unit.isEmpty()) return;
    for (int i = 0; i < AdvStringGrid1->lineCount(); ++i) {
        if (i == line || AdvStringGrid1->text(i, "unit").compare(unit, Qt::CaseInsensitive) != 0) continue;
        // After the editor has closed: the cell is emptied and the cursor goes to the other line.
        ui::later(this, [this, line, i, unit] {
            if (m_state == EditState::Browse || AdvStringGrid1->text(line, "unit") != unit) return;
            m_loading = true;
            AdvStringGrid1->setText(line, "unit", QString());
            m_loading = false;
            ui::message(QStringLiteral("该单位 已经输入数据,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Warning);
            AdvStringGrid1->setCurrent(i, "unit");
        });
        return;
    }
}

void TfrmBaseMats::markDefault(int line, const QString& field)
{
    const bool on = AdvStringGrid1->text(line, field) != kTick;
    // At most one default purchase and one default sales unit.
    for (int i = 0; i < AdvStringGrid1->lineCount(); ++i)
        AdvStringGrid1->setText(i, field, on && i == line ? kTick : QString());
}

bool TfrmBaseMats::eventFilter(QObject* o, QEvent* e)
{
    if (AdvStringGrid1 && o == AdvStringGrid1->viewport() && e->type() == QEvent::ChildAdded
        && kUnitNumbers.contains(AdvStringGrid1->currentField()))
        ui::refuseMinus(static_cast<QChildEvent*>(e)->child());   // a unit's price or rate
    // While a cell is edited its keys go to the editor, so these reach the grid only between cells.
    if (AdvStringGrid1 && o == AdvStringGrid1 && isDelete(e)) {
        // Lines are inserted and removed only while adding or editing, and a unit in use stays.
        if (m_state == EditState::Browse) return true;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete && unitLocked(AdvStringGrid1->currentLine())) {
            ui::message(QStringLiteral("该记录已生效，无法删除！"), QStringLiteral("提示框"), ui::Icon::Warning);
            return true;
        }
        return false;
    }
    // Enter inside the unit grid moves along its lines; elsewhere it moves to the next field.
    if (AdvStringGrid1 && o == AdvStringGrid1) return QWidget::eventFilter(o, e);
    return TCardRecordOf::eventFilter(o, e);
}

// ---- search, pop-ups, close ----

db::Stmt TfrmBaseMats::listFor(const QString& category) const
{
    m_listedCategory = category;
    m_listedSearch = m_search;
    m_listEnded = false;
    return gd::listPage(category, m_search, 0, kPageRows);
}

void TfrmBaseMats::readMoreOfList()
{
    const int had = DBGridEh1->rowCount();
    // A page less than full was the last one.
    if (m_listEnded || had % kPageRows != 0 || had == 0) {
        m_listEnded = true;
        return;
    }
    m_listEnded = true;     // also while the next page is read: its signals ask for none
    const db::Stmt next = gd::listPage(m_listedCategory, m_listedSearch, had, kPageRows);
    try {
        DBGridEh1->loadMore(next.sql, next.params);
    } catch (const db::DbError& e) {
        ui::error(e.message());
        return;
    }
    m_listEnded = DBGridEh1->rowCount() - had < kPageRows;
}

void TfrmBaseMats::SpeedButton1Click()
{
    if (m_state != EditState::Browse) return;
    const bool byName = RadioGroup1Name->isChecked();
    m_search = gd::search(byName, (byName ? Edtname : Edtcode)->text());
    loadList();
}

void TfrmBaseMats::SpeedButtonprintClick() { openChild("TfrmPrintTag"); }

void TfrmBaseMats::OpenGoodsCategories() { findChild<QAction*>("N_MatsLb")->trigger(); }

void TfrmBaseMats::closeEvent(QCloseEvent* e)
{
    TCardRecordOf::closeEvent(e);
    if (e->isAccepted()) GridColWidths(AdvStringGrid1, 4, widthKey());
}

QR_REGISTER_WINDOW(TfrmBaseMats, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmBaseMats_lb, TfrmBaseMats);
QR_WINDOW_RIGHTS_FROM(TfrmPrintTag, TfrmBaseMats);
QR_WINDOW_RIGHTS_FROM(TfrmBaseUnitMb, TfrmBaseMats);
