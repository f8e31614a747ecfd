/*
 * Translates between the purchasing value and the generic form value, and builds the descriptor
 * that turns one window class into four different windows. formOf and docOf are mirror images: a
 * load passes through formOf, a check through docOf, and a save through docOf, saveDoc and formOf
 * again. descriptorOf reads the session's switches, picks fields, columns and print layout by
 * kind, and binds the life-cycle functions to that kind in lambdas. The lambdas hold copies of the
 * kind and switches, so they stay valid after descriptorOf returns.
 */
#include "purchasing/PurchaseForm.h"
#include "core/Session.h"
#include "purchasing/PurchaseLookups.h"

namespace purchasing {

using namespace goodsdoc;

namespace {
// Kinds whose audit changes stock. They also look up prices and get the stock strip and the F5
// preview.
bool moves(Kind k) { return k == Kind::Receipt || k == Kind::Return; }
// Kinds with a delivery date. With moves this splits the four kinds in two halves, so a new kind
// has to be placed in both tests.
bool hasDueDate(Kind k) { return k == Kind::Request || k == Kind::Order; }
}

// Packs the value for the window. The keys in codes must match those docOf reads: a field added on
// one side alone is lost at the next save. hjje is not carried, so a value that comes back through
// docOf has it at its default. An invalid due date travels as an empty string, which docOf parses
// back to an invalid date.
FormDoc formOf(const PurchaseDoc& d)
{
    FormDoc f;
    f.head = DocHead{.lsh = d.lsh, .orderdate = d.orderdate, .man = d.man, .manName = d.manName, .mandate = d.mandate,
                     .checkman = d.checkman, .checkmanName = d.checkmanName, .checkdate = d.checkdate,
                     .remarks = d.remarks, .yslsh = d.yslsh, .zdiscount = d.zdiscount, .isprint = d.isprint,
                     .flag = d.flag,
                     .codes = {{"sup_no", d.supNo},
                               {"sup_name", d.supName},
                               {"storeno", d.storeno},
                               {"storename", d.storename},
                               {"Dept_no", d.deptNo},
                               {"Dept_name", d.deptName},
                               {"sqno", d.sqNo},
                               {"sqname", d.sqName},
                               {"dueDate", d.dueDate.isValid() ? d.dueDate.toString("yyyy-MM-dd") : QString()},
                               {"fkMoney", d.fkMoney.toString()},
                               {"sgh", d.sgh},
                               {"hh", d.hh}}};
    f.lines = d.lines;
    f.removedOrds = d.removedOrds;
    return f;
}

// Rebuilds the purchasing value from the window's. Fields the window does not show come back out
// of codes, so saving an edited document keeps its sgh, for example. A code column that is absent
// simply gives an empty field.
PurchaseDoc docOf(Kind k, const FormDoc& f)
{
    const DocHead& h = f.head;
    PurchaseDoc d{.lsh = h.lsh, .orderdate = h.orderdate,
                  .dueDate = QDate::fromString(h.code("dueDate"), "yyyy-MM-dd"), .supNo = h.code("sup_no"),
                  .supName = h.codes.value("sup_name"), .storeno = h.code("storeno"),
                  .storename = h.codes.value("storename"), .deptNo = h.code("Dept_no"),
                  .deptName = h.codes.value("Dept_name"), .sqNo = h.code("sqno"), .sqName = h.codes.value("sqname"),
                  .man = h.man, .manName = h.manName, .mandate = h.mandate, .remarks = h.remarks, .yslsh = h.yslsh,
                  .zdiscount = h.zdiscount, .fkMoney = Fixed::fromString(h.code("fkMoney")), .sgh = h.code("sgh"),
                  .hh = h.code("hh"), .isprint = h.isprint, .flag = h.flag, .checkman = h.checkman,
                  .checkmanName = h.checkmanName, .checkdate = h.checkdate, .lines = f.lines,
                  .removedOrds = f.removedOrds};
    return d;
}

// Assembles the descriptor in steps: header fields, grid columns, print layout, operations, then
// the settings that differ by kind. The two purchase switches are copied at the start, so a later
// change in the session reaches only descriptors built afterwards.
GoodsDocDesc descriptorOf(Kind k)
{
    const core::Session& s = core::session();
    const bool cgUnit = s.UserMode.UseCgUnit, cgDiscount = s.UserMode.CgDiscount;
    const KindInfo& info = kindInfo(k);

    auto code = [](const char* column, const char* nameColumn, const char* label, const char* edit,
                   const char* nameEdit, std::function<QString(const QString&)> nameOf, CodeChooser choose) {
        return CodeField{.column = column, .nameColumn = nameColumn, .label = label, .objectName = edit,
                         .nameObjectName = nameEdit, .nameOf = std::move(nameOf), .choose = std::move(choose)};
    };
    const CodeField supplierField = code("sup_no", "sup_name", "供应商：", "Edt_Supno", "Edt_Supname",
                                         [](const QString& c) { return supplier(c).name; },
                                         chooserOf(core::SupplierPick{}));
    const CodeField storeField =
        code("storeno", "storename", "仓  库：", "Edt_storeno", "Edt_storename", storeName, activeStoreChooser());
    // Supplier and warehouse are the common case; the request replaces the whole list below, so it
    // has no sup_no or storeno field at all.
    QList<CodeField> fields{supplierField, storeField};
    if (k == Kind::Request) {
        // The department is always the requester's: never typed, never chosen.
        CodeField dept = code("Dept_no", "Dept_name", "部  门：", "Edt_Deptno", "Edt_Deptname", deptName, {});
        // Its chooser is empty as well. The text is set by PurchaseDocForm when the requester's
        // code changes, so the two places belong together.
        dept.neverTyped = true;
        dept.neverTypedWhy = QStringLiteral("部门随申请人带出,不能输入！");
        fields = {code("sqno", "sqname", "申请人：", "Edt_SqNo", "Edt_SQName",
                       [](const QString& c) { return requester(c).name; },
                       chooserOf(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode})),
                  dept};
    }

