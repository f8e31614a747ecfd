#include "parties/UfrmXM_info.h"
#include "parties/UfrmXM_LbQ.h"
#include "families/chooser/Pick.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"

namespace si = parties::serviceitems;
using Item = si::Item;

CardRecordDesc<Item> TfrmXM_info::descriptor()
{
    return {
        .record = {
            .caption = si::caption(),
            .what = QStringLiteral("编码"),
            .rootText = QStringLiteral("【类别】"),
            .categoryTable = "XM_Lb",
            .categoryCodeCol = "Lb",
            .categoryNameCol = "Lbname",
            .categoryParentCol = "ParentID",
            .treeDepth = 1,
            .expandWholeTree = false,
            .standardCard = false,
            .codeField = "xm_no",
            .codeTitle = QStringLiteral("编码"),
            .nameField = "xm_name",
            .nameTitle = QStringLiteral("项目名称"),
            .maintenance = {{.objectName = "N_XmLb", .text = QStringLiteral("项目类别"), .windowClass = "TfrmXM_Lb"}},
            // The item taken into use since the question is refused in the item's own words.
            .ownErrorText = true,
            .categoryName = si::categoryName,
            .listStatement = si::listStatement,
            .proposeCode = si::proposeCode,
            .checkDelete = si::checkDelete,
            .remove = si::remove,
        },
        .ord = &Item::ord,
        // Amounts: digits and one point with at most two decimals.
        .fields = {
            {.objectName = "Edt_xmno", .label = QStringLiteral("编   码："), .text = &Item::xm_no, .keys = 0,
             .maxLength = 15, .refusal = si::Code},
            {.objectName = "Edt_xmname", .label = QStringLiteral(" 名   称："), .text = &Item::xm_name, .refusal = si::Name},
            {.objectName = "Edt_lb", .label = QStringLiteral("类   别："), .text = &Item::lb, .category = true,
             .maxLength = 10, .refusal = si::Category},
            {.objectName = "Edt_dj", .label = QStringLiteral("标准 额："), .text = &Item::dj, .keys = 4,
             .refusal = si::Amounts},
            {.objectName = "Edt_remark", .label = QStringLiteral("备   注:"), .text = &Item::remark},
            {.objectName = "ckb_static", .label = QStringLiteral("停   用："), .mark = &Item::stopped},
            // Kept with the item, never shown.
            {.objectName = "Edt_jf", .text = &Item::jf, .keys = 4, .hidden = true},
            {.objectName = "Edt_tfnum", .text = &Item::tfnum, .keys = 4, .hidden = true},
            {.objectName = "ckb_flag", .mark = &Item::fixedAsset, .boxText = QStringLiteral("固定资产"), .hidden = true},
        },
        .picker = pickers::treePicker<TfrmXM_LbQ>(),
        .savedMessage = true,
        .load = si::loadByOrd,
        .check = si::checkSave,
        .save = si::save,
    };
}

TfrmXM_info::TfrmXM_info(QWidget* parent) : TCardRecordOf(descriptor(), parent)
{
    DBGridEh1->setColumns({
        {.field = "xm_no", .title = QStringLiteral("编码"), .width = 60, .footer = GridColumn::Count},
        {.field = "xm_name", .title = QStringLiteral("项目名称"), .width = 110},
        {.field = "Lb_na", .title = QStringLiteral("类别"), .width = 70},
        {.field = "dj", .title = QStringLiteral("标准金额"), .kind = GridColumn::Number, .format = "#.#", .width = 64},
        {.field = "JF", .title = QStringLiteral("积分"), .kind = GridColumn::Number, .format = "#.##", .visible = false,
         .footer = GridColumn::Sum},
        {.field = "TFnum", .title = QStringLiteral("投放数"), .kind = GridColumn::Number, .visible = false},
        {.field = "Remark", .title = QStringLiteral("备注"), .width = 80},
        {.field = "Static_na", .title = QStringLiteral("状态"), .width = 40},
        {.field = "ord", .title = "ord", .visible = false},
    });
    finish();
    Edt_ord = ordEdit();
    Edt_xmno = cardEdit("Edt_xmno");
    Edt_xmname = cardEdit("Edt_xmname");
    Edt_lb = categoryEdit();
    Edt_lbna = categoryNameEdit();
    Edt_dj = cardEdit("Edt_dj");
    Edt_remark = cardEdit("Edt_remark");
    ckb_static = cardMark("ckb_static");
    Edt_jf = cardEdit("Edt_jf");
    Edt_tfnum = cardEdit("Edt_tfnum");
    ckb_flag = cardMark("ckb_flag");
}

void TfrmXM_info::SpeedButtonAddClick()
{
    TCardRecordOf::SpeedButtonAddClick();
    // Without a category the user types both code and category.
    if (category().isEmpty()) {
        Edt_xmno->clear();
        Edt_xmno->setFocus();
    }
}

QR_REGISTER_WINDOW(TfrmXM_info, Mdi);
