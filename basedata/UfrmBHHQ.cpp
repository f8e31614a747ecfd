#include "basedata/UfrmBHHQ.h"
#include "families/chooser/RowColours.h"
#include "platform/ui/ResultGrid.h"
#include "basedata/Choosers.h"
#include "families/chooser/Pick.h"
#include <QLineEdit>

ListChooserDesc TfrmBHHQ::descriptor()
{
    return {.caption = "货号选择",
            .filters = {{.label = "编 码：", .objectName = "Edtcode"}},
            .columns = {{.field = "item", .title = "货号", .width = 200}},
            .resultField = "item"};
}

TfrmBHHQ::TfrmBHHQ(QWidget* parent) : TListChooser(descriptor(), parent), Edtcode(filter("Edtcode"))
{
    chooser::rowColours(grid());
    Edtname = new QLineEdit(this);
    Edtname->setObjectName("Edtname");
    Edtname->hide();
}

db::Stmt TfrmBHHQ::listStatement() const { return basedata::choosers::itemNumbers(Edtcode->text(), InUseOnly); }

const bool provided = pickers::provide<core::ItemNumberPick, TfrmBHHQ>(
    [](const core::ItemNumberPick& r, TfrmBHHQ& c) { c.InUseOnly = r.inUseOnly; });