    // The request and the order show 规格 whatever GgVisible says, and no 换算数.
    QList<GridColumn> columns = goodsColumns({.purchaseUnit = cgUnit, .discounts = cgDiscount,
                                              .spec = hasDueDate(k) || s.Switches.GgVisible,
                                              .discountAmount = cgDiscount && k != Kind::Request});
    // goodsColumns returns one common set, and the differences between kinds are applied
    // afterwards by field name. A name that is not in the set, such as zkMoney on a request, is
    // passed over without effect.
    for (GridColumn& c : columns) {
        // A return's discount takes four places; a request shows no price.
        if (k == Kind::Return && c.field == QLatin1String("discount")) c.decimals = 4, c.format = "0.####";
        if (k == Kind::Request
            && (c.field == QLatin1String("price") || c.field == QLatin1String("discount")
                || c.field == QLatin1String("almoney") || c.field == QLatin1String("zkMoney")))
            c.visible = false, c.readOnly = true;
        if (hasDueDate(k) && c.field == QLatin1String("hsnum")) c.visible = false;
    }

    // These three lists are indexed by int(k), so their order must follow Kind: Receipt 0, Return
    // 1, Request 2, Order 3. A kind inserted in the middle would shift the later entries. An
    // order, for example, takes entry 3 and prints on 商品订单.
    static const QStringList dateLabels{"入库日期：", "退货日期：", "申请日期：", "订货日期："};
    static const QStringList queries{"TfrmMat_RkQuery", "TfrmMat_THQuery", "TfrmMat_SQQuery", "TfrmMat_CgQuery"};
    static const QStringList sheets{"商品入库2", "商品入库2", "商品申请", "商品订单"};
    // cell places fixed text; value names a header column to print, with an optional label for the
    // same cell.
    auto cell = [](int row, int col, const QString& text) { return PrintCell{.row = row, .col = col, .text = text}; };
    auto value = [](int row, int col, const QString& column, const QString& label = {}) {
        return PrintCell{.row = row, .col = col, .text = label, .column = column};
    };
    PrintLayout print{.workbook = "Quon_print.xlsx", .sheet = sheets[int(k)]};
    switch (k) {
    case Kind::Receipt:
    case Kind::Return:
        print.cells = {cell(3, 2, "供应商:"), value(3, 3, "sup_name"), cell(3, 4, "单据号:"),  value(3, 6, "lsh"),
                       cell(3, 8, "操作员:"), value(3, 9, "manName"),  cell(4, 2, "仓  库:"), value(4, 3, "storename"),
                       cell(4, 4, "日  期:"), value(4, 6, "orderdate"), cell(4, 8, "摘  要:"), value(4, 9, "remarks")};
        // Set when both the purchase unit and the discount columns are switched on.
        print.widePage = cgUnit && cgDiscount;
        break;
    case Kind::Request:
        print.cells = {cell(3, 2, "部  门:"),  value(3, 3, "Dept_name"), cell(3, 4, "单据号:"),
                       value(3, 5, "lsh"),      value(3, 6, "hh", "客    户:"), cell(4, 2, "申请人:"),
                       value(4, 3, "sqname"),   cell(4, 4, "日  期:"),  value(4, 5, "orderdate"),
                       value(4, 6, "dueDate", "交货日期:")};
        // No price or amount column is listed, in keeping with the grid, where a request hides
        // them.
        print.columns = {{"Matno", "商品编号"}, {"Matname", "品名"}, {"GG", "规格"}, {"zUnit", "单位"},
                         {"num", "数量"}, {"remark", "备注"}};
        print.fixedLines = print.templateTitle = true;
        break;
    case Kind::Order:
        print.cells = {cell(3, 2, "供应商："), value(3, 3, "sup_name"),  cell(3, 4, "单据号："), value(3, 5, "lsh"),
                       cell(3, 7, "操作员："), value(3, 8, "manName"),   cell(4, 2, "仓  库："), value(4, 3, "storename"),
                       cell(4, 4, "日  期："), value(4, 5, "orderdate"), cell(4, 7, "交货日期:"), value(4, 8, "dueDate")};
        print.columns = {{"Matno", "商品编号"}, {"Matname", "品名"}, {"GG", "规格"}, {"zUnit", "单位"},
                         {"price", "单价"}, {"num", "数量"}, {"almoney", "金额"}, {"remark", "备注"}};
        print.fixedLines = true;
        break;
    }

