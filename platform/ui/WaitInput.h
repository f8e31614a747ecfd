#pragma once
#include <QString>
#include <functional>

class QObject;

// What the clerk gives while the program waits (another desk's lock, the server's answer) or
// works (long work): keys, scans, clicks and closes are refused, never taken afterwards, where
// they would act on what the clerk no longer sees (the next bill, a box opened meanwhile). The
// next message says which were refused; when none comes, a message of its own does.
namespace ui {

// While a wait or long work runs (nested ones join the outer one).
void refuseInputBegin();
void refuseInputEnd();
// A question of the work is being answered: its box (and its popups) takes keys and clicks.
void refuseInputAnswering(bool answering);

// The words naming what was refused since the last message said so ("等待期间的按键未被接受：…"),
// taken: each is named once. Empty when nothing was refused. Input still on its way from the
// window system or queued is refused first, so the message names it too.
QString refusedInputWords();

// Paint-only work that keeps the windows true during a wait (a clock): run while the windows are
// painted during a wait or long work, at most a few times a second, while context lives. It must
// paint only: no statement, no window, no queued call.
void duringWaits(QObject* context, std::function<void()> paintOnly);

namespace detail {
// The windows are painted during a wait: the clocks kept going.
void waitPainted();
// A key or a click of the clerk's (keys, shortcuts' overrides, mouse buttons, the wheel, input
// methods).
bool keyOrClick(int eventType);
// The word a message uses for a key that shows no character (回车, Esc, 空格, Tab), else empty.
QString keyWord(int key);
}

}
