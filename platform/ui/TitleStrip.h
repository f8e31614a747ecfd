#pragma once
#include <QString>

class QWidget;

// The coloured title strip at the top of a window: an outer panel, a title panel with the
// caption and the tool bar below. Each piece may be missing.
bool SetTitlePanel(QWidget* outer, QWidget* title, QWidget* toolBar, const QString& caption, int outerHeight, int titleHeight);
bool SetPanelTitle(QWidget* outer, QWidget* title);
void SetTitleColor(QWidget* outer, QWidget* title, QWidget* toolBar);
