#include "basedata/UfrmBMatsQ.h"
#include "families/chooser/Pick.h"
#include "basedata/GoodsChoosers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

namespace gc = basedata::goodschoosers;

ListChooserDesc TfrmBMatsQ::descriptor()
{
    return {.caption = "商品查询",
            .filters = {{.label = "编码/名称：", .objectName = "Edt_Matno"}},
            .gridName = "DBGridEh1",
            .columns = {{.field = "Matno", .title = "编号", .width = 90, .footer = GridColumn::Count},
                        {.field = "Matname", .title = "名称", .width = 150},
                        {.field = "gg", .title = "规格", .width = 70},
                        {.field = "unit", .title = "单位", .width = 45},
                        {.field = "hsl", .title = "换算率", .kind = GridColumn::Number, .format = "0.####", .visible = false},
                        {.field = "cgprice", .title = "采购价", .kind = GridColumn::Number, .format = "0.####", .visible = false},
                        {.field = "xsprice", .title = "销售价", .kind = GridColumn::Number, .format = "0.####", .width = 65},
                        {.field = "colorid", .title = "颜色", .visible = false},
                        {.field = "yy", .title = "年份", .visible = false},
                        {.field = "season", .title = "季节", .visible = false}},
            .resultField = "Matno",
            .okName = "Button1",
            .okText = "确认[&A]",
            .cancelName = "Button2",
            .cancelText = "取消[&C]",
            .size = {780, 500},
            .pageSize = 100,
            .startsEmpty = true,
            .typeAheadFilter = "Edt_Matno",
            .rootText = "【商品类别】",
            .categoryTable = "baseMats_lb",
            .categoryCodeCol = "codeno",
            .categoryNameCol = "codename",
            .treeDepth = 3,
            .treeExpanded = false,
            .rootNarrows = false,
            .categoryScope = gc::categoryScope};
}

TfrmBMatsQ::TfrmBMatsQ(QWidget* parent) : TCategoryListChooser(descriptor(), parent), Edt_Matno(filter("Edt_Matno"))
{
    setObjectName("frmBMatsQ");
    for (QLineEdit** e : {&Edit2, &Edit3, &Edit4}) {
        *e = new QLineEdit(this);
        (*e)->hide();
    }
    Edit2->setObjectName("Edit2");
    Edit3->setObjectName("Edit3");
    Edit4->setObjectName("Edit4");
    m_grid->setFooterVisible(true);
    if (!core::session().Switches.GgVisible) m_grid->setColumnVisible(m_grid->columnOf("gg"), false);
}

db::Stmt TfrmBMatsQ::listStatement() const
{
    gc::ListQuery q{.text = Edt_Matno->text(), .mode = gc::modeOf(ChooseMode), .storeNo = KcStoreNo, .extra = ExtraWhere};
    // Only the goods filed directly under the clicked category.
    if (m_category && !m_category->isEmpty()) q.categories = QStringList{*m_category};
    return gc::goodsList(q);
}

void TfrmBMatsQ::confirm()
{
    if (m_grid->rowCount() > 0 && m_grid->currentRow() >= 0) {
        Edit2->setText(db::text(value("Matname")));
        Edit3->setText(db::text(value("gg")));
        Edit4->setText(db::text(value("unit")));
    }
    TCategoryListChooser::confirm();
}

QR_REGISTER_WINDOW(TfrmBMatsQ, Modal);

namespace {
// The goods picker, provided when the program starts.
const bool provided = pickers::provide<core::GoodsPick, TfrmBMatsQ>([](const core::GoodsPick& r, TfrmBMatsQ& c) {
    c.ChooseMode = r.mode;
    c.KcStoreNo = r.storeNo;
    c.Edt_Matno->setText(r.find.trimmed());
});
}
