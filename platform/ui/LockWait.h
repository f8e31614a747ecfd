#pragma once

class QLabel;

// The sign of life of a desk that waits for another desk's lock: a wait cursor and the line
// "正在等待另一台电脑…" over the active window, the windows painted meanwhile (no typed key or
// click is taken, no timer runs). It is the database's lock-wait hook of every program that
// links the message boxes.
namespace ui {

void showLockWait(bool waiting);
// The line while it is shown (objectName "LockWaitNotice"), else nullptr.
QLabel* lockWaitNotice();

}
