#pragma once
#include <QHash>
#include <QString>
#include <array>
#include <functional>

class QAction;
class QCloseEvent;
class QLabel;
class QToolBar;
class QToolButton;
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

// The tool bar of the record windows: " 增加 " ... " 刷新 ", " 最前 " ... " 导出 ", " 退出 ", with a
// separator between the groups. Handlers in that order (add, edit, save, cancel, delete, refresh,
// first, up, next, last, export, exit).
struct RecordButtons {
    QHash<QString, QToolButton*> byName;
    QAction* lastSeparator = nullptr;   // before " 退出 ", where members insert their own buttons
};
RecordButtons addRecordButtons(QToolBar* bar, const std::array<std::function<void()>, 12>& handlers);

// " 退出 ": closes the MDI child that holds the form, or the form itself.
void exitForm(QWidget* form);
// The close of a record window: while editing, closes only when the user confirms.
void closeRecordForm(QWidget* form, QCloseEvent* e, bool editing);
