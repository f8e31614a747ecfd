/*
 * Builds the top of a business window, fills its tool bar and handles the way such a window ends.
 * addFormFrame stacks the title strip and the tool strip into the form's layout and attaches the
 * button rights; addRecordButtons then works on the tool bar it returned. exitForm only asks for a
 * close, and closeRecordForm, run from the form's close event, decides whether it goes through.
 */
#include "families/frame/FormFrame.h"
#include "platform/db/Paths.h"
#include "platform/ui/Msg.h"
#include "families/frame/FormTitle.h"
#include "families/frame/FrameRights.h"
#include "core/WindowHost.h"
#include <QCloseEvent>
#include <QMdiSubWindow>
#include <QFile>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

FormFrame addFormFrame(QWidget* form, QVBoxLayout* layout, const QString& caption)
{
    FormFrame f;
    f.TopPanel = new QWidget(form);
    f.TopPanel->setObjectName("TopPanel");
    auto* topLay = new QVBoxLayout(f.TopPanel);
    topLay->setContentsMargins(0, 0, 0, 0);
    f.PanelTop = new QLabel(caption, f.TopPanel);
    f.PanelTop->setObjectName("PanelTop");
    f.PanelTop->setAlignment(Qt::AlignCenter);
    topLay->addWidget(f.PanelTop);
    layout->addWidget(f.TopPanel);

    f.CoolBar1 = new QWidget(form);
    f.CoolBar1->setObjectName("CoolBar1");
    auto* coolLay = new QVBoxLayout(f.CoolBar1);
    coolLay->setContentsMargins(0, 0, 0, 0);
    f.ToolBar1 = new QToolBar(f.CoolBar1);
    f.ToolBar1->setObjectName("ToolBar1");
    f.ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    coolLay->addWidget(f.ToolBar1);
    layout->addWidget(f.CoolBar1);
    const QString skin = paths::inProgram("BackImg/top1.bmp");
    if (QFile::exists(skin)) {
        // Lets the style sheet paint the strip itself; the #CoolBar1 selector keeps the image off
        // the widgets inside it.
        f.CoolBar1->setAttribute(Qt::WA_StyledBackground);
        f.CoolBar1->setStyleSheet("#CoolBar1 { border-image: url(" + skin + ") 0 0 0 0 stretch stretch; }");
        // The tool bar covers the strip, so it must be transparent for the image to show.
        f.ToolBar1->setStyleSheet("QToolBar { background: transparent; border: none; }");
    }
    SetFormTitle(f.TopPanel, f.PanelTop, f.CoolBar1, caption, 0);
    // Every window with this frame keeps the operator's button rights.
    windowRights(form);
    return f;
}

RecordButtons addRecordButtons(QToolBar* bar, const std::array<std::function<void()>, 12>& handlers)
{
    static const char* const names[][2] = {
        {"SpeedButtonAdd", " 增加 "},   {"SpeedButtonEdit", " 修改 "},  {"SpeedButtonSave", " 保存 "},
        {"SpeedButtonCancel", " 取消 "}, {"SpeedButtonDelete", " 删除 "}, {"SpeedButtonRefresh", " 刷新 "},
        {"SpeedButtonFirst", " 最前 "}, {"SpeedButtonUp", " 向前 "},    {"SpeedButtonNext", " 向后 "},
        {"SpeedButtonLast", " 最后 "},  {"SpeedButtonExcel", " 导出 "}, {"SpeedButtonExit", " 退出 "}};
    RecordButtons out;
    for (int i = 0; i < 12; ++i) {
        // Separators go in before button 6 (SpeedButtonFirst) and button 11 (SpeedButtonExit). The
        // second overwrites the first in lastSeparator, which therefore ends up as the one before
        // exit.
        if (i == 6 || i == 11) out.lastSeparator = bar->addSeparator();
        auto* b = new QToolButton(bar);
        b->setObjectName(names[i][0]);
        b->setText(QString::fromUtf8(names[i][1]));
        b->setAutoRaise(true);
        bar->addWidget(b);
        QObject::connect(b, &QToolButton::clicked, bar, handlers[i]);
        out.byName.insert(names[i][0], b);
    }
    return out;
}

void exitForm(QWidget* form)
{
    // An MDI sub-window passes the close on to the widget it holds, so the form can still refuse
    // it.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget())) sub->close();
    else form->close();
}

void closeRecordForm(QWidget* form, QCloseEvent* e, bool editing)
{
    if (editing
        && ui::message(QStringLiteral("您还未保存，确定退出吗？"), QStringLiteral("提示"), ui::Icon::Question,
                       ui::Buttons::YesNo) != ui::Answer::Yes) {
        e->ignore();
        return;
    }
    e->accept();
    // The host hears of the close only after it was accepted, never for one the user called off.
    if (core::WindowHost* host = core::host()) host->childClosing(form);
}
