/*
 * Runs the entry window of one light document, with the toolbar, fields, fee grid, side grid and
 * status bar taken from the member's descriptor. The document on screen lives in m_doc: loading or
 * clearing replaces it whole, and the show functions then redraw the widgets from it. The state
 * object in d decides on browsing, adding and editing and calls back through hooks, while Family
 * does the loading, saving and auditing. On a save the open entry is ended first, the fields are
 * taken into m_doc, and a copy is completed, checked and stored. The window then returns to
 * browsing and loads the stored document again.
 */
#include "families/lightdoc/LightDocFormPrivate.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "families/goodsdoc/DocPrint.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCloseEvent>
#include <QDateEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

using namespace lightdoc;
using namespace lightdoc::form;
using goodsdoc::Result;

LightDocForm::LightDocForm(const Family& family, QWidget* parent)
    : QWidget(parent), d(std::make_unique<Private>()), m_family(family)
{
    const Desc& desc = m_family.desc();
    setObjectName(desc.formName);
    setWindowTitle(desc.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, desc.caption);
    windowRights(this)->setRightsId(desc.formName);
    // The handlers look up d->states only when a key is pressed, so the bar can be built before
    // the state object exists. The order matters the other way round: the state object needs these
    // keys when it is constructed.
    const goodsdoc::DocKeys keys = goodsdoc::buildDocToolBar(
        this, frame.ToolBar1,
        goodsdoc::DocBarStyle{.spaced = true, .bindRights = true, .findName = "SpeedbuttonSearch",
                              .unCheckName = "SpeedButtonUncheck", .unCheckText = "反审核",
                              .print = !desc.print.sheet.isEmpty(), .printOnClick = true, .printMenu = "PopupMenu1",
                              .printOutName = "N1", .printPreviewName = "N2", .printOutMode = "out",
                              .printPreviewMode = "preview"},
        goodsdoc::DocHandlers{.add = [this] { add(); }, .edit = [this] { edit(); }, .save = [this] { save(); },
                              .cancel = [this] { d->states->cancel(); }, .remove = [this] { d->states->remove(); },
                              .refresh = [this] { refresh(); }, .find = [this] { d->states->find(); },
                              .audit = [this] { d->states->audit(); }, .unAudit = [this] { d->states->unAudit(); },
                              .navigate = [this](int step) { d->states->navigate(step); },
                              .print = [this](const QString& mode) { PrintDocument(mode); }});
    goodsdoc::nameDocKeys(*this, keys);
    SpeedbuttonSearch = keys.find;
    SpeedButtonUncheck = keys.unCheck;

    buildHeader(goodsdoc::headerPanel(this, outer));
    // The hooks read m_doc at the time of the call rather than keeping a copy, so they stay right
    // although loading and clearing replace m_doc as a whole.
    d->states = std::make_unique<goodsdoc::DocStates>(
        EditMode, keys, StaticText9,
        goodsdoc::DocRules{.queryWindow = desc.queryWindow, .removed = QStringLiteral("删除成功")},
        goodsdoc::DocHooks{
            .number = [this] { return m_doc.lsh; }, .ord = [this] { return m_doc.ord; },
            .clear = [this] { ClearDocument(); }, .browse = [this] { SetBrowseState(); },
            .show = [this](const QString& lsh) { ShowDocument(lsh); },
            .neighbour = [this](goodsdoc::Step step, qint64 ord) { return m_family.neighbour(step, ord); },
            .answered = [this](const Result& r, const QString& done, const QString&) { return answered(r, done); },
            .audit = [this](const QString& lsh) { return m_family.audit(lsh); },
            .unAudit = [this](const QString& lsh) { return m_family.unAudit(lsh); },
            .remove = [this](const QString& lsh) { return m_family.remove(lsh); }});
    // A member without a fee table gets no fee grid, and one without a side title no side grid;
    // that is why the code below tests both pointers before use.
    if (!desc.feeTable.isEmpty()) buildFees(outer);
    if (!desc.sideTitle.isEmpty()) {
        auto* tabs = new QTabWidget(this);
        tabs->setObjectName("PageControl1");
        SideGrid = new ResultGrid(tabs);
        SideGrid->setObjectName("SideGrid");
        SideGrid->setColumns(desc.sideColumns);
        SideGrid->setFooterVisible(true);
        tabs->addTab(SideGrid, desc.sideTitle);
        outer->addWidget(tabs, 1);
    }
    // With neither grid there is nothing to take the spare height, and the stretch keeps the
    // header at the top.
    if (desc.feeTable.isEmpty() && desc.sideTitle.isEmpty()) outer->addStretch(1);
    if (!desc.status.isEmpty()) {
        auto* bar = new QStatusBar(this);
        bar->setObjectName("StatusBar1");
        bar->setSizeGripEnabled(false);
        // An empty first panel takes one part of the width against three for the second, so the
        // status text starts about a quarter of the way across.
        bar->addWidget(new QLabel(bar), 1);
        auto* second = new QLabel(desc.status, bar);
        second->setObjectName("StatusPanel2");
        bar->addWidget(second, 3);
        outer->addWidget(bar);
    }
    // The line list is kept from being empty, with one blank line standing in for none. The blank
    // line fails counts(), and edit() relies on a last line being there.
    m_doc.lines = {FeeLine{}};
    showFees();
    EditMode = goodsdoc::kBrowseMode;
    SetBrowseState();
}

