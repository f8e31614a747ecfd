/*
 * Describes the requisition query as data, its tables, columns, criteria and the window to open,
 * and leaves the work to TQueryForm.
 */
#include "warehouse/UfrmMat_LLQuery.h"
#include "warehouse/PersonDocQuery.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"

QR_REGISTER_WINDOW(TfrmMat_LLQuery, Mdi);

QueryDesc TfrmMat_LLQuery::descriptor()
{
    // The session's modes are read when the window is built, so a change to them shows only in a
    // window opened later.
    const core::Session& s = core::session();
    // rightsId names the requisition, not this query's own objectName.
    return {
        .caption = QStringLiteral("商品领料单查询"),
        .objectName = "frmMat_LLQuery",
        .columns = warehouse::personDocColumns(QStringLiteral("领料人")),
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = warehouse::personDocCriteria(QStringLiteral("领 料 人：")),
        .rightsId = "frmMat_LL",
        .headTable = "Mat_LLmt",
        .lineTable = "Mat_LLdt",
        .select = warehouse::kPersonDocSelect,
        // The specification stays shown whatever GgVisible says.
        .lineColumns = goodsLineColumns(s.UserMode.UseCgUnit, s.UserMode.CgDiscount, true),
        .documentClass = "TfrmMat_LL",
    };
}

TfrmMat_LLQuery::TfrmMat_LLQuery(QWidget* parent) : TQueryForm(descriptor(), parent) {}
