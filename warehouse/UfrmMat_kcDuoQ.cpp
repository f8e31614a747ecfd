/*
 * Searches the stock per warehouse and goods item, using the shared query form for criteria and
 * grid but building its own SQL. statement() combines the criteria with the barcode, and fill()
 * lets the base class load the rows before it adds the quantity spelled out in several units. The
 * purchase-unit mode decides which columns show and whether that extra step runs, and the right to
 * see stock prices is read once into m_prices. A window opened with a goods code or barcode
 * already filled in searches by itself at its first show.
 */
#include "warehouse/UfrmMat_kcDuoQ.h"
#include "platform/ui/Later.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/Choosers.h"
#include "warehouse/StockQuery.h"
#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmMat_kcDuoQ, Mdi);

namespace {
// Shared by quantities, conversion rates and prices, with up to four decimals.
const QString kQty = QStringLiteral("#.####");
}

// Names no tables and no select list, unlike the document searches, because statement() supplies
// the SQL.
QueryDesc TfrmMat_kcDuoQ::descriptor()
{
    using query::Kind;
    using C = GridColumn;
    const TUserMode& mode = core::session().UserMode;
    // One flag governs all the purchase-unit columns and 多单位显示, so they appear or vanish together.
    const bool cg = mode.UseCgUnit;
    // The sum flag is set for quantities and the total amount; prices and conversion rates get no
    // footer, as adding them up across goods means nothing.
    auto number = [](const char* field, const QString& title, bool sum, bool visible) {
        return C{.field = field, .title = title, .kind = C::Number, .format = kQty, .width = 70, .visible = visible,
                 .footer = sum ? C::Sum : C::NoFooter};
    };
    // The barcode criterion has no column, since statement() reads that box itself. The rights id
    // is frmMat_kcQ and differs from the object name, so renaming one must not carry over to the
    // other.
    return {
        .caption = QStringLiteral("商品库存查询"),
        .objectName = "frmMat_kcDuoQ",
        .columns = {{.field = "storeno", .title = QStringLiteral("代码"), .width = 50},
                    {.field = "storename", .title = QStringLiteral("仓库"), .width = 80},
                    {.field = "MatNo", .title = QStringLiteral("商品编号"), .width = 90, .footer = C::Count},
                    {.field = "MatName", .title = QStringLiteral("品名"), .width = 120},
                    {.field = "GG", .title = QStringLiteral("规格"), .width = 70},
                    {.field = "ColorID", .title = QStringLiteral("颜色"), .width = 50, .visible = false},
                    {.field = "Unit", .title = QStringLiteral("基本单位"), .width = 60},
                    number("num", QStringLiteral("基本单位|数量"), true, true),
                    number("Price", QStringLiteral("基本单位|单价"), false, true),
                    {.field = "cgUnit", .title = QStringLiteral("采购单位|单位"), .width = 50, .visible = cg},
                    number("hsl", QStringLiteral("采购单位|换算率"), false, cg),
                    number("cgnum", QStringLiteral("采购单位|数量"), true, cg),
                    number("cgPrice", QStringLiteral("采购单位|单价"), false, cg),
                    {.field = "JlUnit", .title = QStringLiteral("多单位显示"), .width = 100, .visible = cg},
                    number("alMoney", QStringLiteral("总金额"), true, true),
                    {.field = "barcode", .title = QStringLiteral("条形码"), .width = 100},
                    {.field = "Lb", .title = QStringLiteral("类编号"), .width = 60},
                    {.field = "LbName", .title = QStringLiteral("类名称"), .width = 80},
                    number("cbprice", QStringLiteral("成本价"), false, true),
                    number("xsprice", QStringLiteral("零售价"), false, true),
                    number("pfprice", QStringLiteral("批发价"), false, true),
                    number("pfprice2", QStringLiteral("批发价2"), false, true),
                    number("pfprice3", QStringLiteral("批发价3"), false, true)},
        .frozenColumns = 4,
        .exportTextColumns = 4,
        .criteria = {{.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                      .box2 = "Edt_storename", .column = "a.storeno"},
                     {.kind = Kind::Contains, .label = QStringLiteral("商品编号："), .box = "EdtMatno", .column = "b.Matno",
                      .enterSearches = true},
                     {.kind = Kind::Contains, .label = QStringLiteral("商品名称："), .box = "EdtMatName",
                      .column = "b.Matname", .enterSearches = true},
                     {.kind = Kind::Contains, .label = QStringLiteral("规    格： "), .box = "EdtGG", .column = "b.GG",
                      .enterSearches = true},
                     {.kind = Kind::Text, .label = QStringLiteral("颜    色："), .box = "Edtcolorid", .column = "b.Colorid",
                      .hidden = !mode.CgDiscount, .enterSearches = true},
                     {.kind = Kind::Code, .label = QStringLiteral("商品类别："), .box = "Edtmat_lb", .box2 = "Edtmat_lbname",
                      .column = "b.XiaoLb",
                      .name = warehouse::goodsCategoryName, .pick = warehouse::choosers::goodsCategory},
                     {.kind = Kind::Text, .label = QStringLiteral("条 形 码："), .box = "Edt_barcode", .enterSearches = true}},
        .rightsId = "frmMat_kcQ",
        .auxiliaryPage = false,
    };
}

