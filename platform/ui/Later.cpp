#include "platform/ui/Later.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <utility>

namespace ui {

namespace {

struct Call {
    QPointer<QObject> context;
    std::function<void()> fn;
};

const QEvent::Type kTick = QEvent::Type(QEvent::registerEventType());

bool g_working = false;

// The calls wait here in order; each posts one tick, so a call keeps its place among the other
// queued events, and a tick runs the oldest call that waits. While calls may not run the ticks
// pass them by; once they may, each call left gets its tick again.
class Dispatcher : public QObject {
public:
    using QObject::QObject;

    void add(Call c)
    {
        m_queue << std::move(c);
        tick();
    }

    void release()
    {
        while (m_ticks < m_queue.size()) tick();
    }

    bool event(QEvent* e) override
    {
        if (e->type() != kTick) return QObject::event(e);
        --m_ticks;
        if (g_working) return true;   // the work's end releases them
        if (db::inTransaction()) {
            // A transaction without long work (a question asked inside one) tells nobody of its end.
            poll();
            return true;
        }
        while (!m_queue.isEmpty()) {
            Call c = m_queue.takeFirst();
            if (!c.context) continue;
            c.fn();
            break;
        }
        return true;
    }

private:
    void tick()
    {
        ++m_ticks;
        QCoreApplication::postEvent(this, new QEvent(kTick));
    }

    void poll()
    {
        if (m_polling) return;
        m_polling = true;
        QTimer::singleShot(20, this, [this] {
            m_polling = false;
            if (g_working) return;
            if (db::inTransaction()) poll();
            else release();
        });
    }

    QList<Call> m_queue;
    qsizetype m_ticks = 0;
    bool m_polling = false;
};

Dispatcher* dispatcher()
{
    static QPointer<Dispatcher> d;
    if (!d) d = new Dispatcher(QCoreApplication::instance());
    return d;
}

} // namespace

void later(QObject* context, std::function<void()> fn)
{
    if (!context || !QCoreApplication::instance()) return;
    dispatcher()->add({context, std::move(fn)});
}

bool workRunning() { return g_working; }

namespace detail {

void setWorkRunning(bool running) { g_working = running; }

void workEnded()
{
    g_working = false;
    if (QCoreApplication::instance()) dispatcher()->release();
}

} // namespace detail

}