    GoodsDocDesc desc{
        .caption = info.caption,
        .formName = info.frmId,
        .headTable = info.headTable,
        .lineTable = info.lineTable,
        .dateLabel = dateLabels[int(k)],
        .codeFields = fields,
        .columns = columns,
        .discounts = cgDiscount,
        .queryWindow = queries[int(k)],
        .print = print,
        .ops = {.load = [k](const QString& lsh) -> std::optional<FormDoc> {
                    const std::optional<PurchaseDoc> d = loadDoc(k, lsh);
                    if (!d) return std::nullopt;
                    return formOf(*d);
                },
                .check = [k](const FormDoc& f) { return checkDoc(k, docOf(k, f)); },
                .save = [k](FormDoc& f) {
                    // saveDoc works on a copy that it may change. The window's value is replaced
                    // only on success, so a refused save leaves what the user typed in place and a
                    // good one brings back what saveDoc filled in.
                    PurchaseDoc d = docOf(k, f);
                    const Result r = saveDoc(k, d);
                    if (r.ok()) f = formOf(d);
                    return r;
                },
                .audit = [k](const QString& lsh) { return auditDoc(k, lsh); },
                .unAudit = [k](const QString& lsh) { return unAuditDoc(k, lsh); },
                .remove = [k](const QString& lsh) { return deleteDoc(k, lsh); },
                .enterCode = [k, cgUnit, cgDiscount](const FormDoc& f, const QString& c) {
                    // An empty 总折扣 gives full price.
                    const Fixed z = f.head.zdiscount;
                    // A zero discount becomes nullopt, which purchaseLine turns into 100 per cent;
                    // passed on as 0 it would set the line's discount to 0.
                    return purchaseLine(c, {.kind = k, .supNo = f.head.code("sup_no"), .storeno = f.head.code("storeno"),
                                            .useCgUnit = cgUnit, .cgDiscount = cgDiscount,
                                            .headerDiscount = z.isZero() ? std::nullopt : std::optional<Fixed>(z)});
                },
                .changeUnit = [k](const FormDoc& f, GoodsLine& l, const QString& unit) {
                    // changePurchaseUnit always sets a looked-up price when it succeeds, so the
                    // price on the line is remembered first. An order line at 12 keeps 12 after a
                    // change of unit while its quantity is converted.
                    const Fixed typed = l.price;
                    // False means the goods have no such unit in use; the line is then still
                    // untouched.
                    if (!changePurchaseUnit(l, unit, f.head.code("sup_no"))) return false;
                    if (!moves(k)) l.setPrice(typed);     // requests and orders look up no price
                    return true;
                }},
    };
    // The request and the order hold SdfsFlag "1": the same goods on several lines, 汇总 and 明细 shown.
    desc.followsSdfsFlag = moves(k);
    desc.duplicateWord = k == Kind::Receipt ? QStringLiteral("商品编码-采购单位") : QStringLiteral("材料编码");
    desc.blankStatusPanel = true;
    desc.keysLegend = k == Kind::Receipt  ? QStringLiteral(" F1 修改数量   F5 库存测试")
                      : k == Kind::Return ? QStringLiteral(" F1 修改数量   F5  库存测试")
                                          : QString();
    desc.endsWithoutDocument = hasDueDate(k);
    // The seven days match the dueDate that newDoc proposes, so change the two together.
    if (hasDueDate(k))
        desc.secondDate = DateField{.column = "dueDate", .label = "交货日期：",
                                    .objectName = k == Kind::Order ? "DTPGHDate" : "DTPJHDate", .daysAfterDate = 7};
    // Goods for a return are tied to the chosen warehouse, the same condition that purchaseLine
    // and firstRefusedLine test against mat_kc.
    if (k == Kind::Return) {
        desc.goodsStore = "storeno";
        desc.goodsStoreMissing = "仓库不存在,则无法精确的找出所需商品,请输入仓库！";
        desc.goodsStocked = true;
    }
    if (moves(k)) {
        desc.strip = {{.label = "库存", .storeColumn = "storeno", .storeNameColumn = "storename", .color = Qt::red}};
        // The sign follows what the audit will do to stock. With 10 in the warehouse and 3 on the
        // document, a receipt leads to 13 and a return to 7.
        desc.previews = {{.key = Qt::Key_F5, .storeColumn = "storeno", .storeNameColumn = "storename",
                          .signBeforeAudit = k == Kind::Receipt ? 1 : -1}};
    }
    return desc;
}

}
