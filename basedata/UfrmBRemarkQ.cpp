#include "basedata/UfrmBRemarkQ.h"
#include "families/chooser/RowColours.h"
#include "platform/ui/ResultGrid.h"
#include "basedata/Choosers.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include <QLineEdit>

ListChooserDesc TfrmBRemarkQ::descriptor()
{
    return {.caption = "备注选择",
            .filters = {{.label = "备注编号：", .objectName = "Edtcode"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "codeno", .title = "备注编码", .width = 120},
                        {.field = "codename", .title = "备注名称", .width = 260}},
            .resultField = "codename"};
}

TfrmBRemarkQ::TfrmBRemarkQ(QWidget* parent)
    : TListChooser(descriptor(), parent), Edtcode(filter("Edtcode")), Edtname(filter("Edtname"))
{
    chooser::rowColours(grid());
}

db::Stmt TfrmBRemarkQ::firstStatement() const { return basedata::choosers::remarks(); }

db::Stmt TfrmBRemarkQ::listStatement() const
{
    return basedata::choosers::remarks(Edtcode->text(), Edtname->text());
}

QR_REGISTER_WINDOW(TfrmBRemarkQ, Modal);

namespace {
// The remark picker, provided when the program starts.
const bool provided = pickers::provide<core::RemarkPick, TfrmBRemarkQ>();
}
