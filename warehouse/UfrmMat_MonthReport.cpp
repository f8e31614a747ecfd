/*
 * Reports a month per goods item and carries the period over. The criteria boxes feed all of it:
 * leaving the start date replaces both dates with the period proposed for the warehouse, a search
 * demands a warehouse and both dates, and 结转 sends what the boxes hold to carryOver, whether or
 * not a search was run before. The figures and the outcome of a carry-over come from the warehouse
 * functions.
 */
#include "warehouse/UfrmMat_MonthReport.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ReadOnlyBox.h"
#include <QDateEdit>
#include <optional>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmMat_MonthReport, Mdi);

namespace {
const QString kCaption = QStringLiteral("提示信息");
}

QueryDesc TfrmMat_MonthReport::descriptor()
{
    return {.caption = QStringLiteral("商品月报表"),
            .objectName = "frmMat_MonthReport",
            .columns = monthColumns("money", true),
            .frozenColumns = 3,
            .exportTextColumns = 3,
            .criteria = stockCriteria(Boxes{})};
}

TfrmMat_MonthReport::TfrmMat_MonthReport(QWidget* parent) : TStockReportForm(descriptor(), Boxes{}, parent)
{
    Tbtn_JZ = addResultButton(QStringLiteral("结转"), "Tbtn_JZ");
    connect(Tbtn_JZ, &QToolButton::clicked, this, &TfrmMat_MonthReport::Tbtn_JZClick);
    // editingFinished comes on Enter as well as on leaving the box, so the proposal can also run
    // while the focus stays there.
    connect(fromBox(), &QDateEdit::editingFinished, this, &TfrmMat_MonthReport::DTPorderdateExit);
    StatusBar1 = new QLabel(QStringLiteral("结转：全部仓库结转    入库=仓库入库-仓库退货+调拨进-调拨出    "
                                           "出库=仓库领料+销售出库    退货=仓库退料+客户退货    损益=仓库损益+成本调整"));
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setContentsMargins(6, 2, 6, 2);
    static_cast<QVBoxLayout*>(layout())->addWidget(StatusBar1);
    PnlShow = ui::makeBusyPanel(this);
    QLineEdit* category = box<QLineEdit>(m_boxes.category);
    // The category comes from the chooser only; Backspace empties it.
    ui::chosenOnlyBox(category, [] { return QStringLiteral("商品类别只能双击选择,不能输入！"); });
}

// A window torn down with the focus in its start date loses that focus on the way: the proposal
// must not run on a half-destroyed window.
TfrmMat_MonthReport::~TfrmMat_MonthReport() { disconnect(fromBox(), nullptr, this, nullptr); }

db::Stmt TfrmMat_MonthReport::statement() const { return warehouse::monthReportStatement(criteria()); }

db::HeldStmt TfrmMat_MonthReport::heldStatement() const { return warehouse::monthReport(criteria()); }

bool TfrmMat_MonthReport::searchRefused()
{
    QLineEdit* store = box<QLineEdit>(m_boxes.store);
    // Either the code or the name will do; the search is refused only when both are blank.
    if (store->text().trimmed().isEmpty() && box<QLineEdit>(m_boxes.storeName)->text().trimmed().isEmpty()) {
        ui::info(QStringLiteral("  请输入仓库代码！ "), kCaption);
        store->setFocus();
        return true;
    }
    // The focus goes to the start date even when only the end is missing, because leaving that box
    // proposes both dates.
    if (!dateOf(fromBox()).isValid() || !dateOf(toBox()).isValid()) {
        ui::info(QStringLiteral("  请输入日期！ "), kCaption);
        fromBox()->setFocus();
        return true;
    }
    return false;
}

void TfrmMat_MonthReport::DTPorderdateExit()
{
    try {
        // The date entered is only the input: the proposal's own start overwrites it below and may
        // differ.
        const warehouse::Period p =
            warehouse::proposedPeriod(box<QLineEdit>(m_boxes.store)->text(), dateOf(fromBox()));
        fromBox()->setDate(p.from);
        // A proposal without an end clears the box, so that the end of an earlier period does not
        // stay beside the new start.
        if (p.to.isValid()) toBox()->setDate(p.to);
        else clearDate(toBox());
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()));
    }
}

void TfrmMat_MonthReport::Tbtn_JZClick()
{
    const TCurrUser& who = core::session().CurrUser;
    try {
        // The panel is released by reset() before the message opens, and by leaving the try block
        // when carryOver throws.
        std::optional<ui::Busy> busy(std::in_place, PnlShow);
        const warehouse::StockAction a = warehouse::carryOver(
            box<QLineEdit>(m_boxes.store)->text(), box<QLineEdit>(m_boxes.storeName)->text(), dateOf(fromBox()),
            dateOf(toBox()), {.code = who.Emp_Code, .name = who.Emp_Name});
        busy.reset();
        // The kind of box hangs on how the message begins, so rewording it in carryOver would turn
        // this warning into plain information.
        if (a.message.startsWith(QStringLiteral("流水号重复"))) ui::warn(a.message);
        else ui::info(a.message, kCaption);
        // focus holds an object name; one that matches no child leaves the focus where it is.
        if (!a.focus.isEmpty())
            if (QWidget* w = findChild<QWidget*>(a.focus)) w->setFocus();
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), QStringLiteral("提示框"));
    }
}
