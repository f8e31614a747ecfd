#include "basedata/UfrmBaseFy.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"

codetable::CodeTableDesc TfrmBaseFy::descriptor()
{
    return {.caption = "费用维护",
            .table = "basefy",
            .fields = {{.label = "费用编号：", .column = "FyNo"}, {.label = "费用名称：", .column = "FyName"}},
            .parentColumn = "Parentid",
            .inUse = inuse::Kind::FeeItem,
            .inUseMessage = "该费用正在使用中不能为删除",
            .ownErrorText = true};
}

TfrmBaseFy::TfrmBaseFy(QWidget* parent) : TCodeTableForm(descriptor(), parent)
{
    DBGridEh1->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QR_REGISTER_WINDOW(TfrmBaseFy, Mdi);
