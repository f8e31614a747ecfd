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

// A status bar named StatusBar1 holding one label per hint.
QStatusBar* makeHintBar(const QStringList& hints);

}
