/*
 * Runs a window that lists the records of the category selected in a tree and shows the current
 * one on a card. A CategoryRecordDesc supplies the tables, columns, texts and the callbacks that
 * name, propose, check and remove. The constructor builds the tree, the grid and, if asked, the
 * standard card; finish() must follow, as it switches on the state handling and does the first
 * load. LoadTree() blocks the tree's signals, so its callers reload the list themselves where it
 * has to change. m_state decides what can be edited, and a completed save or cancel returns to
 * Browse before the list is read again.
 */
#include "families/record/CategoryRecordForm.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "families/frame/FormTitle.h"
#include "families/frame/FrameRights.h"
#include "families/record/CategoryRecord.h"
#include "families/chooser/TreeChooser.h"
#include "families/tree/TreeHelpers.h"
#include "core/WindowHost.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <memory>

using core::EditState;

namespace {
const QString kNoCategory = QStringLiteral("#%#@");   // matches no category
}

TCategoryRecordForm::TCategoryRecordForm(CategoryRecordDesc desc, QWidget* parent)
    : TBaseDataForm(desc.caption, parent), m_desc(std::move(desc))
{
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    setRightsId(m_desc.rightsId);
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    setLeftOfGrid(TreeView1);
    // Moving to another node drops the filter first, so the new category's list is not narrowed by
    // a filter set for the previous one.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        clearListFilter();
        loadList();
        if (m_desc.focusGridOnCategory) DBGridEh1->setFocus();
    });

    QList<GridColumn> cols{
        {.field = m_desc.codeField, .title = m_desc.codeTitle, .width = m_desc.codeWidth, .footer = GridColumn::Count},
        {.field = m_desc.nameField, .title = m_desc.nameTitle, .width = m_desc.nameWidth}};
    for (const QString& f : m_desc.hiddenFields)
        cols << GridColumn{.field = f, .title = f, .width = 100, .visible = false};
    DBGridEh1->setColumns(cols);
    // Without the standard card none of the boxes below exist; the window then has to register its
    // own code and name boxes through setCardEdits(), because the button handlers work on those
    // two.
    if (!m_desc.standardCard) return;

    DBEdit3 = addField(m_desc.codeLabel, "DBEdit3", m_desc.codeField);
    // A maximum of 0 or less means no limit of its own: 32767 is QLineEdit's default length.
    ui::installCodeFilter(DBEdit3, m_desc.codeExtraChars, m_desc.codeMaxLength > 0 ? m_desc.codeMaxLength : 32767);
    DBEdit4 = addField(m_desc.nameLabel, "DBEdit4", m_desc.nameField);
    DBEdit6 = addField(QStringLiteral("负 责 人："), "DBEdit6", "Manager");
    wwDBDateTimePicker1 = new ui::DateBox(Panel3, ui::Blank::Allowed);
    wwDBDateTimePicker1->setObjectName("wwDBDateTimePicker1");
    addPanelRow(QStringLiteral("成立时间："), wwDBDateTimePicker1);

    auto* catRow = new QWidget(Panel3);
    auto* catLay = new QHBoxLayout(catRow);
    catLay->setContentsMargins(0, 0, 0, 0);
    wwDBLookupCombo1 = new QComboBox(catRow);
    wwDBLookupCombo1->setObjectName("wwDBLookupCombo1");
    wwDBLookupCombo1->setEditable(true);
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    wwDBLookupCombo1->installEventFilter(this);
    // In an editable combo the mouse events go to the inner line edit, so the filter is needed
    // there for eventFilter() to see a double-click.
    wwDBLookupCombo1->lineEdit()->installEventFilter(this);
    Edit1 = new QLineEdit(catRow);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    catLay->addWidget(wwDBLookupCombo1, 1);
    catLay->addWidget(Edit1, 2);
    addPanelRow(m_desc.categoryLabel, catRow);
    connect(wwDBLookupCombo1, &QComboBox::currentTextChanged, this,
            [this] { Edit1->setText(m_desc.categoryName(category())); });
    setCardEdits(DBEdit3, DBEdit4);
}

void TCategoryRecordForm::setCardEdits(QLineEdit* code, QLineEdit* name)
{
    m_codeEdit = code;
    ui::selectOnFocus(m_codeEdit);
    m_nameEdit = name;
}

