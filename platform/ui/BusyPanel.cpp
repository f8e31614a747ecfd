#include "platform/ui/BusyPanel.h"
#include <QApplication>
#include <QPointer>

namespace ui {

QLabel* makeBusyPanel(QWidget* over)
{
    auto* panel = new QLabel(QStringLiteral("正在处理数据，请稍等......"), over);
    panel->setObjectName("PnlShow");
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    panel->setGeometry(300, 120, 300, 48);
    panel->hide();
    return panel;
}

Busy::Busy(QLabel* panel) : m_panel(panel)
{
    m_panel->show();
    m_panel->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The panel is painted before the long work starts.
    QApplication::processEvents();
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
    m_panel->hide();
}

namespace {
class InputSwallower : public QObject {
public:
    InputSwallower(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::InputMethod: {
            auto* w = qobject_cast<QWidget*>(o);
            return m_window && w && (w == m_window || m_window->isAncestorOf(w));
        }
        default:
            return false;
        }
    }
private:
    QPointer<QWidget> m_window;
};
}

InputPaused::InputPaused(QWidget* window) : m_filter(new InputSwallower(window, qApp))
{
    qApp->installEventFilter(m_filter);
}

InputPaused::~InputPaused() { delete m_filter; }

QStatusBar* makeHintBar(const QStringList& hints)
{
    auto* status = new QStatusBar;
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    for (const QString& t : hints) status->addWidget(new QLabel(t));
    return status;
}

}
