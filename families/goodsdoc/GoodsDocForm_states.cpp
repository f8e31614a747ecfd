/*
 * Builds the tool bar and the state machine, and carries out the keys that the window handles
 * itself. The two are tied by d->keys and by hooks that read m_doc when they are called, so the
 * state machine works on whichever document is open. Adding and editing both pass through
 * SetEditState; a successful save returns through SetBrowseState and shows the document again by
 * its number. Lines taken out during an edit are queued in m_doc.removedOrds, which goes to the
 * member's save with the rest of the document and is emptied on the way back to browsing.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "core/DocServices.h"
#include "core/powerCK.h"
#include "families/frame/FrameRights.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QDateEdit>
#include <QLineEdit>
#include <QSqlRecord>
#include <QToolButton>

// The tool bar and the states of the goods-document window: the keys the window handles itself
// (增加, 修改, 保存, 刷新, 复制, 粘贴); cancel, delete, browse, find, audit and un-audit are the
// state machine's.

using namespace goodsdoc;
using namespace goodsdoc::form;

void GoodsDocForm::buildKeys(QToolBar* bar)
{
    // The handlers look up d->states only when a key is pressed, so the bar can be built before
    // the state machine, which needs d->keys. Cancel first has to get past endOpenEntry.
    d->keys = buildDocToolBar(
        this, bar, DocBarStyle{.printOnClick = m_desc.printOnClick},
        DocHandlers{.add = [this] { add(); }, .edit = [this] { edit(); }, .save = [this] { save(); },
                    .cancel = [this] { if (endOpenEntry()) d->states->cancel(); }, .remove = [this] { d->states->remove(); },
                    .refresh = [this] { refresh(); }, .find = [this] { d->states->find(); }, .copy = [this] { copy(); },
                    .paste = [this] { paste(); }, .audit = [this] { d->states->audit(); },
                    .unAudit = [this] { d->states->unAudit(); }, .sum = [this] { showSummary(); },
                    .detail = [this] { showDetail(); }, .excel = [this] { PrintDocument("Out"); },
                    .navigate = [this](int step) { d->states->navigate(step); },
                    .print = [this](const QString& mode) { PrintDocument(mode); }});
    nameDocKeys(*this, d->keys);
    // Single keys are kept as members because other methods switch them one at a time, as paste()
    // does with SpeedButtonPaste.
    SpeedButtonFind = d->keys.find;
    SpeedButtonCopy = d->keys.copy;
    SpeedButtonPaste = d->keys.paste;
    SpeedButtonUnCheck = d->keys.unCheck;
    SpeedButtonSum = d->keys.sum;
    SpeedButtonDetail = d->keys.detail;
    SpeedButtonExcel = d->keys.excel;
}

// After the header: the state machine shows the "已审" mark.
void GoodsDocForm::buildStates()
{
    // Number, ord and browse scope are passed as calls rather than values, since save() and
    // clearDocument() replace m_doc as a whole. Audit, un-audit and remove come straight from the
    // member's description.
    d->states = std::make_unique<DocStates>(
        EditMode, d->keys, StaticText9,
        DocRules{.queryWindow = m_desc.queryWindow, .removed = QStringLiteral("该单据 删除成功"), .strict = true,
                 .endsWithoutDocument = m_desc.endsWithoutDocument},
        DocHooks{.number = [this] { return m_doc.head.lsh; }, .ord = [this] { return m_doc.head.ord; },
                 .clear = [this] { clearDocument(); }, .browse = [this] { SetBrowseState(); },
                 .show = [this](const QString& lsh) { ShowDocument(lsh); },
                 .neighbour = [this](Step step, qint64 ord) { return neighbour(m_desc.headTable, step, ord, browseScope()); },
                 .answered = [this](const Result& r, const QString& done, const QString& failed) {
                     return answered(r, done, failed);
                 },
                 .audit = m_desc.ops.audit, .unAudit = m_desc.ops.unAudit, .remove = m_desc.ops.remove});
}

void GoodsDocForm::SetBrowseState()
{
    d->states->browseKeys();
    // The queued deletions belong to the edit that is ending; if they stayed, a later save would
    // be handed them.
    m_doc.removedOrds.clear();
    setFieldsEditable(false);
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), m_doc.head.audited(), true);
    emit stateApplied();
}

void GoodsDocForm::SetEditState()
{
    d->states->editKeys();
    setFieldsEditable(true);
    emit stateApplied();
}

void GoodsDocForm::setFieldsEditable(bool on)
{
    // A field marked neverTyped stays read-only in an edit too. Every code field must have its
    // editor in d->codes by now.
    for (const CodeField& f : m_desc.codeFields) d->codes.value(f.column)->setReadOnly(!on || f.neverTyped);
    if (d->secondDate) d->secondDate->setReadOnly(!on);
    for (QLineEdit* e : {EdtBarcode, Edtremark, Edt_zdiscount}) e->setReadOnly(!on);
    DTPOrderDate->setReadOnly(!on);
    AdvstGrid1->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                         | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                                   : QAbstractItemView::NoEditTriggers);
    AdvstGrid1->setReadOnly(!on);
}

void GoodsDocForm::add()
{
    // The order matters: clearDocument replaces the whole head, so the date, maker and codes are
    // filled in after it, and showHead comes last to show them together with whatever the member's
    // begin has set.
    EditMode = kAddMode;
    SetEditState();
    clearDocument();
    d->states->showAudited(!m_doc.head.lsh.isEmpty(), false);
    // A document not yet saved can't be audited, edited or deleted. These come after SetEditState
    // and showAudited so that they have the last word on the keys.
    SpeedButtonCheck->setEnabled(false);
    SpeedButtonUnCheck->setEnabled(false);
    SpeedButtonEdit->setEnabled(false);
    SpeedButtonDelete->setEnabled(false);
    try {
        const QDateTime now = serverTime();
        m_doc.head.mandate = now;
        m_doc.head.orderdate = now.date();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        // When the server gives no time, the workstation's date stands in and mandate stays as
        // clearDocument left it.
        m_doc.head.orderdate = QDate::currentDate();
    }
    // edit() later compares this code with the operator's to decide who may change the document.
    m_doc.head.man = core::session().CurrUser.Emp_Code;
    m_doc.head.manName = core::session().CurrUser.Emp_Name;
    if (m_desc.secondDate)
        m_doc.head.codes[m_desc.secondDate->column] =
            m_doc.head.orderdate.addDays(m_desc.secondDate->daysAfterDate).toString("yyyy-MM-dd");
    if (m_desc.ops.begin) {
        // The member's begin sees the defaults and may replace them. If it fails on the database,
        // the message is shown and the new document stays open.
        try {
            m_desc.ops.begin(m_doc);
        } catch (const db::DbError& e) {
            ui::message(e.message(), kBox, ui::Icon::Error);
        }
    }
    showHead();
    SpeedButtonPaste->setEnabled(core::canPaste());
    // A member that begins with a code field goes there first, or on once it is filled.
    if (m_desc.ops.begin && !m_desc.codeFields.isEmpty()) {
        // An empty first code field gets the focus. Once begin has filled it, the focus goes to
        // the editor named by beginNext, or to the remark if there is none of that name.
        const CodeField& f = m_desc.codeFields.first();
        if (m_doc.head.code(f.column).isEmpty()) d->codes.value(f.column)->setFocus();
        else if (QLineEdit* next = d->codes.value(m_desc.ops.beginNext)) next->setFocus();
        else Edtremark->setFocus();
        return;
    }
    DTPOrderDate->setFocus();
}

void GoodsDocForm::edit()
{
    if (m_doc.head.lsh.isEmpty()) return;
    // Only the maker changes a document, the super user included; where the member says so,
    // also an operator holding GaiDanNo.
    const QString me = core::session().CurrUser.Emp_Code.trimmed();
    // Codes are compared trimmed and without regard to case. The right is looked up only for
    // someone other than the maker, and only where gaiDanEdits is set.
    if (me.compare(m_doc.head.man.trimmed(), Qt::CaseInsensitive) != 0
        && !(m_desc.gaiDanEdits && CheckPower(me, m_desc.formName, QStringLiteral("GaiDanNo")))) {
        ui::message(QStringLiteral("您非制单人，无法修改!！"), kHint, ui::Icon::Warning);
        return;
    }
    // In the summary view m_doc.lines holds summed lines; without this step they would be edited
    // and saved in place of the stored ones.
    if (m_view == LinesView::Summary) showDetail();
    EditMode = kEditMode;
    SetEditState();
    keepEmptyLast(m_doc.lines);
    drawLines();
}

void GoodsDocForm::showProblem(const Problem& p)
{
    // A problem without a message was answered already (a question the member asked).
    if (p.message.isEmpty()) return;
    // A row from 0 up points to a grid line; a negative row means that the field is looked for
    // among the head's editors. A field found nowhere leaves the focus where it is.
    ui::message(p.message, kBox, ui::Icon::Warning);
    if (p.row >= 0) {
        AdvstGrid1->setFocus();
        AdvstGrid1->setCurrent(p.row, p.field);
    } else if (QLineEdit* e = d->codes.value(p.field)) {
        e->setFocus();
    } else if (p.field == QLatin1String("orderdate")) {
        DTPOrderDate->setFocus();
    } else if (d->secondDate && p.field == m_desc.secondDate->column) {
        d->secondDate->setFocus();
    }
}

void GoodsDocForm::save()
{
    if (!editing() || !endOpenEntry()) return;
    AdvstGrid1->setFocus();     // an open cell editor hands its text over first
    takeEdits();
    if (m_doc.head.zdiscount.isZero() && Edt_zdiscount->text().trimmed().isEmpty()) Edt_zdiscount->setText("0");
    // The member's check runs on the edited document before anything is written, and its first
    // problem ends the save with the edit still open.
    if (m_desc.ops.check)
        if (const std::optional<Problem> p = m_desc.ops.check(m_doc)) {
            showProblem(*p);
            return;
        }
    // The member's save works on a copy and may change it. On any failure m_doc keeps what the
    // user entered and the window stays in its edit mode, so the entry can be corrected and saved
    // again.
    FormDoc work = m_doc;
    try {
        const Result r = m_desc.ops.save(work);
        if (!r.ok() && r.row >= 0) {
            showProblem(Problem{.message = r.message, .field = r.field, .row = r.row});
            return;
        }
        if (!r.ok()) {
            // The start of the message only decides the caption of the box; both cases end the
            // save.
            const bool numberTaken = r.message.startsWith(QStringLiteral("流水号重复"));
            ui::message(r.message, numberTaken ? kHint : kBox, ui::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    EditMode = kBrowseMode;
    // The saved copy is taken over before SetBrowseState, which reads its number and audit mark
    // and empties its queue of deletions.
    m_doc = work;
    SetBrowseState();
    ShowDocument(work.head.lsh);
}

bool GoodsDocForm::answered(const Result& r, const QString& done, const QString& failed)
{
    if (r.ok()) {
        ui::message(done, kBox, ui::Icon::Info);
        return true;
    }
    // A stock shortage always gets an answer, with the caller's text standing in for an empty
    // message. Other refusals without a message stay silent and only return false.
    if (r.outcome == Outcome::StockShort) {
        ui::message(r.message.isEmpty() ? failed : r.message, kBox, ui::Icon::Warning);
        return false;
    }
    if (!r.message.isEmpty()) {
        const bool lock = r.message == lockRefusal(LockKind::MonthLock, false);
        ui::message(r.message, lock ? kHint : kBox, ui::Icon::Warning);
    }
    return false;
}

void GoodsDocForm::refresh()
{
    const QString lsh = m_doc.head.lsh;
    SetBrowseState();
    // Without a number there is nothing to load, so only the browse state is applied.
    if (!lsh.isEmpty()) ShowDocument(lsh);
}

SqlFragment GoodsDocForm::browseScope() const
{
    // Here && combines two SQL fragments into the one returned; it is not a truth test. The result
    // limits which neighbours navigation can reach.
    return m_desc.makerScoped ? makerScope(m_desc.formName) && m_desc.scope : m_desc.scope;
}

void GoodsDocForm::copy()
{
    if (m_doc.head.lsh.isEmpty()) return;
    // Only the number and the line table are handed over, not the lines held in the window.
    core::copyDocument(m_doc.head.lsh, m_desc.lineTable);
    SpeedButtonCopy->setEnabled(false);
}

void GoodsDocForm::paste()
{
    if (EditMode != kAddMode) return;
    try {
        const QList<QSqlRecord> rows = core::pasteDocument();
        if (rows.isEmpty()) return;
        QList<GoodsLine> lines;
        for (const QSqlRecord& r : rows) {
            GoodsLine l = goodsLineOf(r);
            // An ord above 0 marks a saved line. Kept from the source document, it would make
            // takeLines queue that document's line for deletion when the pasted lines are
            // replaced.
            l.ord = 0;
            lines << l;
        }
        takeLines(lines);
        keepEmptyLast(m_doc.lines);
        drawLines();
        // One successful paste uses up the key; an empty result or a database error leaves it
        // enabled.
        SpeedButtonPaste->setEnabled(false);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void GoodsDocForm::takeLines(const QList<GoodsLine>& lines)
{
    // The queue of saved lines to delete stays: they are gone from the grid all the same.
    for (const GoodsLine& l : m_doc.lines)
        if (l.ord > 0) m_doc.removedOrds << l.ord;
    // If the old lines had ords 11, 12 and 0, then 11 and 12 are queued and the unsaved one simply
    // goes. An empty list becomes one blank line.
    m_doc.lines = lines;
    if (m_doc.lines.isEmpty()) m_doc.lines = {GoodsLine{}};
}
