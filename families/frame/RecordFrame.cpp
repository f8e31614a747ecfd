/*
 * Gives record windows a common body: title and tool strips, a splitter and a status bar, with the
 * button clicks routed to slots that families and members implement. The constructor builds only
 * the frame; setBody has to follow before rows are added, because addPanelRow writes into the grid
 * of Panel3. setState moves the window between browsing and editing and updates EditMode and the
 * buttons together. WindowRights watches the same buttons, so one that applyState enables may be
 * disabled again at once. On closing, m_state decides whether the user is asked.
 */
#include "families/frame/RecordFrame.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/Msg.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using core::EditState;

TRecordFrame::TRecordFrame(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const FormFrame frame = addFormFrame(this, outer, caption);
    TopPanel = frame.TopPanel;
    PanelTop = frame.PanelTop;
    CoolBar1 = frame.CoolBar1;
    ToolBar1 = frame.ToolBar1;
    // The slots are called through this at click time, so the overrides of the finished object run
    // although the connections are made in the base constructor.
    const RecordButtons buttons = addRecordButtons(
        ToolBar1, {[this] { SpeedButtonAddClick(); }, [this] { SpeedButtonEditClick(); },
                   // The entry open in the form ends first (a box judged, a cell committed), also
                   // when its window is not active; a refusal stops the save or the cancel.
                   [this] { if (ui::endOpenEntry(this)) SpeedButtonSaveClick(); },
                   [this] { if (ui::endOpenEntry(this)) SpeedButtonCancelClick(); },
                   [this] { SpeedButtonDeleteClick(); }, [this] { SpeedButtonRefreshClick(); },
                   [this] { SpeedButtonFirstClick(); }, [this] { SpeedButtonUpClick(); },
                   [this] { SpeedButtonNextClick(); }, [this] { SpeedButtonLastClick(); },
                   [this] { SpeedButtonExcelClick(); }, [this] { SpeedButtonExitClick(); }});
    m_buttons = buttons.byName;
    m_lastSeparator = buttons.lastSeparator;

    m_splitter = new QSplitter(Qt::Horizontal, this);
    outer->addWidget(m_splitter, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    for (QLabel*& p : m_panels) {
        p = new QLabel(StatusBar1);
        StatusBar1->addWidget(p, 1);
    }
    outer->addWidget(StatusBar1);

    // A virtual stateText would not reach an override from this constructor, so the text comes
    // straight from the list. The buttons are not set here either; that happens with the first
    // setState.
    EditMode = m_stateTexts.value(int(EditState::Browse));
    m_rights = windowRights(this);
}

QString TRecordFrame::rightsId() const { return m_rights->rightsId(); }

bool TRecordFrame::hasRight(int position) const
{
    // Rights are normally read when the window is shown; a question asked earlier reads them now.
    if (!m_rights->applied()) m_rights->apply();
    return m_rights->granted(position);
}

void TRecordFrame::setRightsId(const QString& id) { m_rights->setRightsId(id); }

void TRecordFrame::bindRight(QObject* control, int position) { m_rights->bind(control, position); }

void TRecordFrame::setBody(QWidget* list, int listShare, int panelShare, int fieldColumns)
{
    // Set before the first row is added below, since addPanelRow takes the width of a field from
    // it.
    m_fieldColumns = fieldColumns;
    m_splitter->addWidget(list);
    Panel3 = new QWidget(m_splitter);
    Panel3->setObjectName("Panel3");
    auto* grid = new QGridLayout(Panel3);
    // Column 0 holds the labels and gets no stretch; the field columns share the spare width
    // equally.
    for (int c = 1; c <= fieldColumns; ++c) grid->setColumnStretch(c, 1);
    CheckBox1 = new QCheckBox(Panel3);
    CheckBox1->setObjectName("CheckBox1");
    addPanelRow(QStringLiteral("系统默认："), CheckBox1);
    m_splitter->addWidget(Panel3);
    // Index 0 is the list and 1 is Panel3, which holds only while the list is added first.
    m_splitter->setStretchFactor(0, listShare);
    m_splitter->setStretchFactor(1, panelShare);
}

QToolButton* TRecordFrame::addToolButton(const QString& objectName, const QString& text, const QString& before)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(objectName);
    b->setText(text);
    b->setAutoRaise(true);
    QAction* at = m_lastSeparator;
    // The tool bar inserts before an action, not a widget, so the named button is traced back to
    // its action. With an empty or unknown name the new button lands before the last separator.
    if (QToolButton* next = before.isEmpty() ? nullptr : button(before))
        for (QAction* a : ToolBar1->actions())
            if (ToolBar1->widgetForAction(a) == next) at = a;
    ToolBar1->insertWidget(at, b);
    // Frame buttons get their right by name inside apply; without this call a button added late
    // would stay unchecked until the next showing.
    if (m_rights->applied()) m_rights->apply();
    return b;
}

