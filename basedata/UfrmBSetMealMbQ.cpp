#include "basedata/UfrmBSetMealMbQ.h"
#include "families/chooser/Pick.h"
#include "basedata/SetMeals.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

ListChooserDesc TfrmBSetMealMbQ::descriptor()
{
    return {.caption = "套餐组模板选择",
            .filters = {{.label = "编 码：", .objectName = "Edtcode"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "mbno", .title = "编码", .width = 120}, {.field = "mbname", .title = "名称", .width = 260}},
            .resultField = "mbno"};
}

TfrmBSetMealMbQ::TfrmBSetMealMbQ(QWidget* parent)
    : TListChooser(descriptor(), parent), Edtcode(filter("Edtcode")), Edtname(filter("Edtname")), Edit2(new QLineEdit(this))
{
    Edit2->setObjectName("Edit2");
    Edit2->hide();
}

db::Stmt TfrmBSetMealMbQ::firstStatement() const { return basedata::setmeals::chooserStatement(); }

db::Stmt TfrmBSetMealMbQ::listStatement() const
{
    return basedata::setmeals::chooserStatement(Edtcode->text(), Edtname->text());
}

void TfrmBSetMealMbQ::confirm()
{
    if (m_grid->rowCount() > 0 && m_grid->currentRow() >= 0) Edit2->setText(db::text(value("mbname")));
    TListChooser::confirm();
}

QR_REGISTER_WINDOW(TfrmBSetMealMbQ, Modal);

namespace {
// The set-meal template picker, provided when the program starts.
const bool provided = pickers::provide<core::SetMealTemplatePick, TfrmBSetMealMbQ>();
}