// Call once, after the card's other rows are added: the check box row is appended here and so
// comes below them.
void TCategoryRecordForm::finish()
{
    if (m_desc.standardCard) {
        wwCheckBox1 = new QCheckBox(Panel3);
        wwCheckBox1->setObjectName("wwCheckBox1");
        addPanelRow(QStringLiteral("是否停用："), wwCheckBox1);
    }

    QToolButton* wh = addToolButton(m_desc.maintenanceButton, QStringLiteral("维护"));
    wh->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(wh);
    for (const CategoryRecordDesc::Entry& e : m_desc.maintenance) {
        QAction* a = menu->addAction(e.text);
        a->setObjectName(e.objectName);
        connect(a, &QAction::triggered, this, [this, cls = e.windowClass] { watchCategories(openChild(cls)); });
    }
    wh->setMenu(menu);

    CheckBox1->setChecked(core::session().AutoCode);
    // Must be set before setState(), since applyState() skips the tree and card until then;
    // wwCheckBox1, which it uses, exists by this point.
    m_finished = true;
    setState(EditState::Browse);
    if (m_desc.standardCard) loadCategories();
    LoadTree();
    loadList();
}

// Registering the box with its column is what makes applyState() lock it, clearCard() empty it and
// showCurrent() fill it.
QLineEdit* TCategoryRecordForm::addField(const QString& label, const QString& objectName, const QString& column)
{
    QLineEdit* e = addEdit(label, objectName);
    m_fields << qMakePair(e, column);
    return e;
}

void TCategoryRecordForm::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    if (!m_finished) return;
    TreeView1->setEnabled(browsing);
    if (!m_desc.standardCard) return;
    for (const auto& f : m_fields) f.first->setReadOnly(browsing);
    // The code identifies the record being edited, so it stays locked in Edit and can be typed
    // only in Insert.
    if (m_state == EditState::Edit) DBEdit3->setReadOnly(true);
    wwDBLookupCombo1->setEnabled(!browsing);
    wwDBDateTimePicker1->setReadOnly(browsing);
    wwDBDateTimePicker1->setCalendarPopup(!browsing);
    wwCheckBox1->setEnabled(!browsing);
}

// The code is the text up to the first space, so both a chosen "01 North" and a typed "01" give
// "01".
QString TCategoryRecordForm::category() const
{
    return wwDBLookupCombo1->currentText().section(' ', 0, 0).trimmed();
}

void TCategoryRecordForm::setCategory(const QString& code)
{
    wwDBLookupCombo1->setEditText(code);
    // Set directly as well, because setting the same text again emits no change signal and the
    // name would not be refreshed.
    Edit1->setText(m_desc.categoryName(category()));
}

void TCategoryRecordForm::clearCard()
{
    for (const auto& f : m_fields) f.first->clear();
    setDate({});
    wwCheckBox1->setChecked(false);
    m_crdate = basedata::catrecord::today();
}

void TCategoryRecordForm::loadCategories()
{
    // Blocking the combo keeps the clearing and refilling from triggering a name look-up for each
    // change; the text in the box, perhaps half typed, is put back at the end.
    const QSignalBlocker block(wwDBLookupCombo1);
    const QString keep = wwDBLookupCombo1->currentText();
    wwDBLookupCombo1->clear();
    for (const auto& [lb, name] : basedata::catrecord::categories(m_desc.categoryTable))
        wwDBLookupCombo1->addItem(lb + " " + name, lb);
    wwDBLookupCombo1->setEditText(keep);
}

// Rebuilds the tree and returns to the category that was current, or to the root if it is gone. No
// list is loaded here, as the tree's signals are blocked.
void TCategoryRecordForm::LoadTree()
{
    const QString keep = NodeCode(TreeView1->currentItem());
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {m_desc.rootText});
    // The whole table in one read (up to three levels), not a query per node.
    FillTreeView(TreeView1, root, QString(), m_desc.categoryCodeCol, m_desc.categoryNameCol, m_desc.categoryParentCol,
                 m_desc.categoryTable, m_desc.treeDepth, QString());
    if (m_desc.expandWholeTree) TreeView1->expandAll();
    else root->setExpanded(true);
    QTreeWidgetItem* current = root;
    // The iterator starts at the root, which has no parent and is passed over; codes are compared
    // without regard to case.
    if (!keep.isEmpty())
        for (QTreeWidgetItemIterator it(root); *it; ++it)
            if ((*it)->parent() && NodeCode(*it).compare(keep, Qt::CaseInsensitive) == 0) {
                current = *it;
                break;
            }
    TreeView1->setCurrentItem(current);
}

