/*
 * Sets up the material return search for the shared query form, taking its columns, criteria and
 * select list from the person-document helpers and adding two disabled buttons.
 */
#include "warehouse/UfrmMat_TLQuery.h"
#include "warehouse/PersonDocQuery.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QToolButton>

QR_REGISTER_WINDOW(TfrmMat_TLQuery, Mdi);

QueryDesc TfrmMat_TLQuery::descriptor()
{
    const core::Session& s = core::session();
    // The columns and kPersonDocSelect depend on each other by field name, so change them as a
    // pair. The caption for the person is passed in twice, once as a grid title and once as a
    // criterion label.
    return {
        .caption = QStringLiteral("商品退料单查询"),
        .objectName = "frmMat_TLQuery",
        .columns = warehouse::personDocColumns(QStringLiteral("退料人")),
        .exportTextColumns = 3,
        .criteriaWidth = 300,
        .gridName = "DBGridEh1",
        .criteria = warehouse::personDocCriteria(QStringLiteral("退 料 人：")),
        .rightsId = "frmMat_TL",
        .headTable = "Mat_TLmt",
        .lineTable = "Mat_TLdt",
        .select = warehouse::kPersonDocSelect,
        // The specification stays shown whatever GgVisible says.
        .lineColumns = goodsLineColumns(s.UserMode.UseCgUnit, s.UserMode.CgDiscount, true),
        .documentClass = "TfrmMat_TL",
    };
}

TfrmMat_TLQuery::TfrmMat_TLQuery(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    // "保存" and "载入" have no stored criteria to work with.
    addCriteriaButton(QStringLiteral("保存"), "BtnSave", 1)->setEnabled(false);
    addCriteriaButton(QStringLiteral("载入"), "BtnLoad", 2)->setEnabled(false);
}
