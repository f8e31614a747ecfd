/*
 * Shows what an operation would do to the stock: current quantity and amount, those of the
 * document, and the result. setRequest() prepares the statement and the titles, and the first show
 * after that runs it. While the grid paints, its delegate asks rowMarked() about each row and
 * colours those that fall below zero.
 */
#include "warehouse/UfrmMat_kcCheck.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "warehouse/StockPreview.h"
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace sp = warehouse::stockpreview;

namespace {

QList<GridColumn> columns()
{
    // The bar in a title separates the group from the column's own caption; setRequest() relies on
    // this when it exchanges the group.
    const auto amount = [](const QString& field, const QString& title) {
        return GridColumn{.field = field, .title = title, .kind = GridColumn::Number, .format = "#.##", .width = 75,
                          .footer = GridColumn::Sum};
    };
    return {{.field = "storeno", .title = "仓库", .width = 60},
            {.field = "storename", .title = "仓库名称", .width = 90},
            {.field = "matno", .title = "编码", .width = 100, .footer = GridColumn::Count},
            {.field = "matname", .title = "名称", .width = 140},
            {.field = "gg", .title = "规格", .width = 70},
            {.field = "colorid", .title = "颜色", .visible = false},
            {.field = "unit", .title = "单位", .width = 45},
            amount("kc_num", "当前库存|数量"),
            amount("kc_alMoney", "当前库存|金额"),
            amount("c_num", "单据|数量"),
            amount("c_alMoney", "单据|金额"),
            amount("num", "库存加操作|数量"),
            amount("alMoney", "库存加操作|金额")};
}

// Rows that fall below zero are drawn white on red.
class BelowZeroDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the delegate's parent and frees it, so the window must have created
    // DBGridEh2 before this runs.
    explicit BelowZeroDelegate(const TfrmMat_kcCheck* window) : QStyledItemDelegate(window->DBGridEh2), m_window(window) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        // The base class fills the option from the model first; called later, it could overwrite
        // the colours set below.
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_window->rowMarked(index.row())) return;
        option->backgroundBrush = QColor(Qt::red);
        option->palette.setColor(QPalette::Text, Qt::white);
        option->palette.setColor(QPalette::HighlightedText, Qt::white);
        // A darker red keeps a selected marked row distinguishable from the marked rows around it.
        option->palette.setColor(QPalette::Highlight, QColor(160, 0, 0));
    }

private:
    const TfrmMat_kcCheck* m_window;
};

}

TfrmMat_kcCheck::TfrmMat_kcCheck(QWidget* parent) : QDialog(parent)
{
    setObjectName("frmMat_kcCheck");
    setWindowTitle(QStringLiteral("库存预操作显示"));
    auto* lay = new QVBoxLayout(this);
    DBGridEh2 = new ResultGrid(this);
    DBGridEh2->setObjectName("DBGridEh2");
    DBGridEh2->setColumns(columns());
    DBGridEh2->setFooterVisible(true);
    DBGridEh2->setItemDelegate(new BelowZeroDelegate(this));
    lay->addWidget(DBGridEh2);
    resize(1040, 420);
}

// Must be called before the first show, since showEvent() loads once.
void TfrmMat_kcCheck::setRequest(const core::KcCheckRequest& request)
{
    PreviewSql = sp::statement(request);
    const QString title = sp::operationTitle(request.sign);
    // Starts from fresh columns, so a second call does not build on titles already changed. For
    // 库存加操作|数量, section('|', 1) yields 数量, and the operation's title takes the place of the first
    // part.
    QList<GridColumn> cols = columns();
    for (GridColumn& c : cols)
        if (c.field == u"num" || c.field == u"alMoney") c.title = title + "|" + c.title.section('|', 1);
    DBGridEh2->setColumns(cols);
}

bool TfrmMat_kcCheck::rowMarked(int row) const
{
    // Painting may ask about a row that is not there, such as -1 from an invalid index; that
    // counts as unmarked.
    if (row < 0 || row >= DBGridEh2->rowCount()) return false;
    return sp::belowZero(Fixed::fromVariant(DBGridEh2->value(row, "num")),
                         Fixed::fromVariant(DBGridEh2->value(row, "alMoney")));
}

void TfrmMat_kcCheck::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Without a statement m_ran stays false, so a later show can still load once a request has
    // arrived.
    if (m_ran || PreviewSql.sql.isEmpty()) return;
    // Set before the load, so a failed statement is not run again at the next show.
    m_ran = true;
    try {
        DBGridEh2->load(PreviewSql.sql, PreviewSql.params);
    } catch (const db::DbError& err) {
        // The exception has to end here, because Qt does not support exceptions leaving an event
        // handler; the user gets the message and the dialog stays open.
        ui::error(err.message());
    }
}

QR_REGISTER_WINDOW(TfrmMat_kcCheck, Modal);
