/*
 * Describes the supplier-level table to the generic code-table form, using the shared level fields
 * and sorting by lev.
 */
#include "basedata/UfrmBaseSupplierLevel.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmBaseSupplierLevel::descriptor()
{
    // inUse names the kind of use to look for, and inUseMessage is the matching refusal to delete.
    return {.caption = "供应商等级",
            .table = "BaseSupplierLevel",
            .fields = codetable::levelFields(),
            .orderBy = "lev",
            .parentColumn = "Parentid",
            .what = "供应商等级",
            .codeKeyFilter = true,
            .inUse = inuse::Kind::SupplierLevel,
            .inUseMessage = "该供应商等级正在使用中不能为删除"};
}

TfrmBaseSupplierLevel::TfrmBaseSupplierLevel(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseSupplierLevel, Mdi);
