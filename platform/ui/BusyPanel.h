#pragma once
#include <QLabel>
#include <QStatusBar>
#include <QStringList>

// The program's busy sign for long work (audits, carry-overs, imports, batches), the "please
// wait" panel of the windows that have one, and the imports' strip of hints.
namespace ui {

// A hidden panel over `over`, named PnlShow.
QLabel* makeBusyPanel(QWidget* over);

// While it lives, long work runs on the program's own thread and the program shows it: the wait
// cursor at once; once the work has taken a moment, a small line over the window ("正在审核…",
// objectName BusySign), with the rows done where the work counts them (db::workDone); every
// window painted between the work's statements. The program's calls queued with ui::later and its
// timers wait for the work's end and run after it, in order: the action that runs is still on the
// stack. Keys, clicks and closes given meanwhile are refused, never taken after it, and the next
// message names them (WaitInput.h): they were given at what the work has since changed. Nested
// ones join the outer one.
class BusyWork {
public:
    BusyWork(QWidget* over, const QString& what);
    // The window's own panel is the sign, shown at once.
    explicit BusyWork(QLabel* panel);
    ~BusyWork();
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;
    struct Sign;
private:
    Sign* m_sign = nullptr;
    bool m_outer = false;
};
// The sign while it is shown, else nullptr.
QLabel* busySign();

// A question or dialog the work itself puts to the clerk: while it lives the busy sign (the work's
// line, or the window's own panel) is down and the question's box takes the clerk's keys and
// clicks (the other windows' are still refused); once
// answered, the panel is up again at once, the line when the rest of the work has taken a moment.
class BusyPaused {
public:
    BusyPaused();
    ~BusyPaused();
    BusyPaused(const BusyPaused&) = delete;
    BusyPaused& operator=(const BusyPaused&) = delete;
private:
    bool m_paused = false;
};

using Busy = BusyWork;

// Tests only: the sign shown at the first tick of the work and the windows painted at every tick
// (in the program: after a few hundred milliseconds, at most every few tens).
namespace fault {
void busyAtOnce(bool on);
}

// While it lives, the window takes no keys or clicks, as if disabled, but the field the clerk is in
// keeps the focus: disabling would move it out, and leaving a field runs what leaving does.
class InputPaused {
public:
    explicit InputPaused(QWidget* window);
    ~InputPaused();
    InputPaused(const InputPaused&) = delete;
    InputPaused& operator=(const InputPaused&) = delete;
private:
    QObject* m_filter;
};

// A status bar named StatusBar1 holding one label per hint.
QStatusBar* makeHintBar(const QStringList& hints);

}
