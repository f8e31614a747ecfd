#include "basedata/ufrmBstoreQ.h"
#include "families/chooser/Pick.h"
#include "basedata/Store.h"
#include "core/WindowRegistry.h"
#include <QLineEdit>

ListChooserDesc TfrmBstoreQ::descriptor()
{
    return {.caption = "仓库选择",
            .filters = {{.label = "仓库编号：", .objectName = "Edt_code"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "storeno", .title = "仓库编码", .width = 90},
                        {.field = "storename", .title = "仓库名称", .width = 170}},
            .resultField = "storeno",
            .size = {560, 420},
            .rootText = "【仓库类别】",
            .categoryTable = "basestoreLb",
            .treeDepth = 1};
}

TfrmBstoreQ::TfrmBstoreQ(QWidget* parent) : TCategoryListChooser(descriptor(), parent) {}

db::Stmt TfrmBstoreQ::listStatement() const
{
    return basedata::store::chooserStatement(Edt_code->text(), Edtname->text(), ChooseMode, InputMode, m_category);
}

QR_REGISTER_WINDOW(TfrmBstoreQ, Modal);

namespace {
// The warehouse picker, provided when the program starts.
const bool provided = pickers::provide<core::StorePick, TfrmBstoreQ>([](const core::StorePick& r, TfrmBstoreQ& c) {
    if (r.activeOnly) c.InputMode = QStringLiteral("Input");
});
}
