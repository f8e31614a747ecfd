/*
 * Gives stock report windows their common criteria boxes, month columns, search sequence and
 * printing. The constructor redirects the query button to Sbtn_SearchClick(), which may refuse,
 * then runs the base form's query with input paused, and finally calls searched(). The box names
 * in m_boxes tie the parts together: stockCriteria() lays the boxes out under them and criteria()
 * reads them back, so both need the same Boxes. Printing works from the grid as it stands and does
 * not query again.
 */
#include "warehouse/StockReportForm.h"
#include "platform/ui/BusyPanel.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "families/frame/FrameRights.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/Choosers.h"
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

// The statement must select one value and name its only parameter :c. A blank code gives an empty
// name without a query.
QString lookUp(const QString& sql, const QString& code)
{
    if (code.trimmed().isEmpty()) return {};
    return db::text(db::scalar(sql, {{"c", code.trimmed()}}));
}

// The button is created without a parent; the layout it is inserted into gives it one, and with
// that an owner.
QToolButton* barButton(const QString& text, const QString& name)
{
    auto* b = new QToolButton;
    b->setObjectName(name);
    b->setText(text);
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

}

QList<query::Criterion> TStockReportForm::stockCriteria(const Boxes& b)
{
    using query::Kind;
    QList<query::Criterion> c{
        {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = b.store, .box2 = b.storeName},
        {.kind = Kind::Dates, .label = QStringLiteral("日    期："), .box = b.from, .box2 = b.to},
        {.kind = Kind::Code, .label = QStringLiteral("商品编号："), .box = b.matno, .box2 = b.matName,
         .name = [](const QString& code) { return lookUp("select MatName from baseMats where MatNo = :c", code); },
         .pick = [](QWidget* parent) { return core::pick(core::GoodsPick{.mode = "all"}, parent); }},
        {.kind = Kind::Text, .label = QStringLiteral("商品类别："), .box = b.category,
         .pick = warehouse::choosers::goodsCategory},
        {.kind = Kind::Text, .label = QStringLiteral("规    格："), .box = b.spec},
    };
    // Index 3 is the category entry of the list above, so a change of order there must be followed
    // here. With a name box the category becomes a code that shows its name; without one it stays
    // plain text with a picker.
    if (!b.categoryName.isEmpty()) {
        c[3].kind = Kind::Code;
        c[3].box2 = b.categoryName;
        c[3].name = [](const QString& code) { return lookUp("select codename from baseMats_lb where codeno = :c", code); };
    }
    return c;
}

// The number format is read from the session when the column is built, so columns made earlier
// keep the format they got.
GridColumn TStockReportForm::quantity(const QString& field, const QString& title, bool sum)
{
    return {.field = field, .title = title, .kind = GridColumn::Number, .format = core::session().SysSet.NumFmt,
            .width = 70, .footer = sum ? GridColumn::Sum : GridColumn::NoFooter};
}

GridColumn TStockReportForm::amount(const QString& field, const QString& title, bool sum)
{
    return {.field = field, .title = title, .kind = GridColumn::Number, .format = core::session().SysSet.MoneyFmt,
            .width = 80, .footer = sum ? GridColumn::Sum : GridColumn::NoFooter};
}

