#include "parties/UfrmXM_infoQ.h"
#include "parties/ServiceItems.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

namespace si = parties::serviceitems;

ListChooserDesc TfrmXM_infoQ::descriptor()
{
    return {.caption = QStringLiteral("项目查询"),
            .filters = {{.label = "编 码：", .objectName = "Edt_code"}, {.label = "名 称：", .objectName = "Edtname"}},
            .columns = {{.field = "xm_no", .title = "编号", .width = 80, .footer = GridColumn::Count},
                        {.field = "xm_name", .title = "名称", .width = 150},
                        {.field = "gg", .title = "规格", .width = 70},
                        {.field = "unit", .title = "单位", .width = 50}},
            .resultField = "xm_no",
            .okText = QStringLiteral("确认[&A]"),
            .cancelText = QStringLiteral("取消[&C]"),
            .size = {640, 460},
            .startsEmpty = true,
            .rootText = "【类别】",
            .categoryTable = "xm_lb",
            .categoryCodeCol = "lb",
            .categoryNameCol = "lbname",
            .categoryParentCol = "parentid",
            .treeDepth = 3,
            .treeExpanded = false,
            .rootNarrows = false};
}

TfrmXM_infoQ::TfrmXM_infoQ(QWidget* parent) : TCategoryListChooser(descriptor(), parent)
{
    setObjectName("frmXM_infoQ");
    m_grid->setFooterVisible(true);
}

db::Stmt TfrmXM_infoQ::listStatement() const
{
    return si::singleList({.mode = ChooseMode, .code = Edt_code->text(), .name = Edtname->text(), .category = m_category});
}

QR_REGISTER_WINDOW(TfrmXM_infoQ, Modal);

const bool provided = pickers::provide<core::ServiceItemPick, TfrmXM_infoQ>(
    [](const core::ServiceItemPick&, TfrmXM_infoQ& c) { c.ChooseMode = QStringLiteral("all"); });
