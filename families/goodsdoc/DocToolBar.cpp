/*
 * Builds the tool bar of a document window from a style and a set of handlers and returns the keys
 * for DocStates to switch. One local helper makes the buttons, in the order they appear on the
 * bar, and ties them to their handlers and, where the style asks for it, to the operator's rights.
 * Optional keys are made only when their handler or style switch is given.
 */
#include "families/goodsdoc/DocToolBar.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace goodsdoc {

DocKeys buildDocToolBar(QWidget* form, QToolBar* bar, const DocBarStyle& style, const DocHandlers& on)
{
    DocKeys k;
    // right: the position of the key's right, where the style binds rights here.
    auto button = [&](const char* name, const char* text, bool spaced, const std::function<void()>& handler,
                      int right = 0) {
        auto* b = new QToolButton(bar);
        b->setObjectName(name);
        const QString caption = QString::fromUtf8(text);
        b->setText(spaced ? ' ' + caption + ' ' : caption);
        b->setAutoRaise(true);
        // Qt shows and hides a widget on a tool bar through the action addWidget returns, so that
        // action is kept beside its button.
        k.actions.insert(b, bar->addWidget(b));
        // Using form as the context ends the connection when the form is destroyed.
        if (handler) QObject::connect(b, &QToolButton::clicked, form, handler);
        if (right && style.bindRights) windowRights(form)->bind(b, right);
        return b;
    };
    const bool s = style.spaced;
    k.add = button("SpeedButtonAdd", "增加", true, on.add, 1);
    k.edit = button("SpeedButtonEdit", "修改", s, on.edit, 2);
    k.save = button("SpeedButtonSave", "保存", s, on.save);
    k.cancel = button("SpeedButtonCancel", "取消", s, on.cancel);
    k.remove = button("SpeedButtonDelete", "删除", s, on.remove, 3);
    k.refresh = button("SpeedButtonRefresh", "刷新", s, on.refresh);
    bar->addSeparator();
    k.first = button("SpeedButtonFirst", "最前", s, nullptr);
    k.up = button("SpeedButtonUp", "向前", s, nullptr);
    k.next = button("SpeedButtonNext", "向后", s, nullptr);
    k.last = button("SpeedButtonLast", "最后", s, nullptr);
    // The numbers 0 to 3 must follow the order of Step (First, Previous, Next, Last), since
    // navigate casts them back. A click on 向后 sends 2, which is Step::Next. Each lambda keeps its
    // own copy of the number.
    int step = 0;
    for (QToolButton* b : {k.first, k.up, k.next, k.last})
        QObject::connect(b, &QToolButton::clicked, form, [go = on.navigate, st = step++] { go(st); });
    bar->addSeparator();
    k.find = button(style.findName, style.findText, false, on.find);
    if (on.copy) k.copy = button("SpeedButtonCopy", "复制", false, on.copy);
    if (on.paste) k.paste = button("SpeedButtonPaste", "粘贴", false, on.paste);
    k.check = button("SpeedButtonCheck", "审核", false, on.audit, 4);
    k.unCheck = button(style.unCheckName, style.unCheckText, false, on.unAudit, 5);
    if (style.print) {
        // No click handler here: whether a click prints or only opens the menu is settled below by
        // printOnClick.
        k.print = button("SpeedButtonPrint", "打印", s, nullptr, 6);
        auto* menu = new QMenu(k.print);
        menu->setObjectName(style.printMenu);
        const QString out = QString::fromUtf8(style.printOutMode), preview = QString::fromUtf8(style.printPreviewMode);
        k.printOut = menu->addAction(QStringLiteral("直接打印(默认)"), form, [print = on.print, out] { print(out); });
        k.printOut->setObjectName(style.printOutName);
        k.printPreview = menu->addAction(QStringLiteral("打印预览"), form, [print = on.print, preview] { print(preview); });
        k.printPreview->setObjectName(style.printPreviewName);
        k.print->setMenu(menu);
        // The two menu entries are bound to right 6 even when the style leaves the buttons
        // unbound.
        windowRights(form)->bind(k.printOut, 6);
        windowRights(form)->bind(k.printPreview, 6);
        if (style.printOnClick) {
            // This popup mode splits the key: the main part prints directly, the arrow opens the
            // menu.
            k.print->setPopupMode(QToolButton::MenuButtonPopup);
            QObject::connect(k.print, &QToolButton::clicked, form, [print = on.print, out] { print(out); });
        } else {
            k.print->setPopupMode(QToolButton::InstantPopup);
        }
    }
    if (on.sum) k.sum = button("SpeedButtonSum", "汇总", false, on.sum);
    if (on.detail) k.detail = button("SpeedButtonDetail", "明细", false, on.detail);
    if (on.excel) k.excel = button("SpeedButtonExcel", "导出", false, on.excel);
    bar->addSeparator();
    k.exit = button("SpeedButtonExit", "退出", s, [form] { exitForm(form); });
    return k;
}

}
