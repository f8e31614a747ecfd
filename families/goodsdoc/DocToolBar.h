#pragma once
#include <QHash>
#include <QString>
#include <functional>

class QAction;
class QToolBar;
class QToolButton;
class QWidget;

// The tool bar of the document windows, goods and light: 增加 ... 刷新, 最前 ... 最后, 查找 ...
// 打印, 退出, with a separator between the groups. The two windows spell some keys their own way;
// a key the window does not have stays null.
namespace goodsdoc {

struct DocKeys {
    QToolButton *add = nullptr, *edit = nullptr, *save = nullptr, *cancel = nullptr, *remove = nullptr,
                *refresh = nullptr, *first = nullptr, *up = nullptr, *next = nullptr, *last = nullptr,
                *find = nullptr, *copy = nullptr, *paste = nullptr, *check = nullptr, *unCheck = nullptr,
                *print = nullptr, *sum = nullptr, *detail = nullptr, *excel = nullptr, *exit = nullptr;
    QAction *printOut = nullptr, *printPreview = nullptr;
    // The bar's entry of each key: a key is shown and hidden through it.
    QHash<QToolButton*, QAction*> actions;
};

// How a window writes its keys.
struct DocBarStyle {
    bool spaced = false;            // " 修改 ", " 保存 " ...: a blank each side
    // The keys bound to their rights here too, not by their names alone.
    bool bindRights = false;
    const char* findName = "SpeedButtonFind";
    const char* findText = "查找";
    const char* unCheckName = "SpeedButtonUnCheck";
    const char* unCheckText = "反审";
    bool print = true;              // 打印 and its menu
    // 打印 prints at once on a click (its menu still offers print and preview); false: it
    // only drops the menu down.
    bool printOnClick = false;
    const char* printMenu = "PopupMenuPrint";
    const char* printOutName = "N_PrintOut";
    const char* printPreviewName = "N_Preview";
    const char* printOutMode = "PrintOut";
    const char* printPreviewMode = "Preview";
};

// What the keys do. 复制, 粘贴, 汇总, 明细 and 导出 are built only for a window that handles them.
struct DocHandlers {
    std::function<void()> add, edit, save, cancel, remove, refresh, find, copy, paste, audit, unAudit, sum, detail,
        excel;
    std::function<void(int step)> navigate;    // goodsdoc::Step
    std::function<void(const QString& mode)> print;
};

DocKeys buildDocToolBar(QWidget* form, QToolBar* bar, const DocBarStyle& style, const DocHandlers& on);

// The keys both windows name alike, put into the window's own members.
template <class Window>
void nameDocKeys(Window& w, const DocKeys& k)
{
    w.SpeedButtonAdd = k.add;
    w.SpeedButtonEdit = k.edit;
    w.SpeedButtonSave = k.save;
    w.SpeedButtonCancel = k.cancel;
    w.SpeedButtonDelete = k.remove;
    w.SpeedButtonRefresh = k.refresh;
    w.SpeedButtonFirst = k.first;
    w.SpeedButtonUp = k.up;
    w.SpeedButtonNext = k.next;
    w.SpeedButtonLast = k.last;
    w.SpeedButtonCheck = k.check;
    w.SpeedButtonPrint = k.print;
    w.SpeedButtonExit = k.exit;
}

}
