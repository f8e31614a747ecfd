#include "platform/ui/BusyPanel.h"
#include <QApplication>

namespace ui {

QLabel* makeBusyPanel(QWidget* over)
{
    auto* panel = new QLabel(QStringLiteral("正在处理数据，请稍等......"), over);
    panel->setObjectName("PnlShow");
    panel->setAlignment(Qt::AlignCenter);
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    panel->setGeometry(300, 120, 300, 48);
    panel->hide();
    return panel;
}

Busy::Busy(QLabel* panel) : m_panel(panel)
{
    m_panel->show();
    m_panel->raise();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The panel is painted before the long work starts.
    QApplication::processEvents();
}

Busy::~Busy()
{
    QApplication::restoreOverrideCursor();
    m_panel->hide();
}

QStatusBar* makeHintBar(const QStringList& hints)
{
    auto* status = new QStatusBar;
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    for (const QString& t : hints) status->addWidget(new QLabel(t));
    return status;
}

}
