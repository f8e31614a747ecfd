/*
 * Adds two commands to the stocktake window: 差错 puts the differences between count and book stock
 * in the grid, and 调整 writes them as an adjustment. They meet in m_differences, which the check
 * fills and the adjustment uses. commandsFollowState runs when the form's state or header is shown
 * and drops the differences, so they hold only for the stocktake as it was checked. The order is
 * therefore an audited stocktake, the check, the adjustment, and then the stocktake read back.
 */
#include "warehouse/UfrmMat_PD.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/frame/FrameRights.h"
#include "platform/ui/BusyPanel.h"
#include <optional>
#include "platform/ui/Msg.h"
#include "warehouse/StocktakeCheck.h"
#include <QApplication>
#include <QComboBox>
#include <QToolBar>
#include <QToolButton>

TfrmMat_PD::TfrmMat_PD(QWidget* parent) : StoreDocWindow(warehouse::StoreDocKind::Stocktake, parent)
{
    auto* bar = findChild<QToolBar*>();
    SpeedButtonCha = new QToolButton(bar);
    SpeedButtonCha->setObjectName("SpeedButtonCha");
    SpeedButtonCha->setText(QStringLiteral("差错"));
    SpeedButtonCha->setAutoRaise(true);
    ToolBtn_tz = new QToolButton(bar);
    ToolBtn_tz->setObjectName("ToolBtn_tz");
    ToolBtn_tz->setText(QStringLiteral("调整"));
    ToolBtn_tz->setAutoRaise(true);
    // After 刷新, as the tool bar of the stocktake has them.
    QAction* after = nullptr;
    const QList<QAction*> actions = bar->actions();
    for (int i = 0; i + 1 < actions.size(); ++i)
        if (bar->widgetForAction(actions[i]) == findChild<QToolButton*>("SpeedButtonRefresh")) after = actions[i + 1];
    // insertWidget places a button before the given action, so both go before the one that follows
    // 刷新, 差错 first. If 刷新 is not found or is the last action, after stays null and the buttons go
    // to the end of the bar.
    bar->insertWidget(after, SpeedButtonCha);
    // The action is kept because a widget in a tool bar is shown and hidden through its action,
    // not through the widget itself.
    m_tzAction = bar->insertWidget(after, ToolBtn_tz);
    connect(SpeedButtonCha, &QToolButton::clicked, this, &TfrmMat_PD::SpeedButtonChaClick);
    connect(ToolBtn_tz, &QToolButton::clicked, this, &TfrmMat_PD::ToolBtn_tzClick);
    connect(this, &GoodsDocForm::stateApplied, this, &TfrmMat_PD::commandsFollowState);
    connect(this, &GoodsDocForm::headShown, this, &TfrmMat_PD::commandsFollowState);
    // 汇总 or 明细 that puts other lines in the grid than the differences 调整 would write; one
    // that finds its view shown already leaves the differences where they are.
    for (const char* name : {"SpeedButtonSum", "SpeedButtonDetail"})
        if (auto* b = findChild<QToolButton*>(name))
            connect(b, &QToolButton::clicked, this, [this] {
                if (m_differences && linesView() != m_differences->view) hideAdjustment();
            });
    PnlShow = ui::makeBusyPanel(this);
    PnlShow->setText(QStringLiteral("正在处理数据,请稍等......"));
    // Called once by hand, since signals sent while the base was being built came before the
    // connections above.
    commandsFollowState();
}

void TfrmMat_PD::commandsFollowState()
{
    // The check needs an audited stocktake that is not being edited.
    SpeedButtonCha->setEnabled(!editing() && document().head.audited());
    hideAdjustment();
}

// The button and the differences go together: without them 调整 has nothing to write, and kept
// longer they could belong to another document.
void TfrmMat_PD::hideAdjustment()
{
    m_tzAction->setVisible(false);
    m_differences.reset();
}

void TfrmMat_PD::SpeedButtonChaClick()
{
    const goodsdoc::DocHead& h = document().head;
    SpeedButtonCha->setEnabled(false);
    if (h.lsh.trimmed().isEmpty()) return;
    QList<goodsdoc::GoodsLine> differences;
    QString failed;
    // Held apart until the document has been changed: if changeDocument raises stateApplied or
    // headShown, commandsFollowState would discard an m_differences set before it.
    std::optional<Differences> run;
    {
        // Drawing thousands of differences takes a while too: the panel stays up over it.
        const ui::Busy busy(PnlShow);
        try {
            // The first entry of cmbb_PD, index 0, passes true; any other choice passes false.
            differences = warehouse::stocktakeDifferences(h.code("storeno"), h.orderdate, cmbb_PD->currentIndex() == 0);
            run = Differences{.lsh = h.lsh, .store = h.code("storeno"), .storeName = h.code("storename"),
                              .day = h.orderdate, .lines = differences, .view = linesView()};
            changeDocument([&](goodsdoc::FormDoc& d) { d.lines = differences; });
        } catch (const std::exception& e) {
            failed = QString::fromStdString(e.what());
        }
    }
    // The error is kept in failed and shown only here, after the block has ended and taken the
    // busy panel down.
    if (!failed.isEmpty()) {
        ui::error(failed, QStringLiteral("提示框"));
        return;
    }
    // Until the stocktake is shown again.
    SpeedButtonCha->setEnabled(false);
    // No differences means count and books agree: the grid is left without lines and 调整 is not
    // offered.
    if (differences.isEmpty()) {
        ui::info(QStringLiteral("  对帐结果正确 !  "), QStringLiteral("提示信息"));
        return;
    }
    ui::info(QStringLiteral("差错检查方法：盘点表-帐面库存...... "), QStringLiteral("提示信息"));
    // The adjustment writes a document: it is offered with the right to add one.
    m_differences = std::move(run);
    m_tzAction->setVisible(windowRights(this)->granted(1));
}

void TfrmMat_PD::ToolBtn_tzClick()
{
    if (!m_differences) return;
    const goodsdoc::FormDoc& d = document();
    const auto& user = core::session().CurrUser;
    // The number, warehouse, day and lines are those of the check, while the remarks and the
    // discount come from the document as shown now.
    const warehouse::StocktakeAdjustment a{.stocktakeLsh = m_differences->lsh,
                                           .store = m_differences->store,
                                           .storeName = m_differences->storeName,
                                           .day = m_differences->day,
                                           .remarks = d.head.remarks,
                                           .zdiscount = d.head.zdiscount,
                                           .man = user.Emp_Code,
                                           .manName = user.Emp_Name,
                                           .lines = m_differences->lines};
    // The stocktake read back afterwards is part of the wait.
    const ui::BusyWork busy(this, QStringLiteral("正在调整库存…"));
    try {
        const goodsdoc::Result r = warehouse::adjustStocktake(a);
        if (!r.ok()) {
            // The caption depends on whether the message begins with 仓库, so rewording the message
            // can change it.
            ui::warn(r.message, r.message.startsWith(QStringLiteral("仓库")) ? QStringLiteral("提示框") : QStringLiteral("提示"));
            return;
        }
    } catch (const std::exception& e) {
        ui::error(QString::fromStdString(e.what()), QStringLiteral("提示框"));
        return;
    }
    // Reached only on success. After a refusal or an error the differences and the button stay, so
    // 调整 can be tried again; dropping them here keeps a second click from writing the same lines
    // twice.
    hideAdjustment();
    // The stocktake again, with its counted lines.
    const QString lsh = a.stocktakeLsh;
    ShowDocument(lsh);
}

QR_REGISTER_WINDOW(TfrmMat_PD, Mdi);
