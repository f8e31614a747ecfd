// TfrmMat_XchuPos: its keys, what a key does in each field, and the edit states they follow.
#include "pos/UfrmMat_XchuPos.h"
#include "core/Pickers.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <utility>

namespace entry = pos::entry;

void TfrmMat_XchuPos::bindKeys()
{
    m_keys = {
        {Qt::Key_F1, {}, taking([this] { ChangeQuantity(); })},
        {Qt::Key_F2, {}, taking([this] { Settle(); })},
        {Qt::Key_F3, {}, taking([this] { HoldBill(); })},
        {Qt::Key_F4, {}, taking([this] { CancelHeldBill(); })},
        {Qt::Key_F5, {}, taking([this] { if (mayDropBill()) NewBill(); })},
        {Qt::Key_F6, {}, taking([this] { reject(); }), false},
        {Qt::Key_Escape, {}, taking([this] { reject(); }), false},
        {Qt::Key_F7, {}, taking([this] { openSettingsFile(); })},
        {Qt::Key_F8, {}, taking([this] { SettleOnAccount(); })},
        {Qt::Key_F9, {}, taking([this] { OpenStandalone("TfrmVip_JFTJ", QStringLiteral("VIP积分统计")); })},
        {Qt::Key_F10, {}, taking([this] { CallBackBill(); })},
        {Qt::Key_F11, {}, taking([this] { OpenStandalone("TfrmVip_CZ", QStringLiteral("会员充值")); })},
        {Qt::Key_F12, {}, taking([this] {
             const int r = AdvstGrid1->currentLine();
             OpenStandalone("TfrmMat_kcDuoQ", QStringLiteral("物料库存"),
                            r >= 0 ? m_bill.lines.value(r).matno.trimmed() : QString());
         })},
        {Qt::Key_Q, Qt::ControlModifier, taking([this] { TakeHeldBill(); })},
        {Qt::Key_L, Qt::ControlModifier, taking([this] { lockScreen(); })},
        {Qt::Key_P, Qt::ControlModifier, taking([this] { Reprint(false); })},
        // The preview only where the receipt is a sheet; else the key is the field's.
        {Qt::Key_B, Qt::ControlModifier, [this] {
             if (DeskSettings.printExcel.trimmed() == QLatin1String("0")) return false;
             Reprint(true);
             return true;
         }},
        {Qt::Key_U, Qt::AltModifier, taking([this] { UnAudit(); })},
        {Qt::Key_U, Qt::AltModifier | Qt::ControlModifier, taking([this] { UnAudit(); })},
    };
    // Enter in the grid, its editor open or not, comes here before the cursor moves on.
    AdvstGrid1->setEnterHandler([this](int row, const QString& f, bool fromEditor) {
        bool done = false;
        pos::widgets::guarded([&] { done = gridEnter(row, f, fromEditor); });
        return done;
    });
    AdvstGrid1->setTabHandler([this](int row, const QString& f, bool fromEditor) {
        return f == QLatin1String("matno") && fromEditor && countAfterCode(row);
    });
}

bool TfrmMat_XchuPos::gridEnter(int row, const QString& f, bool fromEditor)
{
    if (!editable() || row < 0 || row >= m_bill.lines.size()) return false;
    // A code typed into the cell was looked up as it was taken; Enter on the cell offers the chooser.
    if (f == QLatin1String("matno")) {
        if (fromEditor) return countAfterCode(row);
        AddGoodsLines();
    }
    if (f == QLatin1String("remark") && !m_bill.lines[row].remark.isEmpty())
        if (const auto name = entry::remarkName(m_bill.lines[row].remark)) {
            m_bill.lines[row].remark = *name;
            linesChanged();
        }
    return false;
}

bool TfrmMat_XchuPos::countAfterCode(int row)
{
    // A code refused or found on another line leaves the cursor as the refusal put it.
    if (std::exchange(m_codeFoundAt, -1) != row || !editable() || row >= m_bill.lines.size() || !m_bill.lines[row].hasGoods())
        return false;
    // Its editor opens on the key typed next, as any cell's does.
    return AdvstGrid1->leadTo(row, "num", false);
}

bool TfrmMat_XchuPos::handleKey(QKeyEvent* k)
{
    if (m_doubted && doubtKey(k->key(), k->modifiers())) return true;
    return pressKey(k->key(), k->modifiers());
}

bool TfrmMat_XchuPos::filterEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Card_id && editable() && !Edt_Card_id->isReadOnly()) {
        if (const auto got = core::pick(core::CardPick{}, this)) {
            if (m_card.loaded()) unloadCard();
            Edt_Card_id->setText(got->code);
            markChanged();
            CardEnter();
        }
        return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Custno && !Edt_Custno->isReadOnly()) {
        if (const auto got = core::pick(core::SitePick{}, this)) Edt_Custno->setText(got->code);
        return true;
    }
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (handleKey(k)) return true;
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (o == EdtBarcode && enter) {
        // A refused scan stays in the box, selected: the next scan replaces it.
        if (!refusedInDoubt()) EdtBarcodeEnter();
        else EdtBarcode->selectAll();
        return true;
    }
    // Enter in the discount box goes to the box's own rule first (see the box's returnPressed).
    if (o == Edt_Card_id && enter && editable()) {
        if (m_card.loaded()) EdtBarcode->setFocus();
        else CardEnter();
        return true;
    }
    if (o == AdvstGrid1) return gridKey(k);
    return false;
}

bool TfrmMat_XchuPos::gridKey(QKeyEvent* k)
{
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // A key the cell's editor passed up is no key of the grid (Enter: see gridEnter).
    if (QWidget* f = QApplication::focusWidget(); f && AdvstGrid1->viewport()->isAncestorOf(f)) return false;
    const QString f = AdvstGrid1->currentField();
    const int row = AdvstGrid1->currentLine();
    const bool open = editable();
    switch (k->key()) {
    case Qt::Key_Delete:
        if (open) DeleteLine();
        return true;
    case Qt::Key_Insert:
        return true;   // named on the F1 label; no action
    case Qt::Key_Down:
        if (open && f == QLatin1String("remark") && row >= 0 && row < lastRow() && m_bill.lines[row + 1].remark.isEmpty()) {
            m_bill.lines[row + 1].remark = m_bill.lines[row].remark;
            linesChanged();
        }
        return false;
    default: return false;
    }
}

// ---- states ----

void TfrmMat_XchuPos::SetBrowseState()
{
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id}) e->setReadOnly(true);
    DTPOrderDate->setReadOnly(true);
    Edt_storeno->setReadOnly(true);
    Edt_Custno->setReadOnly(true);
    AdvstGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvstGrid1->setReadOnly(true);
    m_bill.removedOrds.clear();
}

void TfrmMat_XchuPos::SetEditState()
{
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id}) e->setReadOnly(false);
    DTPOrderDate->setReadOnly(false);
    AdvstGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed);
    AdvstGrid1->setReadOnly(false);
}

void TfrmMat_XchuPos::enterDoubt(bool settling)
{
    m_doubted = true;
    m_doubtSettles = settling;
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id, Edt_Custno}) e->setReadOnly(true);
    DTPOrderDate->setReadOnly(true);
    AdvstGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void TfrmMat_XchuPos::endDoubt()
{
    if (!m_doubted) return;
    m_doubted = false;
    SetEditState();
    Edt_Custno->setReadOnly(EditMode != kAdd || !m_sitesEditable);
}

void TfrmMat_XchuPos::retryDoubted()
{
    // The retry of what was tried, the bill as it was.
    if (m_doubtSettles) afterSettlement(m_printWanted);
    else if (SaveBill()) NewBill();
}
