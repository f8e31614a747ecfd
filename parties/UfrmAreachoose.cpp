#include "parties/UfrmAreachoose.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include <QLabel>

namespace {

TreeChooserDesc areas(const QString& caption)
{
    TreeChooserDesc d;
    d.caption = caption;
    d.table = "basequyu";
    d.codeCol = "codeno";
    d.nameCol = "codename";
    d.parentCol = "Parentid";
    d.rootText = QStringLiteral("【区域】");
    return d;
}

TreeChooserDesc types(const QString& caption)
{
    TreeChooserDesc d;
    d.caption = caption;
    d.table = "basecounterlb";
    d.codeCol = "lb";
    d.nameCol = "lbname";
    d.parentCol = "Parentid";
    d.rootText = QStringLiteral("【类型】");
    return d;
}

TreeChooserDesc areaMulti()
{
    TreeChooserDesc d = areas(QStringLiteral("区域多项选择"));
    d.alreadyPicked = QStringLiteral("该区域已选择!");
    d.escCancels = true;
    return d;
}

TreeChooserDesc typeSingle()
{
    TreeChooserDesc d =
        types(core::host() ? core::session().Switches.CustName + QStringLiteral(" 类型选择") : QStringLiteral("会员类型选择"));
    d.firstLevelCollapsed = true;
    d.leafOnlyClick = true;
    d.leafOnlyDblClick = true;
    return d;
}

TreeChooserDesc typeMulti()
{
    TreeChooserDesc d = types(QStringLiteral("会员类型多选"));
    d.alreadyPicked = QStringLiteral("该类型已选择!");
    return d;
}

}

TfrmAreachoose::TfrmAreachoose(QWidget* parent) : TTreeChooser(areas(QStringLiteral("区域选择")), parent) {}
TfrmBquyuDuoQ::TfrmBquyuDuoQ(QWidget* parent) : TMultiTreeChooser(areaMulti(), parent) {}
TfrmCounterLbQ::TfrmCounterLbQ(QWidget* parent) : TTreeChooser(typeSingle(), parent) {}
TfrmCounterLbDuoQ::TfrmCounterLbDuoQ(QWidget* parent) : TMultiTreeChooser(typeMulti(), parent) {}

QR_REGISTER_WINDOW(TfrmAreachoose, Modal);
QR_REGISTER_WINDOW(TfrmBquyuDuoQ, Modal);
QR_REGISTER_WINDOW(TfrmCounterLbQ, Modal);
QR_REGISTER_WINDOW(TfrmCounterLbDuoQ, Modal);
