#include "platform/ui/BusyPanel.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "platform/ui/LockWait.h"
#include "platform/db/LockWait.h"
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <memory>
#include <vector>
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

// What the clerk gave while the work ran, in order: each event as it came, or a close.
struct HeldInput {
    QPointer<QObject> receiver;
    std::unique_ptr<QEvent> event;   // null: a close
};

namespace {

class InputSwallower : public QObject {
public:
    // window: nullptr for every window. held: where the work keeps what it takes after its end;
    // null for a window that takes nothing meanwhile.
    InputSwallower(QWidget* window, QObject* parent, std::vector<HeldInput>* held = nullptr)
        : QObject(parent), m_window(window), m_all(!window), m_held(held)
    {
    }
    // While the work asks the clerk, the question's box (and its popups) takes keys and clicks.
    void setPaused(bool paused) { m_paused = paused; }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (m_paused && answering(o, e)) return false;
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
            if (m_all) return hold(o, e);   // every window of the program
            if (!m_window) return false;
            return w == m_window || m_window->isAncestorOf(w);
        }
        case QEvent::Shortcut:
            // A window's shortcut reached through a key sent meanwhile: its action waits too.
            return m_all && hold(o, e);
        case QEvent::Close:
            // A window closed under the work would pull its rows away: it closes after the work.
            if (m_all && qobject_cast<QWidget*>(o)) {
                e->ignore();
                if (m_held) m_held->push_back({o, nullptr});
                return true;
            }
            return false;
        default:
            return false;
        }
    }
private:
    static bool answering(QObject* o, QEvent* e)
    {
        if (e->type() == QEvent::Shortcut) return true;   // only the question's window is active
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        const QWidget* win = w->window();
        const QWidget* modal = QApplication::activeModalWidget();
        return win->windowType() == Qt::Popup || (modal && (win == modal || modal->isAncestorOf(win)));
    }

    bool hold(QObject* o, QEvent* e)
    {
        if (m_held) m_held->push_back({o, std::unique_ptr<QEvent>(e->clone())});
        return true;
    }

    QPointer<QWidget> m_window;
    bool m_all;
    std::vector<HeldInput>* m_held;
    bool m_paused = false;
};

// The program's timers wait for the work's end: what they run would run inside it (a question's
// box runs an event loop of its own). A timer the work itself needs says so (kRunsDuringWork).
class TimerHold : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Timer) return false;
        auto* t = qobject_cast<QTimer*>(o);
        return t && !t->property(kRunsDuringWork).toBool();
    }
};
}

InputPaused::InputPaused(QWidget* window) : m_filter(new InputSwallower(window, qApp))
{
    filterEvents(EventPlace::Work, m_filter);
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
    QObject* timers = nullptr;
    bool paused = false;      // a question of the work is being answered
    std::vector<HeldInput> held;   // keys, clicks and closes given meanwhile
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

void startWork(BusyWork::Sign* s)
{
    s->swallower = new InputSwallower(nullptr, qApp, &s->held);
    filterEvents(EventPlace::Work, s->swallower);
    s->timers = new TimerHold(qApp);
    filterEvents(EventPlace::Work, s->timers);
    detail::setWorkRunning(true);
    db::setWorkTickHook(&busyTick);
}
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
    startWork(m_sign);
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
    startWork(m_sign);
    // The panel is painted before the long work starts.
    m_sign->paintedAt = 0;
    paintNow();
}

BusyWork::~BusyWork()
{
    if (!m_outer) return;
    db::setWorkTickHook(nullptr);
    g_sign = nullptr;
    delete m_sign->timers;
    delete m_sign->swallower;
    if (!m_sign->paused) QApplication::restoreOverrideCursor();
    if (m_sign->label) {
        if (m_sign->own) delete m_sign->label;
        else {
            m_sign->label->setText(m_sign->text);
            m_sign->label->hide();
        }
    }
    // What the program queued before and during the work runs now, then what the clerk gave
    // meanwhile, in order: as keys and clicks that wait in the window system's queue are taken.
    detail::workEnded();
    for (HeldInput& h : m_sign->held) {
        if (!h.receiver) continue;
        if (!h.event) {
            QPointer<QWidget> w = qobject_cast<QWidget*>(h.receiver.data());
            later(w, [w] {
                if (w) w->close();
            });
        } else {
            QCoreApplication::postEvent(h.receiver, h.event.release());
        }
    }
    delete m_sign;
}

BusyPaused::BusyPaused()
{
    BusyWork::Sign* s = g_sign;
    if (!s || !s->swallower || s->paused) return;
    m_paused = true;
    s->paused = true;
    static_cast<InputSwallower*>(s->swallower)->setPaused(true);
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
    s->paused = false;
    static_cast<InputSwallower*>(s->swallower)->setPaused(false);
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
