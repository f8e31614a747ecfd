#pragma once
#include <QString>

class QWidget;

// The title strip of a window with the heights of SysSet: mode 0 gives the outer strip
// FormTopHeight, any other mode FormTopHeight - FormTitleHeight; false when a height is negative.
bool SetFormTitle(QWidget* outer, QWidget* title, QWidget* toolBar, const QString& caption, int mode);

// Drawing of a window off (mode 0) and on again with a repaint of it and its children (mode 1).
void SetRedraw(QWidget* window, int mode);
// SetRedraw on the main window's MDI area, when there is one.
void SetMDIRedraw(int mode);
