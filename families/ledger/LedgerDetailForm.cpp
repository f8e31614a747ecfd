/*
 * Lists ledger movements that another window has already read, with no query of its own.
 * LoadLedgerDetail stores the rows and starts the inherited search, and fill lays the stored rows
 * out by column field. showFor finds or creates the window and ties its lifetime and rights to the
 * window it was opened from. A double click goes on to the document behind a row.
 */
#include "families/ledger/LedgerDetailForm.h"
#include "core/WindowHost.h"
#include "families/frame/FrameRights.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QToolButton>

namespace ledger {
GridColumn moneyColumn(const QString& field, const QString& title, int width, const QString& format, bool visible)
{
    return {.field = field, .title = title, .kind = GridColumn::Number, .format = format, .width = width,
            .visible = visible, .footer = GridColumn::Sum};
}
}

namespace {

QueryDesc queryOf(const LedgerDetailDesc& d)
{
    return {.caption = d.caption, .objectName = d.objectName, .columns = d.columns, .criteriaWidth = 0,
            .exportNeedsPrintRight = false};
}

}

// queryOf reads desc while the base is being built, before it is moved into m_detail.
LedgerDetailForm::LedgerDetailForm(LedgerDetailDesc desc, QWidget* parent)
    : TQueryForm(queryOf(desc), parent), m_detail(std::move(desc))
{
    // No criteria: the list comes from the window that was drilled down from.
    Panel1->hide();
    if (auto* cond = findChild<QToolButton*>("BtnCond")) cond->hide();
    // The rows run in date order with their running balance: a title click does not sort them.
    grid()->setTitleSort(false);
    connect(grid(), &ResultGrid::rowDoubleClicked, this, &LedgerDetailForm::DBGridEh2DblClick);
}

void LedgerDetailForm::fill()
{
    // Footers are set on a copy, so the count and balance of one list do not stay in the
    // descriptor.
    QList<GridColumn> cols = m_detail.columns;
    const Fixed last = m_rows.isEmpty() ? Fixed() : m_rows.last().balance;
    for (GridColumn& c : cols) {
        if (c.field.compare(m_detail.countField, Qt::CaseInsensitive) == 0) {
            c.footer = GridColumn::FixedText;
            c.footerText = QString::number(m_rows.size());
        }
        // Running balances must not be added up: for 100, 150 and 120 the footer shows the last,
        // 120, and not 370. An empty list shows the zero balance.
        if (c.field.compare(m_detail.balanceField, Qt::CaseInsensitive) == 0) {
            c.footer = GridColumn::FixedText;
            c.footerText = last.format("0.##");
        }
    }
    grid()->setColumns(cols);
    QList<QVariantList> values;
    for (const ledger::DetailRow& r : m_rows) {
        QVariantList v;
        // Cells follow the order of cols, the list just given to the grid. Fields are compared in
        // lower case, and the balance is tested before the figures, so a figure of the same name
        // would not be shown.
        for (const GridColumn& c : cols) {
            const QString f = c.field.toLower();
            if (f == "orderdate") v << db::dateText(r.day);
            else if (f == "lb") v << r.kind;
            else if (f == "lsh") v << r.number;
            else if (f == "remarks") v << r.remarks;
            else if (f == "man_na") v << r.maker;
            else if (f == "counterno") v << r.party;
            else if (f == "countername") v << r.partyName;
            else if (f == m_detail.balanceField.toLower()) v << QVariant::fromValue(r.balance);
            else {
                QVariant x;
                for (auto it = r.figures.begin(); it != r.figures.end(); ++it)
                    // A zero figure shows empty.
                    if (it.key().compare(c.field, Qt::CaseInsensitive) == 0 && !it.value().isZero())
                        x = QVariant::fromValue(it.value());
                v << x;
            }
        }
        values << v;
    }
    grid()->setRows(values);
}

void LedgerDetailForm::setFieldVisible(const QString& field, bool visible)
{
    // The descriptor is changed as well as the grid, because fill sets the columns from it again
    // and would otherwise undo the choice.
    for (GridColumn& c : m_detail.columns)
        if (c.field.compare(field, Qt::CaseInsensitive) == 0) c.visible = visible;
    const int c = grid()->columnOf(field);
    if (c >= 0) grid()->setColumnVisible(c, visible);
}

LedgerDetailForm* LedgerDetailForm::showFor(const QString& className, QWidget* owner, LedgerDetailForm*& held)
{
    if (!held) {
        // The host's window is taken if it is of this class; with no host, or no such window from
        // it, one is created here. If that fails too, the caller gets null and held stays null.
        held = qobject_cast<LedgerDetailForm*>(core::host() ? core::host()->showMdiForm(className) : nullptr);
        if (!held) {
            held = qobject_cast<LedgerDetailForm*>(core::createWindow(className));
            if (!held) return nullptr;
            // Closing must destroy the window, since its destroyed signal is what resets held. The
            // owner's end takes the window along.
            held->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(owner, &QObject::destroyed, held, &QObject::deleteLater);
        }
        // held is captured by reference, so it must be a variable that lives as long as owner,
        // such as a member of it. With owner as the context, the connection ends together with it.
        QObject::connect(held, &QObject::destroyed, owner, [&held] { held = nullptr; });
        // It has no menu entry: it works under the rights of the analysis it was opened from.
        inheritRights(held, windowRights(owner)->rightsId());
    } else if (core::host()) {
        // Open behind the analysis: it comes to the front with the new party's rows.
        core::host()->setChildForm(className);
    }
    return held;
}

void LedgerDetailForm::LoadLedgerDetail(const QList<ledger::DetailRow>& rows, const QString& party)
{
    // The rows have to be stored before the search starts, because fill reads m_rows.
    m_rows = rows;
    setWindowTitle(party.trimmed().isEmpty() ? m_detail.caption : m_detail.caption + " - " + party.trimmed());
    BtnQueryClick();
    show();
    raise();
}

void LedgerDetailForm::DBGridEh2DblClick(int row)
{
    const int at = grid()->sourceRow(row);
    if (at < 0 || at >= m_rows.size()) return;
    const ledger::DetailRow& r = m_rows.at(at);
    // Opening rows carry no document number, so they end here with the message.
    if (r.number.trimmed().isEmpty()) {
        ui::warn(QStringLiteral("流水号为空,无法显示数据"), QStringLiteral("提示框"));
        return;
    }
    // A kind that has no window in the map does nothing.
    const QString window = m_detail.windowOfKind.value(r.kind);
    if (!window.isEmpty()) core::openAtNumber(window, r.number);
}