// Field names are put together from the group letter: "R" gives Num_R and Money_R, which the
// report's rows must supply. R, C, T and S are the grp letters of movementsSql(), L that of the
// carry-over. The closing amount's field comes from the caller, who can also leave out its footer
// sum.
QList<GridColumn> TStockReportForm::monthColumns(const QString& closingAmount, bool closingSum)
{
    QList<GridColumn> cols{{.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                           {.field = "MatNo", .title = QStringLiteral("商品编号"), .width = 90, .footer = GridColumn::Count},
                           {.field = "MatName", .title = QStringLiteral("品名"), .width = 110},
                           {.field = "GG", .title = QStringLiteral("规格"), .width = 70}};
    const QList<std::pair<QString, QString>> pairs{{"L", QStringLiteral("上月结存")}, {"R", QStringLiteral("入库")},
                                                  {"C", QStringLiteral("出库")}, {"T", QStringLiteral("退货")},
                                                  {"S", QStringLiteral("损益")}};
    for (const auto& [k, title] : pairs)
        cols << quantity("Num_" + k, title + QStringLiteral("|数量")) << amount("Money_" + k, title + QStringLiteral("|金额"));
    cols << quantity("Num", QStringLiteral("结存|数量")) << amount(closingAmount, QStringLiteral("结存|金额"), closingSum);
    return cols;
}

TStockReportForm::TStockReportForm(QueryDesc desc, Boxes boxes, QWidget* parent)
    : TQueryForm(std::move(desc), parent), m_boxes(std::move(boxes))
{
    // Connections from the button to this form are dropped first, so that one click starts one
    // search and cannot bypass searchRefused().
    if (auto* query = findChild<QToolButton*>("BtnQuery")) {
        disconnect(query, nullptr, this, nullptr);
        connect(query, &QToolButton::clicked, this, &TStockReportForm::Sbtn_SearchClick);
    }
    BtnPrint = addResultButton(QStringLiteral("打印"), "BtnPrint");
    // Printing needs the print right, as the export does.
    windowRights(this)->bind(BtnPrint, 6);
    connect(BtnPrint, &QToolButton::clicked, this, &TStockReportForm::N2Click);
}

// Needs a ToolBar2 with a horizontal layout whose last two items are to stay last: with five items
// the new button goes in at index 3. Buttons added later therefore stand to the right of earlier
// ones, and the print button, added in the constructor, comes before those a report adds
// afterwards.
QToolButton* TStockReportForm::addResultButton(const QString& text, const QString& name)
{
    QToolButton* b = barButton(text, name);
    auto* bar = findChild<QWidget*>("ToolBar2");
    auto* layout = static_cast<QHBoxLayout*>(bar->layout());
    // Before "关闭" and the stretch after it.
    layout->insertWidget(layout->count() - 2, b);
    return b;
}

QDateEdit* TStockReportForm::fromBox() const { return box<QDateEdit>(m_boxes.from); }
QDateEdit* TStockReportForm::toBox() const { return box<QDateEdit>(m_boxes.to); }

// The warehouse code counts only while its name box is filled; with an empty name the store is
// left empty. A date box the report does not have gives an invalid date.
warehouse::StockCriteria TStockReportForm::criteria() const
{
    // A box that is missing reads as blank, so goodsFilter() adds no condition for it.
    auto text = [this](const QString& name) {
        const QLineEdit* e = box<QLineEdit>(name);
        return e ? e->text().trimmed() : QString();
    };
    return {.store = text(m_boxes.storeName).isEmpty() ? QString() : text(m_boxes.store),
            .from = fromBox() ? dateOf(fromBox()) : QDate(),
            .to = toBox() ? dateOf(toBox()) : QDate(),
            .goods = warehouse::goodsFilter(text(m_boxes.matno), text(m_boxes.category), text(m_boxes.spec))};
}

void TStockReportForm::Sbtn_SearchClick()
{
    if (searchRefused()) return;
    {
        // The inner block limits the pause to the query itself; it is over before searched() runs.
        const ui::InputPaused paused(this);
        BtnQueryClick();
    }
    searched();
}

// Does nothing before a first query or on an empty grid. The grid is written to a workbook named
// after the window title, and the preview opens only when that succeeded. A failed write shows a
// fixed message, a failed preview the reason it reported.
void TStockReportForm::N2Click()
{
    if (!queried() || grid()->rowCount() == 0) return;
    const QString path = office::filledCopyPath(windowTitle());
    QString why;
    if (!office::writeGridXlsx(path, grid()->snapshot(), windowTitle(), 2, &why))
        ui::warn(QStringLiteral("打印预览失败，有错误."), QStringLiteral("信息"));
    else if (!office::previewDocument(path, &why))
        ui::warn(why, QStringLiteral("信息"));
}
