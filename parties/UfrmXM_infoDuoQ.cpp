#include "parties/UfrmXM_infoDuoQ.h"
#include "parties/ServiceItems.h"
#include "parties/UfrmXM_infoQ.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

namespace si = parties::serviceitems;

ListChooserDesc TfrmXM_infoDuoQ::descriptor()
{
    // The one-item chooser's tree and buttons; the list carries the price and, out of sight,
    // what the pick list returns besides.
    ListChooserDesc d = TfrmXM_infoQ::descriptor();
    d.caption = QStringLiteral("项目多选查询");
    d.filters = {{.label = "编 码：", .objectName = "Edt_Stypeno"}, {.label = "名称：", .objectName = "Edtname"}};
    d.columns = {{.field = "xm_no", .title = "编码", .width = 70, .footer = GridColumn::Count},
                 {.field = "xm_name", .title = "名称", .width = 90},
                 {.field = "dj", .title = "标准金额", .kind = GridColumn::Number, .format = "0.##", .width = 84},
                 {.field = "jf", .title = "积分", .kind = GridColumn::Number, .format = "0.##", .visible = false},
                 {.field = "gg", .title = "规格", .visible = false},
                 {.field = "unit", .title = "单位", .visible = false}};
    d.resultField.clear();
    d.size = {860, 480};
    d.treeDepth = 2;
    d.pickColumns = d.columns;
    d.pickColumns[0].footer = GridColumn::NoFooter;
    d.pickKey = QStringLiteral("xm_no");
    d.alreadyPicked = QStringLiteral("该项目已选择!");
    return d;
}

TfrmXM_infoDuoQ::TfrmXM_infoDuoQ(QWidget* parent) : TMultiListChooser(descriptor(), parent), Edt_Stypeno(filter("Edt_Stypeno"))
{
    setObjectName("frmXM_infoDuoQ");
    m_grid->setFooterVisible(true);
}

db::Stmt TfrmXM_infoDuoQ::listStatement() const
{
    return si::multiList({.mode = ChooseMode,
                          .site = SiteCode,
                          .code = Edt_Stypeno->text(),
                          .name = Edtname->text(),
                          .category = m_category,
                          .extra = ExtraWhere});
}

QR_REGISTER_WINDOW(TfrmXM_infoDuoQ, Modal);
