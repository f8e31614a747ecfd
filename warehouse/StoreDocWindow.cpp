/*
 * Adapts the general goods-document window to the kind of one-warehouse document it shows. The
 * constructor passes the kind's descriptor to the base, then adds one extra field, hides or
 * relabels what the kind does not use, and listens to the base's signals. Input in the extra field
 * goes into the head's codes through setHeadCode, and headShownHere brings it back whenever a head
 * is shown. The extra widgets exist for some kinds only, so the shared slots test their pointers
 * first.
 */
#include "warehouse/StoreDocWindow.h"
#include "warehouse/StoreDocForm.h"
#include "core/Pickers.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/ui/Msg.h"
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolButton>

using warehouse::StoreDocKind;

namespace {
// Repeats the helper in StoreDocForm.cpp, which is local to that file. A further kind with an
// employee must be added to both, or the fields and the behaviour of the window would disagree.
bool withPerson(StoreDocKind k) { return k == StoreDocKind::Requisition || k == StoreDocKind::MaterialReturn; }
}

StoreDocWindow::StoreDocWindow(StoreDocKind kind, QWidget* parent)
    : GoodsDocForm(warehouse::storeDocDescriptor(kind), parent), m_kind(kind)
{
    auto* g = qobject_cast<QGridLayout*>(findChild<QWidget*>("Panel1")->layout());
    // The row count is the first index below the existing rows: with rows 0 to 3 it is 4, so the
    // new field lands under the base's own.
    const int row = g->rowCount();
    if (kind == StoreDocKind::Stocktake) {
        cmbb_PD = new QComboBox(this);
        cmbb_PD->setObjectName("cmbb_PD");
        cmbb_PD->addItems({QStringLiteral("部分盘点"), QStringLiteral("全盘盘点")});
        g->addWidget(cmbb_PD, row, 1);
        // The activated signal comes from the operator's choice and not from setCurrentIndex, so
        // showing a document does not write the mark back into it.
        connect(cmbb_PD, &QComboBox::activated, this,
                [this](int i) { setHeadCode("mark", i == 1 ? QStringLiteral("1") : QStringLiteral("0")); });
    } else {
        auto* label = new QLabel(QStringLiteral("项  目："), this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(label, row, 0);
        Edthh = new QLineEdit(this);
        Edthh->setObjectName("Edthh");
        g->addWidget(Edthh, row, 1);
        // For the same reason textEdited is used here and not textChanged, which setText would
        // also set off.
        connect(Edthh, &QLineEdit::textEdited, this, [this](const QString& t) { setHeadCode("hh", t); });
    }

    // Where the window shows no stock strip, no barcode option and no F-keys but its own.
    const QList<QLabel*> panels = StatusBar1->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
    if (withPerson(kind)) {
        Sg2->hide();
        ckb_txm->hide();
        // F1 is the stock preview here, not the quantity dialog.
        for (QShortcut* s : findChildren<QShortcut*>())
            if (s->key() == QKeySequence(Qt::Key_F1)) s->setEnabled(false);
        // The last status panel is touched only when there are more than two, so a shorter status
        // bar keeps its panels.
        if (panels.size() > 2) panels.last()->hide();
        // Reacts to typing only. A code set by the program sends no textEdited, which is why the
        // double-click in eventFilter calls followEmployee itself.
        connect(codeEdit("LLno"), &QLineEdit::textEdited, this, [this] { followEmployee(); });
    } else if (kind == StoreDocKind::Stocktake && panels.size() > 2) {
        panels.last()->setText(QStringLiteral("F1 修改数量"));
    }
    if (kind == StoreDocKind::Stocktake)
        for (auto [button, step] : {std::pair{SpeedButtonFirst, goodsdoc::Step::First},
                                    std::pair{SpeedButtonLast, goodsdoc::Step::Last}})
            connect(button, &QToolButton::clicked, this, [this, s = step] { browseFromEmpty(s); });
    if (kind == StoreDocKind::ProfitLoss)
        // After the window's own handler has begun the new document.
        connect(SpeedButtonAdd, &QToolButton::clicked, this, &StoreDocWindow::proposeStore);

    connect(this, &GoodsDocForm::headShown, this, &StoreDocWindow::headShownHere);
    connect(this, &GoodsDocForm::stateApplied, this, &StoreDocWindow::stateHere);
    // Whatever the base's constructor has shown came before these connections, so both slots run
    // once by hand to bring the extra field in line.
    headShownHere();
    stateHere();
}

// Qt may call this more than once in a window's life. proposeStore therefore checks its conditions
// each time and leaves a warehouse already entered alone.
void StoreDocWindow::showEvent(QShowEvent* e)
{
    GoodsDocForm::showEvent(e);
    // Every scan counts one piece where the window has no barcode option.
    if (withPerson(m_kind)) ckb_txm->setChecked(true);
    proposeStore();
}

// The column must be a key that storeDocOf reads, here "mark" or "hh"; a value under another key
// would not reach the save.
void StoreDocWindow::setHeadCode(const QString& column, const QString& value)
{
    changeDocument([&](goodsdoc::FormDoc& d) { d.head.codes[column] = value; }, false);
}

void StoreDocWindow::headShownHere()
{
    const goodsdoc::DocHead& h = document().head;
    if (Edthh) Edthh->setText(h.codes.value("hh"));
    if (cmbb_PD) cmbb_PD->setCurrentIndex(h.code("mark") == QLatin1String("1") ? 1 : 0);
}

// The project is made read-only, so its text can still be selected and copied, while a combo box
// has no such mode and is disabled. The department is locked again at every change of state, even
// while editing, because it follows the person.
void StoreDocWindow::stateHere()
{
    if (Edthh) Edthh->setReadOnly(!editing());
    if (cmbb_PD) cmbb_PD->setEnabled(editing());
    if (QLineEdit* dept = codeEdit("Dept_no")) dept->setReadOnly(true);
}

// Outside editing the stored department stays as it is, even if the person's code would give
// another one today.
void StoreDocWindow::followEmployee()
{
    if (!editing()) return;
    try {
        codeEdit("Dept_no")->setText(warehouse::deptOf(codeEdit("LLno")->text()));
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
    }
}

// Applies only to a profit and loss being added that has neither a number nor a warehouse yet.
// With one warehouse in use it is filled in and the cursor moves on to the remarks; with none or
// several the cursor waits in the warehouse field.
void StoreDocWindow::proposeStore()
{
    if (m_kind != StoreDocKind::ProfitLoss || EditMode != QStringLiteral("增加") || !document().head.lsh.isEmpty())
        return;
    QLineEdit* store = codeEdit("storeno");
    if (!store->text().trimmed().isEmpty()) return;
    try {
        const QString only = warehouse::soleStore();
        if (only.isEmpty()) {
            store->setFocus();
            return;
        }
        store->setText(only);
        Edtremark->setFocus();
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
    }
}

// With a stocktake shown, its ord is above 0 and this does nothing. From the empty window the
// search starts at 0, and an empty result leaves the window unchanged.
void StoreDocWindow::browseFromEmpty(goodsdoc::Step step)
{
    // 最前 and 最后 find a stocktake even while none is shown.
    if (editing() || document().head.ord > 0) return;
    try {
        const QString lsh = goodsdoc::neighbour(desc().headTable, step, 0, goodsdoc::makerScope(desc().formName));
        if (!lsh.isEmpty()) ShowDocument(lsh);
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Error);
    }
}

// Returning true ends the double-click here, so the base does not see it. That happens for the
// department at all times and for the person even outside editing, when no list is opened.
bool StoreDocWindow::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick && withPerson(m_kind)) {
        if (o == codeEdit("Dept_no")) return true;
        if (o == codeEdit("LLno")) {
            if (!editing()) return true;
            const std::optional<core::Picked> p =
                core::pick(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}, this);
            if (p && !p->code.trimmed().isEmpty()) {
                codeEdit("LLno")->setText(p->code.trimmed());
                followEmployee();
            }
            return true;
        }
    }
    return GoodsDocForm::eventFilter(o, e);
}
