#include "platform/ui/TitleStrip.h"
#include <QLabel>
#include <QWidget>

namespace {
const char* const TitleStyle = "background-color: #3E8BE3; color: white; "
                               "font-family: '黑体', 'Noto Sans CJK SC'; font-weight: bold; font-size: 12pt;";
const char* const ToolBarStyle = "background-color: #E7E7E7;";
const char* const BorderStyle = "background-color: palette(highlight);";

void styleTitle(QWidget* title, int height)
{
    title->setStyleSheet(QString::fromUtf8(TitleStyle));
    title->setAutoFillBackground(true);
    title->setFixedHeight(height);
    title->setVisible(height > 0);
}

void styleOuter(QWidget* outer, int height)
{
    outer->setStyleSheet(QString::fromLatin1(BorderStyle));
    outer->setFixedHeight(height);
    outer->setVisible(height > 0);
}
}

bool SetTitlePanel(QWidget* outer, QWidget* title, QWidget* toolBar, const QString& caption, int outerHeight, int titleHeight)
{
    if (outerHeight < 0 || titleHeight < 0) return false;
    if (outer) styleOuter(outer, outerHeight);
    if (title) {
        if (auto* l = qobject_cast<QLabel*>(title)) l->setText(caption);
        else title->setWindowTitle(caption);
        styleTitle(title, titleHeight);
    }
    if (toolBar) toolBar->setStyleSheet(QString::fromLatin1(ToolBarStyle));
    return true;
}

bool SetPanelTitle(QWidget* outer, QWidget* title)
{
    if (title) styleTitle(title, 20);
    if (outer) styleOuter(outer, 23);
    return true;
}

void SetTitleColor(QWidget* /*outer*/, QWidget* title, QWidget* toolBar)
{
    if (title) {
        title->setStyleSheet("background-color: #3E8BE3; color: white;");
        title->setAutoFillBackground(true);
    }
    if (toolBar) toolBar->setStyleSheet(QString::fromLatin1(ToolBarStyle));
}