TfrmMat_kcDuoQ::TfrmMat_kcDuoQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    ckb1 = new QCheckBox(QStringLiteral("显示基本单位的数量与单价"));
    ckb1->setObjectName("ckb1");
    // The cast is unchecked: the first criteria page must keep a QVBoxLayout.
    auto* page = static_cast<QVBoxLayout*>(PageControl1->widget(0)->layout());
    // Goes in ahead of the layout's last item: with 8 items the box takes index 7 and the last one
    // moves to 8.
    page->insertWidget(page->count() - 1, ckb1);
    // Has to be set before the columns are hidden below and before ckb1Click() can run.
    m_prices = warehouse::maySeeStockPrices(core::session().CurrUser.Emp_Code);
    // Without purchase units the base quantity is always shown.
    if (!core::session().UserMode.UseCgUnit) {
        ckb1->setChecked(true);
        ckb1->hide();
    }
    // Takes away the stock price and amount columns from an employee without the right.
    // ckb1Click() tests m_prices again for Price, or ticking the box would bring that column back.
    for (const char* f : {"Price", "cgPrice", "alMoney"})
        if (!m_prices) grid()->setColumnVisible(grid()->columnOf(f), false);
    // The clicked signal comes from the user's click and not from setChecked(), so the preset
    // above does not run the handler.
    connect(ckb1, &QCheckBox::clicked, this, &TfrmMat_kcDuoQ::ckb1Click);
    QLineEdit* code = box<QLineEdit>("EdtMatno");
    onDoubleClick(code, [this, code] {
        // A cancelled pick or a blank code leaves the text in the box as it was.
        if (const auto got = core::pick(core::GoodsPick{.mode = "all"}, this); got && !got->code.trimmed().isEmpty())
            code->setText(got->code.trimmed());
    });
}

db::Stmt TfrmMat_kcDuoQ::statement() const
{
    // The barcode travels beside the where clause rather than inside it, so the statement builder
    // decides how to match it.
    return warehouse::stockQueryStatement({.where = criteriaWhere(),
                                           .barcode = box<QLineEdit>("Edt_barcode")->text(),
                                           .purchaseUnits = core::session().UserMode.UseCgUnit});
}

void TfrmMat_kcDuoQ::fill()
{
    // Must come first, as it puts the rows in the grid that the rest reads back.
    TQueryForm::fill();
    // In this mode the 多单位显示 column is hidden, so the extra lookup is spared.
    if (!core::session().UserMode.UseCgUnit) return;
    // 多单位显示: each row's base quantity in its goods item's units.
    ResultGrid* g = grid();
    const int column = g->columnOf("JlUnit");
    // Gathers the rows first so that one call covers the whole result instead of one call per row.
    // The list keeps the grid's row order, which the second loop uses to find the quantity of row
    // r.
    QList<QPair<QString, Fixed>> quantities;
    for (int r = 0; r < g->rowCount(); ++r)
        quantities << qMakePair(db::text(g->value(r, "MatNo")), Fixed::fromVariant(g->value(r, "num")));
    const QHash<QString, QString> spelled = warehouse::fullUnitQuantities(quantities);
    QList<QVariantList> rows;
    for (int r = 0; r < g->rowCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < g->columnCount(); ++c) row << g->valueAt(r, c);
        // The key is the goods code, a bar and the quantity written by toString(4), and must match
        // the keys fullUnitQuantities() builds. The same item with the same quantity in two
        // warehouses shares one entry, which is right because the wording is the same. A missing
        // key gives an empty cell.
        row[column] = spelled.value(quantities[r].first + "|" + quantities[r].second.toString(4));
        rows << row;
    }
    // Replaces the rows in one go after the loop has finished reading them, with the other cells
    // carried over unchanged.
    g->setRows(rows);
}

// Shows or hides the base-unit quantity and price. Ticked without the price right, num appears and
// Price stays hidden; the purchase-unit columns are not touched.
void TfrmMat_kcDuoQ::ckb1Click()
{
    const bool on = ckb1->isChecked();
    grid()->setColumnVisible(grid()->columnOf("num"), on);
    grid()->setColumnVisible(grid()->columnOf("Price"), on && m_prices);
}

void TfrmMat_kcDuoQ::showEvent(QShowEvent* e)
{
    TQueryForm::showEvent(e);
    // A window gets further show events, for instance when it is hidden and shown again, and those
    // must not repeat the search.
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Opened with a goods code or a barcode (the desk's F12): it searches at once.
    if (!box<QLineEdit>("EdtMatno")->text().trimmed().isEmpty() || !box<QLineEdit>("Edt_barcode")->text().trimmed().isEmpty())
        ui::later(this, [this] { BtnQueryClick(); });
}
