#include "basedata/UFrmBaseFyQ.h"
#include "basedata/Choosers.h"
#include "families/chooser/Pick.h"
#include "platform/ui/ResultGrid.h"
#include <QHeaderView>
#include <QLineEdit>

ListChooserDesc TFrmBaseFyQ::descriptor()
{
    return {.caption = "费用查询",
            .filters = {{.label = "编码：", .objectName = "edtItem"}},
            .columns = {{.field = "FyNo", .title = "编码", .width = 120}, {.field = "Fyname", .title = "名称", .width = 220}},
            .resultField = "FyNo",
            .okName = "Button1",
            .okText = "确认[&A]",
            .cancelName = "Button2",
            .cancelText = "取消[&C]"};
}

TFrmBaseFyQ::TFrmBaseFyQ(QWidget* parent) : TListChooser(descriptor(), parent), edtItem(filter("edtItem"))
{
    m_grid->horizontalHeader()->setSectionsClickable(false);
    connect(m_grid, &ResultGrid::currentRowChanged, this, &TFrmBaseFyQ::listChanged);
}

void TFrmBaseFyQ::listChanged()
{
    Edit1->setText(m_grid->currentRow() >= 0 ? db::text(value(resultField())) : QString());
}

db::Stmt TFrmBaseFyQ::firstStatement() const { return basedata::choosers::feeItems(); }

db::Stmt TFrmBaseFyQ::listStatement() const { return basedata::choosers::feeItems(edtItem->text()); }

void TFrmBaseFyQ::confirm()
{
    if (!Edit1->text().isEmpty()) Picked = 1;
    accept();
}

namespace {
// The fee item picker, provided when the program starts.
const bool provided = pickers::provide<core::FeePick, TFrmBaseFyQ>();
}
