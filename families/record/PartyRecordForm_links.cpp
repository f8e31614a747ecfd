/*
 * Opens the windows that go with a party record and brings back what was changed in them. A window
 * opened through openChild is remembered in m_maintained; its destruction, or this window's MDI
 * frame coming to the front while one is still open, runs reloadKept, which reads lists, tree and
 * names again. Double-clicks on the code fields reach eventFilter, which outside browsing opens
 * the matching chooser and writes the picked code into the field.
 */
#include "families/record/PartyRecordForm.h"
#include "families/record/PartyChildGrids.h"
#include "families/frame/FormTitle.h"
#include "families/tree/TreeHelpers.h"
#include "core/Pickers.h"
#include "core/UMyUtils.h"
#include "core/WindowHost.h"
#include "platform/ui/Msg.h"
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// The windows a party record opens: the related master windows, whose changes show here again,
// and the choosers behind its code fields.

using core::EditState;

void TPartyRecordForm::openChild(const QString& windowClass)
{
    core::WindowHost* host = core::host();
    if (!host) return;
    SetMDIRedraw(0);
    QWidget* w = host->setChildForm(windowClass);
    if (!w) w = host->showMdiForm(windowClass);
    SetMDIRedraw(1);
    host->refreshBorder();
    if (!w || windowClass == m_desc.logWindow) return;
    // What is kept there shows here when this window is in front again, and once it closes.
    if (!m_maintained.contains(w)) m_maintained << w;
    // Unique, so opening the same window twice still gives one reload when it is destroyed.
    connect(w, &QObject::destroyed, this, &TPartyRecordForm::reloadKept, Qt::UniqueConnection);
    // Watched once: Qt makes no unique connection to a lambda (it refuses it with a warning).
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (frame && !frame->property("qrWatchesKept").toBool()) {
        frame->setProperty("qrWatchesKept", true);
        connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] {
            // A QPointer turns null once its window is destroyed; dropping those lets the list run
            // empty, and activation then costs no reload.
            m_maintained.removeAll(nullptr);
            if (!m_maintained.isEmpty()) reloadKept();
        });
    }
}

void TPartyRecordForm::reloadKept()
{
    try {
        loadLists();
        const QTreeWidgetItem* at = TreeView1->currentItem();
        // Kept as a code, not as an item, because LoadTree may replace the items. A top-level item
        // gives no code and is not selected again.
        const QString area = at && at->parent() ? NodeCode(at) : QString();
        LoadTree();
        if (!area.isEmpty()) {
            // Selecting the item must not run the tree's own handlers; the list is reopened below.
            const QSignalBlocker block(TreeView1);
            for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
                if ((*it)->parent() && NodeCode(*it) == area) {
                    TreeView1->setCurrentItem(*it);
                    break;
                }
        }
        // Outside browsing ShowMember is left out, so it cannot replace a card under edit.
        if (m_state == EditState::Browse) {
            reopenList();
            ShowMember(DBEdt_ord->text());
        }
        // The same codes shown again change no text: their names are looked up here.
        Edt_qyname->setText(partyrecord::areaName(DBEdt_quyu->text()));
        Edt_lbname->setText(partyrecord::typeName(DBEdt_Lb->text()));
    } catch (const db::DbError& e) {
        // Caught here because this runs as a slot, and Qt does not support exceptions leaving one.
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
    }
}

// DBEdt_gdno and DBEdt_shno have no branch of their own and fall to the employee chooser. A
// cancelled chooser leaves the text as it was.
void TPartyRecordForm::pick(QLineEdit* target)
{
    std::optional<core::Picked> got;
    if (target == DBEdt_quyu) got = core::pick(core::AreaPick{.treeDepth = 3}, this);
    else if (target == DBEdt_Lb) got = core::pick(core::PartyCategoryPick{.treeDepth = 3}, this);
    else if (target == DBEdt_FKNo) got = core::pick(core::SettlementCustomerPick{}, this);
    else got = core::pick(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}, this);
    if (got) target->setText(got->code);
}

void TPartyRecordForm::pickStore()
{
    if (const auto got = core::pick(core::StorePick{}, this)) DBEdt_qdno->setText(got->code);
}

void TPartyRecordForm::pickSetMealTemplate()
{
    const auto got = core::pick(core::SetMealTemplatePick{}, this);
    if (!got) return;
    PageControl1->DBEdt_SetMealNo->setText(got->code);
    PageControl1->Edt_setmealName->setText(got->name);
    PageControl1->fillFromTemplate(partyrecord::templateLines(got->code));
}

bool TPartyRecordForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && m_state != EditState::Browse) {
        if (o == DBEdt_quyu || o == DBEdt_Lb || o == DBEdt_FKNo || o == DBEdt_gdno || o == DBEdt_shno) {
            pick(static_cast<QLineEdit*>(o));
            return true;
        }
        if (o == DBEdt_qdno) {
            pickStore();
            return true;
        }
        if (o == PageControl1->DBEdt_SetMealNo) {
            pickSetMealTemplate();
            return true;
        }
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2) {
        // F2 in a watched field goes to the form's key handler; returning true keeps the field
        // from handling it as well.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    return TBaseDataForm::eventFilter(o, e);
}
