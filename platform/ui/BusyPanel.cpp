#include "platform/ui/BusyPanel.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "platform/ui/LockWait.h"
#include "platform/ui/WaitInput.h"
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

namespace {

// A window that takes no keys or clicks while it lives (InputPaused).
class InputSwallower : public QObject {
public:
    InputSwallower(QWidget* window, QObject* parent) : QObject(parent), m_window(window) {}

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!detail::keyOrClick(e->type())) return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !m_window) return false;
        return w == m_window || m_window->isAncestorOf(w);
    }
private:
    QPointer<QWidget> m_window;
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
    QObject* timers = nullptr;
    bool paused = false;      // a question of the work is being answered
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
    refuseInputBegin();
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
    paintWindowsWhole();
}

BusyWork::~BusyWork()
{
    if (!m_outer) return;
    db::setWorkTickHook(nullptr);
    g_sign = nullptr;
    delete m_sign->timers;
    if (!m_sign->paused) QApplication::restoreOverrideCursor();
    if (m_sign->label) {
        if (m_sign->own) delete m_sign->label;
        else {
            m_sign->label->setText(m_sign->text);
            m_sign->label->hide();
        }
    }
    // What the program queued before and during the work runs now; what the clerk gave
    // meanwhile was refused, and the next message names it.
    refuseInputEnd();
    detail::workEnded();
    delete m_sign;
}

BusyPaused::BusyPaused()
{
    BusyWork::Sign* s = g_sign;
    if (!s || s->paused) return;
    m_paused = true;
    s->paused = true;
    refuseInputAnswering(true);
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
    refuseInputAnswering(false);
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
            // What a box closed just before the work left drawn goes with the sign's first paint.
            paintWindowsWhole();
            return;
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