// The root, or no current node, yields the marker kNoCategory instead of an empty string, so
// "nothing chosen" stays distinct from the empty category that loadList() uses for "all".
QString TCategoryRecordForm::selectedCategory() const
{
    QTreeWidgetItem* n = TreeView1->currentItem();
    return n && n->parent() ? NodeCode(n) : kNoCategory;
}

void TCategoryRecordForm::loadList(const QString& code)
{
    QString cat = selectedCategory();
    // With rootListsAll the marker becomes an empty category for listFor(); otherwise the marker
    // goes into the query and the root shows an empty list.
    if (m_desc.rootListsAll && cat == kNoCategory) cat.clear();
    const db::Stmt s = listFor(cat);
    reloadList(s.sql, s.params, m_desc.codeField, code);
}

// Follows the first child at each level: from 01 with children 0101 and 0102 it ends at 0101, if
// that has none. The root is left alone. Changing the node fires the tree's signal, which reloads
// the list.
void TCategoryRecordForm::moveToLeaf()
{
    QTreeWidgetItem* n = TreeView1->currentItem();
    if (!n || !n->parent()) return;
    while (n->childCount() > 0) n = n->child(0);
    TreeView1->setCurrentItem(n);
}

void TCategoryRecordForm::setDate(const QDate& d)
{
    if (d.isValid()) wwDBDateTimePicker1->setDate(d);
    else ui::clearDate(wwDBDateTimePicker1);
}
QDate TCategoryRecordForm::date() const { return ui::dateOf(wwDBDateTimePicker1); }

// Without a current row each field reads empty, so showCurrent() blanks the card when the list is
// empty.
QString TCategoryRecordForm::value(const QString& field) const
{
    return DBGridEh1->currentRow() >= 0 ? db::text(DBGridEh1->value(field)) : QString();
}

void TCategoryRecordForm::showCurrent()
{
    for (const auto& [edit, column] : m_fields) edit->setText(value(column));
    wwDBLookupCombo1->setEditText(value("Lb"));
    Edit1->setText(m_desc.categoryName(value("Lb")));
    // Only the day part is parsed: "2024-03-05 00:00:00" is cut to "2024-03-05". An empty field
    // gives an invalid date, which setDate() shows as a blank box.
    setDate(QDate::fromString(value("cldate").left(10), "yyyy-MM-dd"));
    wwCheckBox1->setChecked(value("static") == "1");
    m_crdate = value("crdate");
}

void TCategoryRecordForm::SpeedButtonAddClick()
{
    // Taken before moveToLeaf(), which may reload the list and change the current row;
    // SpeedButtonCancelClick() returns to this code.
    m_codeBeforeAdd = value(m_desc.codeField);
    // The new record goes into a leaf; the list follows the tree before the card is emptied.
    if (m_desc.addGoesToLeaf) moveToLeaf();
    setState(EditState::Insert);
    clearCard();
    const QString cat = selectedCategory();
    setCategory(cat == kNoCategory ? QString() : cat);
    m_codeEdit->setFocus();
    if (CheckBox1->isChecked()) {
        // If no code can be proposed, the error is shown and the add goes on: the focus is still
        // in the code box, where a code can be typed by hand.
        try {
            m_codeEdit->setText(m_desc.proposeCode());
            m_nameEdit->setFocus();
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()));
        }
    }
}

void TCategoryRecordForm::SpeedButtonEditClick()
{
    if (m_codeEdit->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的%1无法修改信息").arg(m_desc.what), QStringLiteral("提示信息"),
                    ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    m_nameEdit->setFocus();
}

void TCategoryRecordForm::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    QString code;
    // A result means the save was refused; the state is left as it is, so the entries stay on the
    // card for correction. Otherwise code holds the saved record's code.
    if (auto r = saveRecord(code)) {
        refuse(*r);
        return;
    }
    setState(EditState::Browse);
    loadList(code);
    // The record may have been saved under another category than the selected one, for example 02
    // while the tree stands on 01. It is then not in the list and has to be shown separately.
    if (value(m_desc.codeField).compare(code, Qt::CaseInsensitive) != 0) showSavedRecord(code);
}

void TCategoryRecordForm::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    // An edit stays on its record; a cancelled add goes back to the record it started from.
    const QString keep = m_state == EditState::Edit ? m_codeEdit->text().trimmed() : m_codeBeforeAdd;
    setState(EditState::Browse);
    loadList(keep);
}

