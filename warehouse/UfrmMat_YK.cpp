/*
 * Sets up the stock transfer window: a descriptor tells the shared goods-document form which
 * fields, columns, previews and print cells to use, and its ops route each command to the
 * warehouse transfer functions. The form works on a FormDoc while those functions work on a
 * Transfer, so load, check and save convert between the two. Audit, un-audit and delete need just
 * the document number.
 */
#include "warehouse/UfrmMat_YK.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "warehouse/Transfer.h"

using namespace goodsdoc;

namespace {

// The engine's life cycle on the window's value.
Result saveForm(FormDoc& d)
{
    // Works on a separate Transfer, so a failed save leaves the form's document as the user typed
    // it. On success the document is rebuilt from t, which brings whatever saveTransfer changed in
    // it back to the window.
    warehouse::Transfer t = warehouse::transferOf(d);
    const Result r = warehouse::saveTransfer(t);
    if (r.ok()) d = warehouse::formOf(t);
    return r;
}

std::optional<FormDoc> loadForm(const QString& lsh)
{
    // An empty result is passed on as nullopt, so the form can tell a document that did not load
    // from one without lines.
    const std::optional<warehouse::Transfer> t = warehouse::loadTransfer(lsh);
    if (!t) return std::nullopt;
    return warehouse::formOf(*t);
}

} // namespace

// The out warehouse is storeno and the in warehouse storeRno, and the same two names recur in the
// code fields, the strip, the previews and the ops. Swapping them in one place would show or price
// the wrong side.
GoodsDocDesc TfrmMat_YK::descriptor()
{
    const core::Session& s = core::session();
    // The preview signs follow the goods: before the audit, a transfer of 10 counts as -10 for
    // storeno under F5 and +10 for storeRno under F3. YkDiscount feeds both the columns and the
    // discounts setting, so the two change together. In the print cells a fixed label is followed
    // by its value further right, as 单据号 in column 4 with lsh in column 6.
    return GoodsDocDesc{
        .caption = warehouse::kTransferCaption,
        .formName = warehouse::kTransferForm,
        .headTable = "Mat_YKmt",
        .lineTable = "Mat_YKdt",
        .dateLabel = "移库日期：",
        .dateMissing = "调拨日期不能为空,请输入数据",
        .codeFields = {{.column = "storeRno", .nameColumn = "storeRname", .label = "仓库入：",
                        .objectName = "Edt_storeRno", .nameObjectName = "Edt_storeRname",
                        .nameOf = warehouse::storeName, .choose = goodsdoc::activeStoreChooser(),
                        .differsFrom = "storeno", .sameMessage = "入库不能与出库一样"},
                       {.column = "storeno", .nameColumn = "storename", .label = "仓库出：",
                        .objectName = "Edt_storeno", .nameObjectName = "Edt_storename",
                        .nameOf = warehouse::storeName, .choose = goodsdoc::activeStoreChooser()}},
        .goodsStore = "storeno",
        .goodsStoreMissing = "仓库不存在,则无法精确的找出所需商品,请输入仓库！",
        .goodsStocked = true,
        .columns = goodsColumns({.purchaseUnit = s.UserMode.UseCgUnit, .discounts = s.Switches.YkDiscount,
                                 .spec = s.Switches.GgVisible, .guardMinus = true}),
        .discounts = s.Switches.YkDiscount,
        .strip = {{.label = "提货", .storeColumn = "storeno", .storeNameColumn = "storename", .color = Qt::red},
                  {.label = "入库", .storeColumn = "storeRno", .storeNameColumn = "storeRname", .color = Qt::blue}},
        .previews = {{.key = Qt::Key_F5, .storeColumn = "storeno", .storeNameColumn = "storename", .signBeforeAudit = -1},
                     {.key = Qt::Key_F3, .storeColumn = "storeRno", .storeNameColumn = "storeRname", .signBeforeAudit = 1}},
        .queryWindow = "TfrmMat_YKQuery",
        .print = {.workbook = "Quon_print.xlsx",
                  .sheet = "商品入库2",
                  .cells = {{.row = 3, .col = 2, .text = "仓库入:"}, {.row = 3, .col = 3, .column = "storeRname"},
                            {.row = 3, .col = 4, .text = "单据号:"}, {.row = 3, .col = 6, .column = "lsh"},
                            {.row = 3, .col = 8, .text = "操作员:"}, {.row = 3, .col = 9, .column = "manName"},
                            {.row = 4, .col = 2, .text = "仓库出:"}, {.row = 4, .col = 3, .column = "storename"},
                            {.row = 4, .col = 4, .text = "日  期:"}, {.row = 4, .col = 6, .column = "orderdate"},
                            {.row = 4, .col = 8, .text = "摘  要:"}, {.row = 4, .col = 9, .column = "remarks"}}},
        .ops = {.load = loadForm,
                .check = [](const FormDoc& d) { return warehouse::checkTransfer(warehouse::transferOf(d)); },
                .save = saveForm,
                .audit = [](const QString& lsh) { return warehouse::auditTransfer(lsh); },
                .unAudit = [](const QString& lsh) { return warehouse::unAuditTransfer(lsh); },
                .remove = [](const QString& lsh) { return warehouse::deleteTransfer(lsh); },
                .enterCode = [](const FormDoc& d, const QString& code) {
                    // The line is looked up for the out warehouse, the one the goods are taken
                    // from, so that code has to be in the head first; goodsStoreMissing is the
                    // message for it.
                    return warehouse::transferLine(code, d.head.code("storeno"));
                },
                .changeUnit = [](const FormDoc& d, GoodsLine& l, const QString& unit) {
                    // Changes the line in place through its reference; the document is const and
                    // serves to supply the out warehouse.
                    return warehouse::changeTransferUnit(l, unit, d.head.code("storeno"));
                }},
        .clickRule = GoodsDocDesc::ClickRule::ToCode,
    };
}

TfrmMat_YK::TfrmMat_YK(QWidget* parent) : GoodsDocForm(descriptor(), parent) {}

QR_REGISTER_WINDOW(TfrmMat_YK, Mdi);
