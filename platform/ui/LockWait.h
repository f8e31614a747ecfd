#pragma once
#include "platform/db/LockWait.h"

class QLabel;

// The sign of life of a desk that waits for another desk's lock: a wait cursor and the line
// "正在等待另一台电脑…" over the active window, the windows painted meanwhile (no typed key or
// click is taken, no timer runs). It is the database's lock-wait hook of every program that
// links the message boxes.
namespace ui {

// what: the line names what is waited for (another desk, the server's answer, an earlier bill).
void showLockWait(bool waiting, db::WaitFor what = db::WaitFor::OtherDesk);
// The line while it is shown (objectName "LockWaitNotice"), else nullptr.
QLabel* lockWaitNotice();

}
