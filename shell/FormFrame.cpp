/*
 * Builds the head of a window, a caption panel above a toolbar strip, and appends both to the
 * layout given. The form owns the widgets through Qt parenting; the FormFrame returned only points
 * at them and is valid as long as the form lives.
 */
#include "shell/FormFrame.h"
#include "platform/db/Paths.h"
#include "shell/FormTitle.h"
#include <QFile>
#include <QLabel>
#include <QToolBar>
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
    // The picture is optional; without the file the strip keeps its plain look.
    // WA_StyledBackground lets a plain QWidget paint it, and the toolbar on top turns transparent
    // so as not to cover it.
    if (QFile::exists(skin)) {
        f.CoolBar1->setAttribute(Qt::WA_StyledBackground);
        f.CoolBar1->setStyleSheet("#CoolBar1 { border-image: url(" + skin + ") 0 0 0 0 stretch stretch; }");
        f.ToolBar1->setStyleSheet("QToolBar { background: transparent; border: none; }");
    }
    SetFormTitle(f.TopPanel, f.PanelTop, f.CoolBar1, caption, 0);
    return f;
}
