// TfrmVip_jzPos: its keys, what a key does in each field, and the edit states they follow.
#include "pos/UfrmVip_jzPos.h"
#include "platform/ui/Later.h"
#include "pos/PosWidgets.h"
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

// Turns keys and double-clicks into the desk's commands, and opens or shuts its fields to match
// the state of the bill. A key press goes first to doubtKey while a settlement is in doubt, then
// to pressKey, and only then to the handling of the grid's and the card box's own keys. enterDoubt
// shuts the fields and endDoubt opens them, both through setBrowse, while retryDoubted runs the
// same settlement again.
void TfrmVip_jzPos::bindKeys()
{
    m_keys = {
        {Qt::Key_L, Qt::ControlModifier, taking([this] { LockScreen(); })},
        {Qt::Key_Q, Qt::ControlModifier, taking([this] { ResumeFirst(); })},
        {Qt::Key_P, Qt::ControlModifier, taking([this] { Reprint(false); })},
        {Qt::Key_B, Qt::ControlModifier, taking([this] { Reprint(true); })},
        {Qt::Key_U, Qt::AltModifier, taking([this] { UnAudit(); })},
        {Qt::Key_F1, {}, taking([this] { FocusToggle(); })},
        {Qt::Key_F2, {}, taking([this] { SettlePay(); })},
        {Qt::Key_F3, {}, taking([this] { HoldBill(); })},
        {Qt::Key_F4, {}, taking([this] { CancelHeld(); })},
        {Qt::Key_F5, {}, taking([this] { if (mayDropBill()) NewBill(); })},
        {Qt::Key_F6, {}, taking([this] { CloseDesk(); }), false},
        {Qt::Key_Escape, {}, taking([this] { CloseDesk(); }), false},
        {Qt::Key_F7, {}, taking([this] { OpenSettings(); })},
        {Qt::Key_F8, {}, taking([this] { SettleOnAccount(); })},
        {Qt::Key_F9, {}, taking([this] { CardWindow("TfrmVip_JFTJ", QStringLiteral("VIP积分统计")); })},
        {Qt::Key_F10, {}, taking([this] { PickList(); })},
        {Qt::Key_F11, {}, taking([this] { CardWindow("TfrmVip_CZ", QStringLiteral("会员充值")); })},
    };
}

bool TfrmVip_jzPos::filterEvent(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && o == Edt_Card_id) {
        CardChoose();
        return true;
    }
    // A double-click deletes a line: at a bill that takes no change it says why instead.
    if (e->type() == QEvent::MouseButtonDblClick && o == AdvstGrid1->viewport() && refusedLocked()) return true;
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* w = qobject_cast<QWidget*>(o);
    // A key pressed in another window, such as a dialog over the desk, or while the desk is
    // hidden, runs no command here.
    if (!w || w->window() != this || !isVisible()) return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    const int key = k->key();
    if (m_doubted && doubtKey(key, k->modifiers())) return true;
    if (pressKey(key, k->modifiers())) return true;
    // The grid's own Insert and Delete: nothing in the browse state or on an audited bill.
    if (o == AdvstGrid1 && (key == Qt::Key_Insert || key == Qt::Key_Delete)) {
        if (refusedLocked()) return true;
        m_dirty = true;
        // The filter sees the key before the grid does, so totals taken now would still count a
        // line about to go. They are put off, and false lets the key through to the grid.
        ui::later(this, [this] { showTotals(); });
        return false;
    }
    if (o == Edt_Card_id && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
        CardEnter();
        return true;
    }
    return QDialog::eventFilter(o, e);
}

// ---- states ----

void TfrmVip_jzPos::setBrowse(bool browse)
{
    // The site, the percentage and the discount tick are not touched here: a caller that needs
    // them shut or open sets them itself, as enterDoubt does.
    Edt_Card_id->setReadOnly(browse);
    Edtremark->setReadOnly(browse);
    AdvstGrid1->setEditTriggers(browse ? QAbstractItemView::NoEditTriggers
                                       : QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                             QAbstractItemView::SelectedClicked);
    AdvstGrid1->setReadOnly(browse);
}

void TfrmVip_jzPos::enterDoubt()
{
    m_doubted = true;
    setBrowse(true);
    Edt_shopid->setReadOnly(true);
    Edt_zdiscount->setReadOnly(true);
    ckb_zk->setEnabled(false);
}

void TfrmVip_jzPos::endDoubt()
{
    // Without this check a call outside doubt would open a bill in the browse state to typing.
    if (!m_doubted) return;
    m_doubted = false;
    // The site box is left as it is: NewBill and ResumeBill each set it for their own bill.
    setBrowse(false);
    Edt_zdiscount->setReadOnly(false);
    ckb_zk->setEnabled(true);
}

void TfrmVip_jzPos::retryDoubted()
{
    // The settlement again, the bill and its tenders as they were tried.
    if (settle()) afterSettled();
}

void TfrmVip_jzPos::FocusToggle()
{
    QWidget* f = QApplication::focusWidget();
    // While a cell is being edited the focus is in a child of the grid, hence the ancestor test.
    if (f && (f == AdvstGrid1 || AdvstGrid1->isAncestorOf(f))) {
        Edt_Card_id->setFocus();
        return;
    }
    AdvstGrid1->setFocus();
    AdvstGrid1->setCurrent(0, "XM_name");
}
