/*
 * Moves a document window between browsing, adding and editing and switches its tool bar keys to
 * match. The mode string belongs to the window and is shared by reference, so a change on either
 * side takes effect at once. Reading, clearing, showing and storing the document go through the
 * hooks, and database errors raised in those steps end in a message box. The steps that leave an
 * edit set the mode first, then call the browse hook, then show a document.
 */
#include "families/goodsdoc/DocStates.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "platform/ui/BusyPanel.h"
#include "platform/ui/Msg.h"
#include <QCloseEvent>
#include <QLabel>
#include <QToolButton>

namespace goodsdoc {

namespace {
const QString kBox = QStringLiteral("提示框");
const QString kHint = QStringLiteral("提示");

// Null keys are skipped because the tool bar leaves out copy, paste, print, sum, detail and excel
// when they are not asked for.
void enable(std::initializer_list<QToolButton*> keys, bool on)
{
    for (QToolButton* b : keys)
        if (b) b->setEnabled(on);
}
}

DocStates::DocStates(QString& mode, const DocKeys& keys, QLabel* auditedMark, DocRules rules, DocHooks hooks)
    : m_mode(mode), m_keys(keys), m_mark(auditedMark), m_rules(std::move(rules)), m_hooks(std::move(hooks))
{
}

void DocStates::browseKeys()
{
    const DocKeys& k = m_keys;
    // Edit, delete and audit are switched on here whatever the document is; showAudited has to run
    // afterwards to narrow them.
    enable({k.add, k.edit, k.remove, k.exit, k.find, k.print, k.copy, k.excel, k.sum, k.detail, k.first, k.up, k.next,
            k.last, k.refresh, k.check},
           true);
    enable({k.save, k.cancel, k.unCheck, k.paste}, false);
    k.find->setEnabled(!m_rules.queryWindow.isEmpty() && core::isRegistered(m_rules.queryWindow));
}

void DocStates::editKeys()
{
    const DocKeys& k = m_keys;
    // 粘贴 keeps what 增加 gives it.
    enable({k.add, k.edit, k.remove, k.exit, k.find, k.print, k.copy, k.excel, k.sum, k.detail, k.first, k.up, k.next,
            k.last, k.refresh, k.check, k.unCheck},
           false);
    enable({k.save, k.cancel}, true);
}

void DocStates::showAudited(bool shown, bool audited, bool browseState)
{
    const DocKeys& k = m_keys;
    // Without a document shown there is nothing to change, audit or print.
    const bool browsing = !editing() || (m_rules.strict && browseState);
    if (browsing) enable({k.print, k.copy, k.excel}, shown);
    if (browsing || m_rules.strict) {
        // An audited document allows un-audit alone of these four keys, an unaudited one the other
        // three; with nothing shown all four are off.
        enable({k.remove, k.edit, k.check}, shown && !audited);
        enable({k.unCheck}, shown && audited);
    }
    m_mark->setVisible(audited);
}

void DocStates::cancel()
{
    if (!ui::ask(QStringLiteral("您还未保存，确定放弃吗？"), kHint)) return;
    // Mode and number are read before the mode changes and clear empties the document.
    const bool wasEdit = m_mode == kEditMode;
    const QString lsh = m_hooks.number();
    m_mode = kBrowseMode;
    m_hooks.clear();
    m_hooks.browse();
    try {
        // An abandoned edit returns to the stored version of the same document; an abandoned new
        // one has nothing stored, so the newest document is shown instead.
        const QString show = wasEdit ? lsh : m_hooks.neighbour(Step::Last, 0);
        if (!show.isEmpty()) m_hooks.show(show);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void DocStates::remove()
{
    const QString lsh = m_hooks.number();
    if (lsh.isEmpty()) return;
    if (!ui::ask(QStringLiteral("是否确认删除？"), kHint)) return;
    try {
        // A refused delete returns here with the document and mode untouched.
        if (!m_hooks.answered(m_hooks.remove(lsh), m_rules.removed, {})) return;
        m_mode = kBrowseMode;
        m_hooks.clear();
        m_hooks.browse();
        const QString newest = m_hooks.neighbour(Step::Last, 0);
        if (!newest.isEmpty()) m_hooks.show(newest);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void DocStates::navigate(int step)
{
    const bool end = Step(step) == Step::First || Step(step) == Step::Last;
    const qint64 ord = m_hooks.ord();
    // Without a saved document there is no place to step from, so only the two ends may pass, and
    // just where the rules allow it outside editing.
    if (ord <= 0 && !(end && m_rules.endsWithoutDocument && !editing())) return;
    try {
        const QString lsh = m_hooks.neighbour(Step(step), ord);
        if (!lsh.isEmpty()) m_hooks.show(lsh);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void DocStates::find()
{
    core::WindowHost* h = core::host();
    const QString& query = m_rules.queryWindow;
    if (!h || query.isEmpty() || !core::isRegistered(query)) return;
    // Painting is held back until the query window stands in place, then switched on again.
    h->setRedraw(false);
    h->showMdiForm(query);
    h->refreshBorder();
    h->setRedraw(true);
}

void DocStates::audit()
{
    changeState(m_hooks.audit, QStringLiteral("是否确认要审核该单据"), QStringLiteral("正在审核…"),
                QStringLiteral("该单据审核成功"), QStringLiteral("该单据审核失败"));
}

void DocStates::unAudit()
{
    changeState(m_hooks.unAudit, QStringLiteral("是否确认要反审核该单据"), QStringLiteral("正在反审核…"),
                QStringLiteral("该单据反审核成功"), QStringLiteral("该单据反审核失败"));
}

void DocStates::changeState(const std::function<Result(const QString&)>& op, const QString& question,
                            const QString& working, const QString& done, const QString& failed)
{
    const QString lsh = m_hooks.number();
    if (lsh.isEmpty() || !ui::ask(question, kBox)) return;
    try {
        // A document of thousands of lines takes a while, and so does reading it back: one busy
        // work for both, down only while the outcome is told.
        const ui::BusyWork busy(m_mark, working);
        // The document is reloaded only after success, so that its keys and mark follow the new
        // state. If an error is thrown, busy is destroyed before the catch block shows its
        // message.
        if (m_hooks.answered(op(lsh), done, failed)) m_hooks.show(lsh);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

bool DocStates::openAtNumber(const QString& lsh, bool created)
{
    // An open window that is adding or editing keeps what it holds; a new one shows the number.
    m_openedAtNumber = m_openedAtNumber || created;
    if (!created && m_keys.save->isEnabled()) return false;
    m_mode = kBrowseMode;
    m_hooks.browse();
    m_hooks.show(lsh);
    return true;
}

bool DocStates::beginsNew() const
{
    // Qt reports a key as visible only while its window is shown, so asking before the first
    // showing gives false.
    return m_keys.add->isVisible() && m_keys.add->isEnabled() && !editing() && m_hooks.number().isEmpty()
           && !m_openedAtNumber;
}

bool DocStates::mayClose(QCloseEvent* e) const
{
    if (editing()
        && ui::message(QStringLiteral("您还没保存，不能退出！"), kBox, ui::Icon::Question, ui::Buttons::YesNo)
               != ui::Answer::Yes) {
        // Any answer but Yes keeps the window: ignoring the event stops the close, and false tells
        // the caller.
        e->ignore();
        return false;
    }
    return true;
}

}
