#include "basedata/UfrmStoreType.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmStoreType::descriptor()
{
    return {.caption = "仓库类型",
            .table = "basestoreLb",
            .fields = {{.label = "类型编号：", .column = "Lb"},
                       {.label = "类型名称：", .column = "Lbname"},
                       {.label = "备    注：", .column = "Remark"}},
            .orderBy = "Lb",
            .parentColumn = "ParentId",
            .what = "仓库类型",
            .inUse = inuse::Kind::StoreType,
            .inUseMessage = "该仓库类型正在使用中不能为删除"};
}

TfrmStoreType::TfrmStoreType(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmStoreType, Mdi);