void TRecordFrame::addBelow(QWidget* column, QWidget* below, int columnShare, int belowShare)
{
    // Only a direct child of the body is found. A column already moved into a stack gives -1, and
    // the call does nothing.
    const int at = m_splitter->indexOf(column);
    if (at < 0) return;
    // The column's share of the width moves to the stack that takes its place.
    const QSizePolicy across = column->sizePolicy();
    auto* stack = new QSplitter(Qt::Vertical);
    stack->setChildrenCollapsible(false);
    // The splitter lets go of the column without deleting it; adding it to the stack gives it a
    // parent again.
    m_splitter->replaceWidget(at, stack);
    stack->addWidget(column);
    stack->addWidget(below);
    // This overwrites the stretch in the column's own size policy, which is why the old policy was
    // copied beforehand.
    stack->setStretchFactor(0, columnShare);
    stack->setStretchFactor(1, belowShare);
    QSizePolicy p = stack->sizePolicy();
    p.setHorizontalStretch(across.horizontalStretch());
    stack->setSizePolicy(p);
}

QToolButton* TRecordFrame::button(const QString& objectName) const
{
    // By the name it was made with, even when a member renamed it.
    if (QToolButton* b = m_buttons.value(objectName)) return b;
    return ToolBar1->findChild<QToolButton*>(objectName);
}

QString TRecordFrame::statusText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TRecordFrame::setStatusText(int panel, const QString& text)
{
    if (panel >= 0 && panel < 3) m_panels[panel]->setText(text);
}

void TRecordFrame::setState(EditState s)
{
    // Stored first, so that overrides of stateText and applyState already see the new state.
    m_state = s;
    EditMode = stateText(s);
    applyState(s == EditState::Browse);
}

// Save and cancel are the exact opposite of the other ten buttons. The names must match those
// given in addRecordButtons, because button() returns null for an unknown one.
void TRecordFrame::applyState(bool browsing)
{
    for (const char* name : {"SpeedButtonAdd", "SpeedButtonEdit", "SpeedButtonDelete", "SpeedButtonRefresh",
                             "SpeedButtonFirst", "SpeedButtonUp", "SpeedButtonNext", "SpeedButtonLast",
                             "SpeedButtonExcel", "SpeedButtonExit"})
        button(name)->setEnabled(browsing);
    button("SpeedButtonSave")->setEnabled(!browsing);
    button("SpeedButtonCancel")->setEnabled(!browsing);
}

void TRecordFrame::addPanelRow(const QString& label, QWidget* field, QWidget* beside)
{
    auto* grid = static_cast<QGridLayout*>(Panel3->layout());
    auto* l = new QLabel(label, Panel3);
    l->setBuddy(field);
    grid->addWidget(l, m_panelRow, 0, Qt::AlignRight);
    // With two field columns, a field on its own spans columns 1 and 2; with a widget beside it,
    // it keeps column 1 and the other takes column 2.
    grid->addWidget(field, m_panelRow, 1, 1, beside ? 1 : m_fieldColumns);
    if (beside) grid->addWidget(beside, m_panelRow, 2);
    // The stretch moves down to the empty row below the newest one, which keeps the rows packed at
    // the top. Adding row 3 sets row 3 to 0 and row 4 to 1.
    grid->setRowStretch(m_panelRow, 0);
    ++m_panelRow;
    grid->setRowStretch(m_panelRow, 1);
    field->installEventFilter(this);
}

QLineEdit* TRecordFrame::addEdit(const QString& label, const QString& objectName)
{
    auto* e = new QLineEdit(Panel3);
    e->setObjectName(objectName);
    addPanelRow(label, e);
    return e;
}

void TRecordFrame::focusEdit(QWidget* w)
{
    if (w) w->setFocus();
}

void TRecordFrame::refuse(const QString& message, QWidget* focus, const QString& caption)
{
    ui::message(message, caption, ui::Icon::Warning, ui::Buttons::Ok);
    focusEdit(focus);
}

// Unless fieldWidget is overridden it returns null, and the focus then stays where it is.
void TRecordFrame::refuse(const core::Refusal& r) { refuse(r.message, fieldWidget(r.field), r.caption); }

QWidget* TRecordFrame::fieldWidget(int) const { return nullptr; }

void TRecordFrame::SpeedButtonExitClick() { exitForm(this); }

void TRecordFrame::closeEvent(QCloseEvent* e) { closeRecordForm(this, e, m_state != EditState::Browse); }

bool TRecordFrame::movesOn(const QEvent* e)
{
    if (e->type() != QEvent::KeyPress) return false;
    const auto* k = static_cast<const QKeyEvent*>(e);
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier;
}

bool TRecordFrame::eventFilter(QObject* o, QEvent* e)
{
    if (movesOn(e)) {
        // The key is swallowed here, so the field itself does not see this Enter.
        focusNextChild();
        return true;
    }
    return QWidget::eventFilter(o, e);
}
