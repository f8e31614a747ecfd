#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace ui {

namespace {

constexpr const char* kRuled = "qrReadOnlyBox";

void showState(QLineEdit* box)
{
    QPalette p = box->palette();
    const QColor base = box->isReadOnly() ? p.color(QPalette::Window) : QApplication::palette(box).color(QPalette::Base);
    if (p.color(QPalette::Base) == base) return;
    p.setColor(QPalette::Base, base);
    box->setPalette(p);
}

// Keys that would change the text of a box that took keys: a character, an erase, a paste or cut.
bool changesText(const QKeyEvent* k)
{
    if (k->matches(QKeySequence::Paste) || k->matches(QKeySequence::Cut)) return true;
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    if (k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete) return true;
    const QString t = k->text();
    return !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127;
}

class Rule : public QObject {
public:
    Rule(QLineEdit* box, std::function<QString()> why) : QObject(box), m_box(box), m_why(std::move(why)) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_box) return false;
        if (e->type() == QEvent::ReadOnlyChange) {
            showState(m_box);
            return false;
        }
        if (e->type() != QEvent::KeyPress || !m_box->isReadOnly() || !m_box->isEnabled()) return false;
        if (!changesText(static_cast<QKeyEvent*>(e))) return false;
        QString why = m_why ? m_why() : QString();
        if (why.isEmpty()) why = noKeysHere();
        ui::message(why, QStringLiteral("提示"), ui::Icon::Warning);
        return true;
    }

private:
    QLineEdit* m_box;
    std::function<QString()> m_why;
};

} // namespace

QString noKeysHere() { return QStringLiteral("此栏不能输入！"); }

void readOnlyBox(QLineEdit* box, std::function<QString()> why)
{
    if (!box || box->property(kRuled).toBool()) return;
    box->setProperty(kRuled, true);
    box->installEventFilter(new Rule(box, std::move(why)));
    showState(box);
}

void neverTypedBox(QLineEdit* box, const QString& why)
{
    if (!box) return;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    readOnlyBox(box, [why] { return why; });
}

bool looksReadOnly(const QLineEdit* box)
{
    return box && box->palette().color(QPalette::Base) == box->palette().color(QPalette::Window);
}

}
