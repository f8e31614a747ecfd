/*
 * A line edit filled by a chooser: it shows the codes quoted and joined by commas, while m_codes
 * keeps them plain for the query. A double-click runs the chooser and setCodes() stores its
 * answer, with the names going to a companion box if there is one. Emptying the text resets codes
 * and names together.
 */
#include "families/query/CodesBox.h"
#include "platform/ui/ReadOnlyBox.h"

namespace query {

CodesBox::CodesBox(const QString& name, Pick pick, QWidget* parent) : QLineEdit(parent), m_pick(std::move(pick))
{
    setObjectName(name);
    setToolTip(QStringLiteral("双击选择"));
    // Typing is refused aloud; Backspace empties the box.
    ui::chosenOnlyBox(this, [] { return QStringLiteral("此栏只能双击选择,不能输入！"); });
    // However the text is emptied (Backspace, 清空, clear()), no code or name stays behind.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (!t.isEmpty()) return;
        m_codes.clear();
        if (m_names) m_names->clear();
    });
}

void CodesBox::setCodes(const QStringList& codes, const QStringList& names)
{
    QStringList kept;
    // Blank codes are dropped and the rest trimmed: " A1 ", "" and "B2" are shown as 'A1','B2'.
    for (const QString& c : codes)
        if (!c.trimmed().isEmpty()) kept << c.trimmed();
    QStringList shown;
    for (const QString& c : kept) shown << "'" + c + "'";
    // Comes before the assignments below, because an empty text runs the handler that clears codes
    // and names.
    setText(shown.join(','));
    m_codes = kept;
    if (m_names) {
        QString n;
        for (const QString& name : names) n += name + ",";
        m_names->setText(n);
    }
}

void CodesBox::pickCodes()
{
    if (!m_pick) return;
    const std::optional<core::Picked> got = m_pick(this);
    // A cancelled or empty choice keeps the codes already in the box.
    if (!got) return;
    QStringList codes = got->codes;
    // A chooser that gives a single pick.
    if (codes.isEmpty() && !got->code.trimmed().isEmpty()) codes << got->code.trimmed();
    if (codes.isEmpty()) return;
    setCodes(codes, got->names);
}

void CodesBox::mouseDoubleClickEvent(QMouseEvent* e)
{
    // The base handler is not called, so the double-click selects no word.
    e->accept();
    pickCodes();
}

QStringList pickedCodes(const QWidget& w, const QString& name)
{
    const auto* box = w.findChild<CodesBox*>(name);
    // A missing box counts as no codes.
    return box ? box->codes() : QStringList();
}

}
