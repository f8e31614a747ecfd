/*
 * Describes the remark table, a code and a name column, to the generic code-table form.
 */
#include "basedata/UfrmBaseRemark.h"
#include "core/WindowRegistry.h"

codetable::CodeTableDesc TfrmBaseRemark::descriptor()
{
    // The message repeats the limit of maxCodeLength, so change both together.
    return {.caption = "备注说明",
            .table = "baseRemark",
            .fields = {{.label = "备注编号：", .column = "CodeNo"}, {.label = "备注名称：", .column = "CodeName"}},
            .what = "备注",
            .maxCodeLength = 15,
            .codeTooLong = "该备注编码长度不能超过15,请输入编码",
            .codeKeyFilter = true};
}

TfrmBaseRemark::TfrmBaseRemark(QWidget* parent) : TCodeTableForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmBaseRemark, Mdi);
