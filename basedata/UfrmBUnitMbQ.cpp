#include "basedata/UfrmBUnitMbQ.h"
#include "basedata/UnitTemplates.h"
#include "core/WindowRegistry.h"
#include <QLineEdit>

ListChooserDesc TfrmBUnitMbQ::descriptor()
{
    return {.caption = "单位组模板选择",
            .filters = {{.label = "编 码：", .objectName = "Edtcode"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "mbno", .title = "编码", .width = 120}, {.field = "mbname", .title = "名称", .width = 260}},
            .resultField = "mbno"};
}

TfrmBUnitMbQ::TfrmBUnitMbQ(QWidget* parent)
    : TListChooser(descriptor(), parent), Edtcode(filter("Edtcode")), Edtname(filter("Edtname"))
{
}

db::Stmt TfrmBUnitMbQ::firstStatement() const { return basedata::unittemplates::chooserStatement(); }

db::Stmt TfrmBUnitMbQ::listStatement() const
{
    return basedata::unittemplates::chooserStatement(Edtcode->text(), Edtname->text());
}

QR_REGISTER_WINDOW(TfrmBUnitMbQ, Modal);
