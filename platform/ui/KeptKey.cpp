#include "platform/ui/KeptKey.h"
#include <QKeyEvent>
#include <QTimer>

namespace ui {

void KeptKey::keep(QKeyEvent* override)
{
    override->accept();
    m_key = override->key();
    // Only the press that follows this override: the key's events are delivered together, so
    // once the events waiting now are handled, the mark goes.
    const int mark = ++m_mark;
    QTimer::singleShot(0, this, [this, mark] {
        if (m_mark == mark) m_key = NoKey;
    });
}

bool KeptKey::eats(const QEvent* ev)
{
    if (m_key == NoKey || ev->type() != QEvent::KeyPress || static_cast<const QKeyEvent*>(ev)->key() != m_key)
        return false;
    m_key = NoKey;
    return true;
}

}
