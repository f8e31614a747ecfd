#include "basedata/ufrmBsupplierQ.h"
#include "families/chooser/Pick.h"
#include "basedata/Supplier.h"
#include "core/WindowRegistry.h"
#include <QKeyEvent>
#include <QLineEdit>

ListChooserDesc TfrmBsupplierQ::descriptor()
{
    return {.caption = "供应商选择",
            .filters = {{.label = "供应商编号：", .objectName = "Edt_code"}, {.label = "名  称：", .objectName = "Edtname"}},
            .columns = {{.field = "supplierno", .title = "供应商编码", .width = 100},
                        {.field = "suppliername", .title = "供应商名称", .width = 220}},
            .resultField = "supplierno",
            .size = {600, 440},
            .rootText = "【供应商类别】",
            .categoryTable = "baseSupplierLb",
            .treeDepth = 3};
}

TfrmBsupplierQ::TfrmBsupplierQ(QWidget* parent) : TCategoryListChooser(descriptor(), parent) {}

db::Stmt TfrmBsupplierQ::listStatement() const
{
    return basedata::supplier::chooserStatement(Edt_code->text(), Edtname->text(), m_category);
}

void TfrmBsupplierQ::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    TListChooser::keyPressEvent(e);
}

QR_REGISTER_WINDOW(TfrmBsupplierQ, Modal);

namespace {
// The supplier picker, provided when the program starts.
const bool provided = pickers::provide<core::SupplierPick, TfrmBsupplierQ>();
}