void TCategoryRecordForm::SpeedButtonDeleteClick()
{
    const QString code = m_codeEdit->text().trimmed();
    if (code.isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的%1无法删除信息").arg(m_desc.what), QStringLiteral("提示信息"),
                    ui::Icon::Info);
        return;
    }
    auto ask = [&] {
        return ui::message(QStringLiteral("确定删除“%1”%2吗？").arg(code, m_desc.what), QStringLiteral("询问框"),
                           ui::Icon::Question, ui::Buttons::OkCancel) == ui::Answer::Ok;
    };
    // The question is put once, either here or after checkDelete(); the descriptor chooses whether
    // a record that cannot be deleted is refused before the user is asked.
    if (m_desc.askBeforeCheckDelete && !ask()) return;
    if (auto r = m_desc.checkDelete(code)) {
        refuse(*r);
        return;
    }
    if (!m_desc.askBeforeCheckDelete && !ask()) return;
    // Passing checkDelete() does not guarantee the removal; a database error here is reported, and
    // tree and list are left as they were.
    try {
        m_desc.remove(code);
    } catch (const db::DbError& e) {
        refuse(m_desc.ownErrorText ? e.message() : core::deleteErrorText(e));
        return;
    }
    if (!m_desc.deletedMessage.isEmpty())
        ui::message(m_desc.deletedMessage, QStringLiteral("提示框"), ui::Icon::Info);
    clearListFilter();
    LoadTree();
    loadList();
}

void TCategoryRecordForm::SpeedButtonRefreshClick()
{
    // Read first, because reloading the list rewrites the card this code comes from.
    const QString keep = m_codeEdit->text().trimmed();
    clearListFilter();
    LoadTree();
    loadList(keep);
    if (m_desc.standardCard) loadCategories();
}

QWidget* TCategoryRecordForm::fieldWidget(int field) const
{
    switch (field) {
    case CodeField: return DBEdit3;
    case NameField: return DBEdit4;
    case CategoryField: return wwDBLookupCombo1;
    default: return nullptr;
    }
}

bool TCategoryRecordForm::eventFilter(QObject* o, QEvent* e)
{
    // The combo is tested first because it exists only with the standard card. Returning true
    // swallows the double-click once categoryDoubleClicked() has handled it.
    if (wwDBLookupCombo1 && o == wwDBLookupCombo1->lineEdit() && e->type() == QEvent::MouseButtonDblClick
        && categoryDoubleClicked())
        return true;
    return TBaseDataForm::eventFilter(o, e);
}

// Tries setChildForm() first and showMdiForm() only when that gives no window. The result can be
// nullptr, which watchCategories() accepts.
QWidget* TCategoryRecordForm::openChild(const QString& windowClass)
{
    core::WindowHost* host = core::host();
    if (!host) return nullptr;
    SetMDIRedraw(0);
    QWidget* w = host->setChildForm(windowClass);
    if (!w) w = host->showMdiForm(windowClass);
    inheritRights(w, rightsId());
    SetMDIRedraw(1);
    host->refreshBorder();
    return w;
}

void TCategoryRecordForm::watchCategories(QWidget* maintenance)
{
    // What is kept there (categories) shows here when this window is active again, or once the
    // other one is closed.
    if (!maintenance) return;
    // UniqueConnection keeps a second opening of the same window from connecting twice, which
    // would reload twice when it closes.
    connect(maintenance, &QObject::destroyed, this, &TCategoryRecordForm::reloadCategories, Qt::UniqueConnection);
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    // The frame outlives the single maintenance windows, so the flag limits this to one
    // connection. Outside an MDI frame only the closing of the other window triggers a reload.
    if (frame && !m_watchesActivation) {
        m_watchesActivation = true;
        connect(frame, &QMdiSubWindow::aboutToActivate, this, &TCategoryRecordForm::reloadCategories);
    }
}

void TCategoryRecordForm::reloadCategories()
{
    // Runs from signals, and an exception must not escape a slot into Qt's event loop, so database
    // errors end here.
    try {
        const QString before = selectedCategory();
        if (m_desc.standardCard) loadCategories();
        LoadTree();
        // The list is read again only if the former category has disappeared and the selection
        // fell back to the root. During an add or edit it is left alone, so that unsaved entries
        // are not overwritten.
        if (m_state == EditState::Browse && selectedCategory() != before) loadList();
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
}

// No picker and a picker closed without a choice both give an empty string.
QString TCategoryRecordForm::pickCategory(const core::TreePicker& picker)
{
    if (!picker) return {};
    return picker({.treeDepth = 3}, this).value_or(QString());
}
