#pragma once
#include <QString>

class QLabel;
class QToolBar;
class QVBoxLayout;
class QWidget;

// The top of a business window: the title strip with its caption and the tool bar below it.
// The tool strip takes "BackImg/top1.bmp" beside the program as its background when the file
// exists. Object names: TopPanel, PanelTop, CoolBar1, ToolBar1.
struct FormFrame {
    QWidget* TopPanel = nullptr;
    QLabel* PanelTop = nullptr;
    QWidget* CoolBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
};

// Adds both to layout (the form's outer layout) and colours the title strip.
FormFrame addFormFrame(QWidget* form, QVBoxLayout* layout, const QString& caption);
