#include "platform/ui/BusyPanel.h"
#include "platform/ui/LockWait.h"
#include "platform/db/LockWait.h"
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <utility>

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

namespace {
class InputSwallower : public QObject {
public:
    // window: nullptr for every window.
    InputSwallower(QWidget* window, QObject* parent) : QObject(parent), m_window(window), m_all(!window) {}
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
            if (!w) return false;
            if (m_all) return true;   // every window of the program
            if (!m_window) return false;
            return w == m_window || m_window->isAncestorOf(w);
        }
        case QEvent::Close:
            // A window closed under the work would pull its rows away: refused until it is done.
            if (m_all && qobject_cast<QWidget*>(o)) {
                e->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
private:
    QPointer<QWidget> m_window;
    bool m_all;
};
}

InputPaused::InputPaused(QWidget* window) : m_filter(new InputSwallower(window, qApp))
{
    qApp->installEventFilter(m_filter);
}

InputPaused::~InputPaused() { delete m_filter; }

// ---- the busy sign of long work ----
namespace {
bool g_atOnce = false;
// The sign appears once the work has run this long; the windows are painted at most this often.
constexpr qint64 kSignAfterMs = 300;
constexpr qint64 kPaintEveryMs = 40;
}

struct BusyWork::Sign {
    QPointer<QLabel> label;
    bool own = false;       // made here, not the window's panel
    QString text;           // the panel's own text, or the line of the work
    QElapsedTimer since;
    qint64 paintedAt = -1;
    QObject* swallower = nullptr;
    QString shownProgress;
};

namespace {
BusyWork::Sign* g_sign = nullptr;

QString progressText(const db::WorkProgress& p)
{
    if (p.total <= 0) return {};
    const QLocale c(QLocale::Chinese, QLocale::China);
    return QStringLiteral("  %1 / %2").arg(c.toString(std::min(p.done, p.total)), c.toString(p.total));
}

// The windows painted between the work's statements: paint only (paintWindows).
void paintNow() { paintWindows(); }

void busyTick();
}

BusyWork::BusyWork(QWidget* over, const QString& what)
{
    m_outer = !g_sign;
    if (!m_outer) return;
    m_sign = new Sign;
    m_sign->text = what;
    m_sign->own = true;
    if (over) {
        // Over the window the clerk works in: its own frame, or its document in the main window.
        QWidget* w = over;
        while (!w->isWindow() && w->parentWidget() && !qobject_cast<QMdiSubWindow*>(w->parentWidget()))
            w = w->parentWidget();
        auto* l = new QLabel(what, w);
        l->setObjectName("BusySign");
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Raised);
        l->setAutoFillBackground(true);
        l->setMargin(10);
        l->hide();
        m_sign->label = l;
    }
    m_sign->since.start();
    g_sign = m_sign;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sign->swallower = new InputSwallower(nullptr, qApp);
    qApp->installEventFilter(m_sign->swallower);
    db::setWorkTickHook(&busyTick);
}

BusyWork::BusyWork(QLabel* panel)
{
    m_outer = !g_sign;
    if (!m_outer) return;
    m_sign = new Sign;
    m_sign->label = panel;
    m_sign->text = panel->text();
    m_sign->since.start();
    g_sign = m_sign;
    panel->show();
    panel->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sign->swallower = new InputSwallower(nullptr, qApp);
    qApp->installEventFilter(m_sign->swallower);
    db::setWorkTickHook(&busyTick);
    // The panel is painted before the long work starts.
    m_sign->paintedAt = 0;
    paintNow();
}

BusyWork::~BusyWork()
{
    if (!m_outer) return;
    db::setWorkTickHook(nullptr);
    g_sign = nullptr;
    // Keys, clicks and closes posted to the windows during the work are dropped, as the swallower
    // drops any that reach a window meanwhile; the clerk's own wait in the window system's queue.
    for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride, QEvent::MouseButtonPress,
                                 QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick, QEvent::Wheel, QEvent::Close})
        QCoreApplication::removePostedEvents(nullptr, t);
    if (m_sign->swallower) {
        delete m_sign->swallower;
        QApplication::restoreOverrideCursor();
    }
    if (m_sign->label) {
        if (m_sign->own) delete m_sign->label;
        else {
            m_sign->label->setText(m_sign->text);
            m_sign->label->hide();
        }
    }
    delete m_sign;
}

BusyPaused::BusyPaused()
{
    BusyWork::Sign* s = g_sign;
    if (!s || !s->swallower) return;
    m_paused = true;
    delete std::exchange(s->swallower, nullptr);
    QApplication::restoreOverrideCursor();
    // The question shows over the work's line and the window's own panel alike.
    if (s->label) s->label->hide();
}

BusyPaused::~BusyPaused()
{
    BusyWork::Sign* s = g_sign;
    if (!m_paused || !s) return;
    // What follows the answer is waited for afresh: the sign comes back only once it is long too.
    s->since.restart();
    s->paintedAt = 0;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    s->swallower = new InputSwallower(nullptr, qApp);
    qApp->installEventFilter(s->swallower);
    // A window's own panel is its sign from the start, as when the work began.
    if (s->label && !s->own) {
        s->label->show();
        s->label->raise();
    }
}

QLabel* busySign()
{
    return g_sign && g_sign->label && g_sign->label->isVisible() ? g_sign->label.data() : nullptr;
}

namespace {
// Between the work's statements: the sign shown once due, its count brought up to date, and
// what is waiting to be painted painted.
void busyTick()
{
    BusyWork::Sign* s = g_sign;
    if (!s) return;
    const qint64 now = s->since.elapsed();
    if (!g_atOnce && (now < kSignAfterMs || now - s->paintedAt < kPaintEveryMs)) return;
    s->paintedAt = now;
    if (QLabel* l = s->label) {
        const QString progress = progressText(db::workProgress());
        if (progress != s->shownProgress || !l->isVisible()) {
            s->shownProgress = progress;
            l->setText(s->text + progress);
            if (s->own) {
                l->adjustSize();
                l->resize(std::max(l->width(), 220), l->height());
                const QWidget* w = l->parentWidget();
                l->move((w->width() - l->width()) / 2, (w->height() - l->height()) / 3);
            }
        }
        if (!l->isVisible()) {
            l->show();
            l->raise();
        }
    }
    paintNow();
}
}

namespace fault {
void busyAtOnce(bool on) { g_atOnce = on; }
}

QStatusBar* makeHintBar(const QStringList& hints)
{
    auto* status = new QStatusBar;
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    for (const QString& t : hints) status->addWidget(new QLabel(t));
    return status;
}

}