LightDocForm::~LightDocForm()
{
    // An editor still open commits as the widgets go: into the grid's own cells, unanswered.
    if (AdvstGrid1) {
        // The grid is a child widget, deleted by the QWidget destructor after d and m_doc are
        // gone. A signal it sent then would run a handler on destroyed members, so the connections
        // to this window are cut first.
        AdvstGrid1->disconnect(this);
        AdvstGrid1->dropTypedLines();
    }
}

bool LightDocForm::editing() const { return d->states->editing(); }
// The opener has checked that no entry is under way; a window just made may be adding.
void LightDocForm::showNumber(const QString& lsh) { openAtNumber(lsh, true); }
// Null for a column that has no widget here; callers must test the result.
QWidget* LightDocForm::field(const QString& column) const { return d->fields.value(column); }

// ---- states ----

void LightDocForm::SetBrowseState()
{
    d->states->browseKeys();
    // Deletions marked but not saved are forgotten both in the document and in the grid. Left in
    // either place, a line deleted in a cancelled edit would be removed by the next save.
    m_doc.removedOrds.clear();
    if (AdvstGrid1) AdvstGrid1->clearPendingDeletes();
    setFieldsEditable(false);
    d->states->showAudited(!m_doc.lsh.isEmpty(), m_doc.audited(), true);
}

void LightDocForm::SetEditState()
{
    d->states->editKeys();
    setFieldsEditable(true);
}

void LightDocForm::setFieldsEditable(bool on)
{
    for (const Field& f : m_family.desc().fields) {
        QWidget* w = d->fields.value(f.column);
        if (!w) continue;
        // A field with typed set to false stays read-only even while editing, because the window
        // or the member fills it. Line and date edits become read-only rather than disabled, so
        // their text can still be selected; other widgets are disabled.
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(!on || !f.typed);
        else if (auto* de = qobject_cast<QDateEdit*>(w)) de->setReadOnly(!on);
        else w->setEnabled(on);
    }
    if (AdvstGrid1)
        AdvstGrid1->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                             | QAbstractItemView::AnyKeyPressed
                                       : QAbstractItemView::NoEditTriggers);
    if (AdvstGrid1) AdvstGrid1->setReadOnly(!on);
}

void LightDocForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window reappears, for instance after being hidden. Only
    // the first may load the lists and begin a document; a later one would clear what is being
    // entered.
    if (d->shownOnce) return;
    d->shownOnce = true;
    loadLists();
    // Opened from the menu, the window begins a new document when the operator may add one.
    if (d->states->beginsNew()) add();
}

void LightDocForm::closeEvent(QCloseEvent* e)
{
    // The host hears of the closing only once it is settled. After the accept, WA_DeleteOnClose
    // destroys the window.
    if (!d->states->mayClose(e)) return;
    if (core::WindowHost* h = core::host()) h->childClosing(this);
    e->accept();
}

// ---- keys and double-clicks ----

