#pragma once
#include <QLabel>
#include <QStatusBar>
#include <QStringList>

// The "please wait" panel of the spreadsheet imports, and their strip of hints.
namespace ui {

// A hidden panel over `over`, named PnlShow.
QLabel* makeBusyPanel(QWidget* over);

// Shows the panel and the wait cursor while it lives.
class Busy {
public:
    explicit Busy(QLabel* panel);
    ~Busy();
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;
private:
    QLabel* m_panel;
};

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
