#include "platform/ui/WaitInput.h"
#include "platform/ui/EventOrder.h"
#include "platform/ui/Later.h"
#include "platform/ui/Msg.h"
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QGuiApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QShortcutEvent>
#include <QWidget>
#include <utility>
#if __has_include(<xcb/xcb.h>) && QT_CONFIG(xcb)
#define QR_X11_MARKS 1
#include <xcb/xcb.h>
#else
#define QR_X11_MARKS 0
#endif

namespace ui {
namespace {

// One thing refused: a run of typed characters (a scan is one), or a key, click or close by name.
struct Refused {
    bool typed = false;
    QString name;
};

QString refusedKeyName(const QKeyEvent* k)
{
    switch (k->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_Meta:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_unknown: return {};
    case Qt::Key_Backspace: return QStringLiteral("退格");
    default: break;
    }
    if (const QString w = detail::keyWord(k->key()); !w.isEmpty()) return w;
    return QKeySequence(k->keyCombination()).toString(QKeySequence::NativeText);
}

#if QR_X11_MARKS
// On X the clerk's keys and clicks given during a wait reach the program after it, from the
// window system's queue, as if given then. A mark the program puts into the same stream at the
// wait's end (a property changed on a window of its own) tells them apart: an event before the
// mark, or stamped before the mark's time, was given during the wait. A window closed from its
// title bar before the mark is refused here: the close carries no time.
class XMarks : public QAbstractNativeEventFilter {
public:
    int pending = 0;
    bool haveEnd = false;
    quint32 end = 0;
    std::function<void()> allIn;   // every mark is in
    std::function<void()> closeRefused;

    static XMarks* make()
    {
        auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c) return nullptr;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        if (!screen) return nullptr;
        auto* m = new XMarks;
        m->m_c = c;
        m->m_window = xcb_generate_id(c);
        const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, m->m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m->m_mark = atom(c, "_QR_WAIT_OVER");
        m->m_protocols = atom(c, "WM_PROTOCOLS");
        m->m_delete = atom(c, "WM_DELETE_WINDOW");
        xcb_flush(c);
        qApp->installNativeEventFilter(m);
        return m;
    }

    void mark()
    {
        ++pending;
        xcb_change_property(m_c, XCB_PROP_MODE_APPEND, m_window, m_mark, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_c);
    }

    // A key or click stamped by the window system before the last wait's end (or before a mark
    // still on its way). Events the program makes itself carry no stamp.
    bool givenBefore(const QEvent* e) const
    {
        if (!e->isInputEvent()) return pending > 0 && e->spontaneous();
        const quint64 t = static_cast<const QInputEvent*>(e)->timestamp();
        if (t == 0) return false;
        return pending > 0 || (haveEnd && qint32(quint32(t) - end) < 0);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t") return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        const int kind = ev->response_type & ~0x80;
        if (kind == XCB_PROPERTY_NOTIFY) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (p->window != m_window) return false;
            if (p->atom == m_mark && pending > 0) {
                --pending;
                haveEnd = true;
                end = p->time;
                if (pending == 0 && allIn) allIn();
            }
            return true;
        }
        if (kind == XCB_CLIENT_MESSAGE && pending > 0) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev);
            if (m->format == 32 && m->type == m_protocols && m->data.data32[0] == m_delete) {
                if (closeRefused) closeRefused();
                return true;
            }
        }
        return false;
    }

private:
    static xcb_atom_t atom(xcb_connection_t* c, const char* name)
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, quint16(qstrlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
        free(r);
        return a;
    }

    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_mark = XCB_ATOM_NONE, m_protocols = XCB_ATOM_NONE, m_delete = XCB_ATOM_NONE;
};
#else
// Without X the window system's events come as they are given.
struct XMarks {
    int pending = 0;
    std::function<void()> allIn, closeRefused;
    static XMarks* make() { return nullptr; }
    void mark() {}
    bool givenBefore(const QEvent*) const { return false; }
};
#endif

// Keys, clicks and closes that reach a window while the program waits or works are refused and
// named; so is what the window system or the queue hands over after the wait ended but was
// given before its end.
class Refuser : public QObject {
public:
    int depth = 0;
    bool answering = false;
    QList<Refused> refused;
    bool ownMessageAsked = false;
    XMarks* x = nullptr;

    Refuser()
    {
        x = XMarks::make();
        if (x) {
            x->allIn = [this] {
                if (depth == 0) sayLater();
            };
            x->closeRefused = [this] { refused << Refused{false, QStringLiteral("关闭窗口")}; };
        }
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (depth == 0 && !x) return false;
        if (!isInput(o, e)) return false;
        if (depth > 0) {
            if (answering && answeringBox(o, e)) return false;
        } else if (!x->givenBefore(e)) {
            // Given after the wait's end.
            return false;
        }
        refuse(o, e);
        return true;
    }

    void markEnd()
    {
        if (x) x->mark();
        sayLater();
    }