bool LightDocForm::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Browsing, the lines stay as stored.
        if (AdvstGrid1 && o == AdvstGrid1 && !editing() && (k->key() == Qt::Key_Delete || k->key() == Qt::Key_Insert))
            return true;
        // The key is swallowed only when enterMovesOn() reports that it acted; otherwise the
        // widget handles Enter itself.
        if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && k->modifiers() == Qt::NoModifier
            && enterMovesOn(o))
            return true;
    }
    if (e->type() == QEvent::MouseButtonDblClick && editing()) {
        // The choosers map a widget to its position in the descriptor's field list, so that list
        // must keep its order while the window lives.
        if (d->choosers.contains(o)) {
            pickParty(m_family.desc().fields.at(d->choosers.value(o)));
            return true;
        }
        // An item view receives mouse events on its viewport but key presses on itself, hence the
        // different object compared here. The row is checked against the lines because a grid row
        // without a FeeLine has nothing to fill.
        if (AdvstGrid1 && o == AdvstGrid1->viewport()) {
            const QModelIndex at = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (at.isValid() && AdvstGrid1->fieldOf(at.column()) == kFeeCode && at.row() < m_doc.lines.size()) {
                pickFee(at.row());
                return true;
            }
        }
    }
    return QWidget::eventFilter(o, e);
}

// ---- showing the value ----

void LightDocForm::ClearDocument()
{
    m_doc = LightDoc{};
    m_doc.lines = {FeeLine{}};
    showHead();
    showFees();
    if (SideGrid) SideGrid->clearRows();
    d->states->showAudited(!m_doc.lsh.isEmpty(), false);
}

