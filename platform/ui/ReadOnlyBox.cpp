#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>

namespace ui {

namespace {

constexpr const char* kRuled = "qrReadOnlyBox";

// The program's window colour, whatever the panel behind the box is painted.
QColor readOnlyBase(const QLineEdit* box) { return QApplication::palette(box).color(QPalette::Window); }

void showState(QLineEdit* box)
{
    QPalette p = box->palette();
    const QColor base = box->isReadOnly() ? readOnlyBase(box) : QApplication::palette(box).color(QPalette::Base);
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
    Rule(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty)
        : QObject(box), m_box(box), m_why(std::move(why)), m_mayEmpty(std::move(mayEmpty))
    {
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != m_box) return false;
        if (e->type() == QEvent::ReadOnlyChange) {
            showState(m_box);
            return false;
        }
        if (e->type() != QEvent::KeyPress || !m_box->isReadOnly() || !m_box->isEnabled()) return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (!changesText(k)) return false;
        if (m_mayEmpty && k->key() == Qt::Key_Backspace && !(k->modifiers() & ~Qt::KeypadModifier) && m_mayEmpty()) {
            m_box->clear();
            return true;
        }
        QString why = m_why ? m_why() : QString();
        if (why.isEmpty()) why = noKeysHere();
        ui::message(why, QStringLiteral("提示"), ui::Icon::Warning);
        return true;
    }

private:
    QLineEdit* m_box;
    std::function<QString()> m_why;
    std::function<bool()> m_mayEmpty;   // empty: Backspace is refused as any other key
};

void putUnder(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty)
{
    if (!box || box->property(kRuled).toBool()) return;
    box->setProperty(kRuled, true);
    box->installEventFilter(new Rule(box, std::move(why), std::move(mayEmpty)));
    showState(box);
}

} // namespace

QString noKeysHere() { return QStringLiteral("此栏不能输入！"); }

void readOnlyBox(QLineEdit* box, std::function<QString()> why) { putUnder(box, std::move(why), {}); }

void neverTypedBox(QLineEdit* box, const QString& why)
{
    if (!box) return;
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::ClickFocus);
    readOnlyBox(box, [why] { return why; });
}

void chosenOnlyBox(QLineEdit* box, std::function<QString()> why, std::function<bool()> mayEmpty)
{
    if (!box) return;
    box->setReadOnly(true);
    putUnder(box, std::move(why), mayEmpty ? std::move(mayEmpty) : [] { return true; });
}

bool looksReadOnly(const QLineEdit* box)
{
    return box && box->palette().color(QPalette::Base) == readOnlyBase(box);
}

}
