#pragma once
#include "platform/db/LockWait.h"

class QLabel;

// The sign of life of a desk that waits for another desk's lock: a wait cursor and the line
// "正在等待另一台电脑…" over the window the clerk looks at, the windows painted meanwhile
// (paintWindows: nothing queued runs), inside a transaction too; keys, clicks and closes given
// meanwhile are refused and named (WaitInput.h). It is the database's lock-wait hook of every program that
// links the message boxes.
namespace ui {

// what: the line names what is waited for (another desk, the server's answer, an earlier bill).
void showLockWait(bool waiting, db::WaitFor what = db::WaitFor::OtherDesk);
// The line while it is shown (objectName "LockWaitNotice"), else nullptr.
QLabel* lockWaitNotice();
// The windows laid out and painted, nothing else: a queued call or a timer of the program (which
// may run a statement inside the transaction that waits or works, or open a window) waits, and so
// do the clerk's keys and clicks. A window not on the screen yet is put there only by the window
// system's own events, which come with the posted ones: taken only outside a transaction.
void paintWindows();
// As paintWindows, every window painted whole: what the window system lost under a box closed
// just before (it waits for the window to be exposed again, which is not taken meanwhile).
void paintWindowsWhole();

}