void LightDocForm::ShowDocument(const QString& lsh)
{
    const QString number = lsh;     // may be the shown document's own number, emptied below
    // Emptied before the load, so a number not found or a failing database leaves a blank document
    // instead of the previous one under a wrong impression. With lsh empty, edit() and
    // PrintDocument() then do nothing.
    m_doc = LightDoc{};
    try {
        if (const std::optional<LightDoc> doc = m_family.load(number)) m_doc = *doc;
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    if (m_doc.lines.isEmpty()) m_doc.lines = {FeeLine{}};
    showHead();
    showFees();
    showSide();
    d->states->showAudited(!m_doc.lsh.isEmpty(), m_doc.audited());
}

bool LightDocForm::openAtNumber(const QString& lsh, bool created)
{
    return d->states->openAtNumber(lsh, created);
}

void LightDocForm::showSide()
{
    if (!SideGrid || !m_family.desc().sideRows) return;
    // Cleared before the query, so that a failure leaves the grid empty and not filled with
    // another document's rows.
    SideGrid->clearRows();
    QList<QSqlRecord> rows;
    try {
        // The first field stands for the party. With no party, no number and no entry under way
        // there is nothing to ask about, and the grid stays empty without a query.
        if (!m_doc.text(m_family.desc().fields.value(0).column).isEmpty() || !m_doc.lsh.isEmpty() || editing())
            rows = m_family.desc().sideRows(m_doc);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    QList<QVariantList> values;
    for (const QSqlRecord& r : rows) {
        QVariantList v;
        // Cells are fetched by field name in the order of sideColumns, so the query may return its
        // columns in any order. A name missing from the record gives an empty cell.
        for (const GridColumn& c : m_family.desc().sideColumns) v << r.value(c.field);
        values << v;
    }
    SideGrid->setRows(values);
}

// ---- telling ----

void LightDocForm::showProblem(const goodsdoc::Problem& p)
{
    ui::message(p.message, kBox, ui::Icon::Warning);
    // A problem that names no field of this window only shows its message.
    if (QWidget* w = d->fields.value(p.field)) w->setFocus();
}

bool LightDocForm::answered(const Result& r, const QString& done)
{
    if (r.ok()) {
        if (!done.isEmpty()) ui::message(done, kBox, ui::Icon::Info);
        return true;
    }
    // A refusal without a message is silent, yet still reported to the caller as not done.
    if (!r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
    return false;
}

// ---- actions ----

void LightDocForm::add()
{
    EditMode = goodsdoc::kAddMode;
    ClearDocument();
    SetEditState();
    QDateTime now;
    try {
        // The document is dated by the server's clock, which all workstations share; the local
        // clock is only the fallback, so that entry can go on after an error.
        now = goodsdoc::serverTime();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        now = QDateTime::currentDateTime();
    }
    m_doc.mandate = now;
    // The maker's time keeps date and hour, the document's date only the day: 2024-05-06 08:30
    // gives 2024-05-06 here and in each of addDates.
    m_doc.set(m_family.desc().dateColumn, now.date());
    for (const QString& c : m_family.desc().addDates) m_doc.set(c, now.date());
    m_doc.man = core::session().CurrUser.Emp_Code;
    m_doc.manName = core::session().CurrUser.Emp_Name;
    // ClearDocument() has already drawn an empty header; the values set since then went into m_doc
    // only and need a second drawing.
    showHead();
    // The party (site, member, customer, supplier) is what a new document is entered for: the
    // cursor starts in its code, else in the first field.
    const QList<lightdoc::Field>& fields = m_family.desc().fields;
    auto party = std::find_if(fields.cbegin(), fields.cend(), [](const lightdoc::Field& f) { return bool(f.pick); });
    if (QWidget* w = d->fields.value(party != fields.cend() ? party->column : fields.value(0).column)) w->setFocus();
}

void LightDocForm::edit()
{
    if (m_doc.lsh.isEmpty()) return;
    QString why;
    try {
        // The right is asked of the stored document, not judged from m_doc. An empty answer allows
        // the edit, and a database error leaves the window browsing.
        why = m_family.editRefusal(m_doc.lsh, core::session().CurrUser.Emp_Code);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (!why.isEmpty()) {
        // The box title is chosen by the opening words of the refusal, so a change of that wording
        // in Family must be made here too.
        const bool maker = why.startsWith(QStringLiteral("您非制单人"));
        ui::message(why, maker ? kHint : kBox, ui::Icon::Warning);
        return;
    }
    EditMode = goodsdoc::kEditMode;
    SetEditState();
    // A blank line to type into is added only when the last one is filled: three filled lines
    // become four, while a lone blank line stays as it is.
    if (AdvstGrid1 && m_doc.lines.constLast().counts()) {
        m_doc.lines << FeeLine{};
        showFees();
    }
}

void LightDocForm::save()
{
    if (!editing()) return;
    // The entry open in the window ends first, whether the window is active or not (a focus
    // moved in a window that is not active ends nothing); a refusal saves nothing.
    if (!ui::endOpenEntry(this) || (AdvstGrid1 && !AdvstGrid1->commitOpenEditor())) return;
    if (!takeFields()) return;
    // The save works on a copy. Derived values, removed lines and whatever Family::save() writes
    // back reach m_doc only after success, so a refused save can be repeated without listing the
    // same removed lines twice.
    LightDoc work = m_doc;
    // Saved lines deleted with the Delete key go with this save.
    if (AdvstGrid1)
        for (const QVariant& k : AdvstGrid1->pendingDeletes()) work.removedOrds << k.toLongLong();
    const Desc& desc = m_family.desc();
    // Completing comes before the checks, so a required column may be one the member derives. The
    // member's own check runs only when nothing required is missing, and one problem is shown at a
    // time.
    if (desc.complete) desc.complete(work);
    std::optional<goodsdoc::Problem> p = goodsdoc::firstMissing(desc.required, work);
    if (!p && desc.check) p = desc.check(work);
    if (p) {
        showProblem(*p);
        return;
    }
    try {
        const Result r = m_family.save(work);
        // A refusal or an error returns before the mode changes, so the window stays in editing
        // with the entries kept.
        if (!r.ok()) {
            const bool numberTaken = r.message.startsWith(QStringLiteral("流水号重复"));
            if (!r.message.isEmpty()) ui::message(r.message, numberTaken ? kHint : kBox, ui::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    EditMode = goodsdoc::kBrowseMode;
    // Must precede SetBrowseState(), which reads the number and audit flag from m_doc and clears
    // the removed lines copied in here.
    m_doc = work;
    SetBrowseState();
    // Loaded again so the window shows what was stored, not what was typed.
    ShowDocument(work.lsh);
}

void LightDocForm::refresh()
{
    // The drop-down lists are read again even during an entry; the document is not, since that
    // would discard what has been typed.
    loadLists();
    if (!editing() && !m_doc.lsh.isEmpty()) ShowDocument(m_doc.lsh);
}

void LightDocForm::PrintDocument(const QString& mode)
{
    if (m_doc.lsh.isEmpty() || m_family.desc().print.sheet.isEmpty()) return;
    // Printing leaves the print count as it stands.
    const bool preview = mode.compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0;
    // Any mode other than "preview", whatever its case, goes to the printer, an empty one
    // included.
    const goodsdoc::PrintOutcome r = goodsdoc::printDocumentSheet(
        m_family.desc().print, m_family.printSheet(m_doc), preview ? goodsdoc::PrintMode::Preview : goodsdoc::PrintMode::Print);
    if (!r.error.isEmpty()) ui::message(r.error, kHint, ui::Icon::Warning);
}