    static void refuseQueued()
    {
        for (const QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease, QEvent::ShortcutOverride,
                                     QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                     QEvent::MouseButtonDblClick, QEvent::Wheel, QEvent::Close})
            QCoreApplication::sendPostedEvents(nullptr, t);
    }

    bool marksOut() const { return x && x->pending > 0; }

    void sayLater()
    {
        if (marksOut() || refused.isEmpty() || ownMessageAsked) return;
        ownMessageAsked = true;
        later(this, [this] {
            ownMessageAsked = false;
            if (refused.isEmpty()) return;
            info(QStringLiteral("%1请看清窗口上的内容后再按键。").arg(refusedInputWords()));
        });
    }

private:
    static bool isInput(QObject* o, QEvent* e)
    {
        switch (e->type()) {
        case QEvent::ContextMenu:
        case QEvent::Close: return o->isWidgetType();
        case QEvent::Shortcut: return true;   // a window's shortcut reached through a key
        default: return detail::keyOrClick(e->type()) && o->isWidgetType();
        }
    }

    static bool answeringBox(QObject* o, QEvent* e)
    {
        if (e->type() == QEvent::Shortcut) return true;   // only the question's window is active
        auto* w = qobject_cast<QWidget*>(o);
        if (!w) return false;
        const QWidget* win = w->window();
        const QWidget* modal = QApplication::activeModalWidget();
        return win->windowType() == Qt::Popup || (modal && (win == modal || modal->isAncestorOf(win)));
    }

    void refuse(QObject*, QEvent* e)
    {
        switch (e->type()) {
        case QEvent::KeyPress: {
            const auto* k = static_cast<QKeyEvent*>(e);
            const QString t = k->text();
            const bool printable = !t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127
                                   && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
            if (printable) {
                if (!refused.isEmpty() && refused.last().typed) refused.last().name += t;
                else refused << Refused{true, t};
            } else if (const QString n = refusedKeyName(k); !n.isEmpty()) {
                refused << Refused{false, n};
            }
            break;
        }
        case QEvent::ShortcutOverride:
            // Taken as the window's own: no shortcut acts on it, and the press comes to be refused.
            e->accept();
            break;
        case QEvent::Shortcut:
            refused << Refused{false, static_cast<QShortcutEvent*>(e)->key().toString(QKeySequence::NativeText)};
            break;
        case QEvent::MouseButtonPress: refused << Refused{false, QStringLiteral("鼠标点击")}; break;
        case QEvent::Close:
            // Closed under the wait, a window would pull its rows away: it stays, and closes when
            // asked again.
            e->ignore();
            refused << Refused{false, QStringLiteral("关闭窗口")};
            break;
        default: break;
        }
    }
};

Refuser* refuser()
{
    static QPointer<Refuser> r;
    if (!r && QCoreApplication::instance()) r = new Refuser;
    return r;
}

struct PaintOnly {
    QPointer<QObject> context;
    std::function<void()> fn;
};
QList<PaintOnly>& paintOnly()
{
    static QList<PaintOnly> list;
    return list;
}

} // namespace

void refuseInputBegin()
{
    Refuser* r = refuser();
    if (!r) return;
    if (r->depth++ == 0) {
        // First in the line of filters: nothing else sees what is refused.
        filterEvents(EventPlace::Waiting, r);
        r->answering = false;
    }
}

void refuseInputEnd()
{
    Refuser* r = refuser();
    if (!r || r->depth == 0) return;
    if (r->depth > 1) {
        --r->depth;
        return;
    }
    r->answering = false;
    // What was queued before the end was given during the wait: refused now, while it still is.
    r->refuseQueued();
    --r->depth;
    r->markEnd();
}

void refuseInputAnswering(bool answering)
{
    if (Refuser* r = refuser()) r->answering = answering;
}

QString refusedInputWords()
{
    Refuser* r = refuser();
    if (!r) return {};
    // Input queued during the work is refused now, so that this message names it.
    if (r->depth > 0) r->refuseQueued();
    if (r->depth == 0 && r->x && r->x->pending > 0 && !answerer()) {
        // So is what the window system still holds of it: the message's own loop would take it
        // next, and it runs what this one runs.
        QElapsedTimer waited;
        waited.start();
        while (r->x->pending > 0 && waited.elapsed() < 300)
            QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers, 20);
    }
    if (r->refused.isEmpty()) return {};
    QStringList names;
    for (const Refused& x : std::as_const(r->refused)) names << (x.typed ? "\"" + x.name + "\"" : x.name);
    r->refused.clear();
    return QStringLiteral("等待期间的按键未被接受：%1。").arg(names.join(u' '));
}

void duringWaits(QObject* context, std::function<void()> fn)
{
    if (context) paintOnly() << PaintOnly{context, std::move(fn)};
}

namespace detail {
bool keyOrClick(int type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::InputMethod: return true;
    default: return false;
    }
}

QString keyWord(int key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("回车");
    case Qt::Key_Escape: return QStringLiteral("Esc");
    case Qt::Key_Space: return QStringLiteral("空格");
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return QStringLiteral("Tab");
    default: return {};
    }
}

void waitPainted()
{
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 200) return;
    since.start();
    QList<PaintOnly>& list = paintOnly();
    list.removeIf([](const PaintOnly& p) { return !p.context; });
    for (const PaintOnly& p : std::as_const(list)) p.fn();
}
}

}
