#include "platform/ui/TitleStrip.h"
#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace {
// Colours through the palette, not a style sheet: a sheet would cascade into every widget of
// the strip and restyle the tool bar's buttons.
const QColor TitleColor(0x3E, 0x8B, 0xE3);
const QColor ToolBarColor(0xE7, 0xE7, 0xE7);
const QColor BorderColor(0xB4, 0xB4, 0xB4);     // the desktop's active window border

void fill(QWidget* w, const QColor& background)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, background);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

void colourTitle(QWidget* title)
{
    fill(title, TitleColor);
    QPalette p = title->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(p);
}

void styleTitle(QWidget* title, int height)
{
    colourTitle(title);
    QFont f = title->font();
    f.setFamilies({QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC")});
    f.setBold(true);
    f.setPointSize(12);
    title->setFont(f);
    title->setFixedHeight(height);
    title->setVisible(height > 0);
}

void styleOuter(QWidget* outer, int height)
{
    fill(outer, BorderColor);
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
    if (toolBar) fill(toolBar, ToolBarColor);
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
    if (title) colourTitle(title);
    if (toolBar) fill(toolBar, ToolBarColor);
}
