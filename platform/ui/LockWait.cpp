#include "platform/ui/LockWait.h"
#include "platform/ui/Later.h"
#include "platform/ui/WaitInput.h"
#include "platform/db/Transaction.h"
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <utility>

namespace ui {
namespace {
QPointer<QLabel> g_notice;
bool g_waiting = false;   // the notice's wait runs: input is refused
bool g_whole = false;     // the next paint repaints every window whole

// The window the clerk looks at. Just after a box closed the window system may not have said
// yet which window is active: the window with the focus, a modal one, else a desk's own.
QWidget* lookedAt()
{
    const auto usable = [](QWidget* w) {
        return w && w->isVisible() && w != g_notice.data() && w->windowType() != Qt::Popup
               && w->windowType() != Qt::ToolTip && w->windowHandle() && w->windowHandle()->isExposed();
    };
    if (QWidget* w = QApplication::activeModalWidget(); usable(w)) return w;
    if (QWidget* w = QApplication::activeWindow(); usable(w)) return w;
    if (QWidget* f = QApplication::focusWidget(); f && usable(f->window())) return f->window();
    QWidget* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!usable(w)) continue;
        if (w->isModal()) return w;
        if (!found || (w->windowType() == Qt::Dialog && found->windowType() != Qt::Dialog)) found = w;
    }
    return found;
}

QString noticeText(db::WaitFor what)
{
    switch (what) {
    case db::WaitFor::ServerAnswer: return QStringLiteral("正在等待数据库服务器的回答…");
    case db::WaitFor::EarlierWrite: return QStringLiteral("正在等待上一张单据写完…");
    case db::WaitFor::OtherDesk: break;
    }
    return QStringLiteral("正在等待另一台电脑…");
}
}

QLabel* lockWaitNotice() { return g_notice; }

void showLockWait(bool waiting, db::WaitFor what)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    if (!waiting) {
        if (!g_waiting) return;
        g_waiting = false;
        delete g_notice;
        QApplication::restoreOverrideCursor();
        refuseInputEnd();
        return;
    }
    // A wait whose end nobody told ends when the program is idle again (timers do not run
    // while the action waits).
    static QTimer* idle = [] {
        auto* t = new QTimer(qApp);
        t->setSingleShot(true);
        t->setProperty(kRunsDuringWork, true);
        QObject::connect(t, &QTimer::timeout, [] { showLockWait(false); });
        return t;
    }();
    idle->start(200);
    if (!g_waiting) {
        g_waiting = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        refuseInputBegin();
        // A box closed just before the wait is still drawn where the window system waits for the
        // window under it to be painted again.
        g_whole = true;
    }
    if (!g_notice) {
        // Over the window the clerk looks at, as a part of it: painted with it, without waiting
        // for the window system to put a window of its own on the screen.
        QWidget* over = lookedAt();
        g_notice = over ? new QLabel(noticeText(what), over)
                        : new QLabel(noticeText(what), nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
        g_notice->setObjectName("LockWaitNotice");
        g_notice->setMargin(12);
        g_notice->setAttribute(Qt::WA_ShowWithoutActivating);
        QFont f = g_notice->font();
        f.setPointSize(f.pointSize() + 2);
        g_notice->setFont(f);
        g_notice->adjustSize();
        const QRect room = over ? over->rect()
                                : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
        if (over) {
            g_notice->setAutoFillBackground(true);
            g_notice->setFrameShape(QFrame::Panel);
        }
        g_notice->move(room.center() - g_notice->rect().center());
        g_notice->show();
        g_notice->raise();
    } else if (g_notice->text() != noticeText(what)) {
        g_notice->setText(noticeText(what));
        g_notice->adjustSize();
    }
    // The action that waits is still on the stack.
    paintWindows();
}

void paintWindows()
{
    bool unexposed = false;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowHandle() && !w->windowHandle()->isExposed()) unexposed = true;
    if (std::exchange(g_whole, false))
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed()) w->update();
    detail::waitPainted();
    if (unexposed && !db::inTransaction()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                        QEventLoop::X11ExcludeTimers);
        return;
    }
    // A widget just shown (the sign itself) asks to be painted by a posted UpdateLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void paintWindowsWhole()
{
    g_whole = true;
    paintWindows();
}

}
