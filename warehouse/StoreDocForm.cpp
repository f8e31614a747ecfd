/*
 * Translates a one-warehouse document between its own struct and the general goods-document
 * window, and builds for each kind the descriptor that sets that window up. The descriptor's
 * operations tie the two together: a load passes through formOf, a check or save through
 * storeDocOf, while audit, un-audit and delete hand the number on with the kind. No document is
 * kept here; the operations work on what the window passes in. The string keys of the head's codes
 * are the contract, so both conversions, the code fields and the window's setters must spell them
 * alike.
 */
#include "warehouse/StoreDocForm.h"
#include "families/goodsdoc/DocLookups.h"
#include "warehouse/Transfer.h"
#include "core/Session.h"
#include <QSqlRecord>

namespace warehouse {

using namespace goodsdoc;

// Fills the same twelve codes whatever the kind, including those its table does not have. A code
// dropped from this list would come back empty from storeDocOf after the next edit.
FormDoc formOf(const StoreDoc& d)
{
    FormDoc f;
    f.head = DocHead{.lsh = d.lsh, .orderdate = d.orderdate, .man = d.man, .manName = d.manName, .mandate = d.mandate,
                     .checkman = d.checkman, .checkmanName = d.checkmanName, .checkdate = d.checkdate,
                     .remarks = d.remarks, .yslsh = d.yslsh, .zdiscount = d.zdiscount, .isprint = d.isprint,
                     .flag = d.flag,
                     .codes = {{"storeno", d.storeno},
                               {"storename", d.storename},
                               {"Dept_no", d.deptNo},
                               {"Dept_name", d.deptName},
                               {"LLno", d.llNo},
                               {"LLname", d.llName},
                               {"sup_no", d.supNo},
                               {"sup_name", d.supName},
                               {"sgh", d.sgh},
                               {"hh", d.hh},
                               {"mark", d.mark},
                               {"state", d.state}}};
    f.lines = d.lines;
    // The removed lines travel beside the remaining ones, because the remaining ones alone do not
    // tell the save which stored lines were dropped.
    f.removedOrds = d.removedOrds;
    return f;
}

// The way back from formOf. The mark is forced to one of two values: exactly "1" stays "1", and an
// empty or other mark becomes "0". The state falls back to "0" only when empty, so another value
// is carried through. A head without codes thus gives mark "0" and state "0", the same defaults a
// new StoreDoc has.
StoreDoc storeDocOf(const FormDoc& f)
{
    const DocHead& h = f.head;
    return StoreDoc{.lsh = h.lsh, .orderdate = h.orderdate, .storeno = h.code("storeno"),
                    .storename = h.codes.value("storename"), .deptNo = h.code("Dept_no"),
                    .deptName = h.codes.value("Dept_name"), .llNo = h.code("LLno"), .llName = h.codes.value("LLname"),
                    .supNo = h.code("sup_no"), .supName = h.codes.value("sup_name"), .yslsh = h.yslsh,
                    .sgh = h.code("sgh"), .hh = h.code("hh"),
                    .mark = h.code("mark") == QLatin1String("1") ? QStringLiteral("1") : QStringLiteral("0"),
                    .state = h.code("state").isEmpty() ? QStringLiteral("0") : h.code("state"), .man = h.man,
                    .manName = h.manName, .mandate = h.mandate, .remarks = h.remarks, .zdiscount = h.zdiscount,
                    .isprint = h.isprint, .flag = h.flag, .checkman = h.checkman, .checkmanName = h.checkmanName,
                    .checkdate = h.checkdate, .lines = f.lines, .removedOrds = f.removedOrds};
}

QString deptName(const QString& deptNo)
{
    // A blank code names no department and is answered without a query.
    if (deptNo.trimmed().isEmpty()) return {};
    return db::text(db::scalar("SELECT Dept_Name FROM baseDept WHERE Dept_no = :d", {{"d", deptNo.trimmed()}}));
}

// Goes through requisitioner, so a code it does not accept gives an empty department. The window
// calls this while the code is being typed, and a half-typed code therefore clears the department
// instead of leaving the previous one.
QString deptOf(const QString& empCode)
{
    const std::optional<Requisitioner> r = requisitioner(empCode);
    return r ? r->deptNo : QString();
}

// The qualifier is needed: inside this namespace a plain soleStore() would find this function
// first and call itself without end.
QString soleStore() { return goodsdoc::soleStore(); }

namespace {

// The two kinds that name an employee. The answer decides the code fields, the specification
// column, the total discount and the F1 preview below.
bool withPerson(StoreDocKind k) { return k == StoreDocKind::Requisition || k == StoreDocKind::MaterialReturn; }

// The chooser may be left out, as for the department, which is looked up by name but not picked
// from a list.
CodeField codeField(const char* column, const char* nameColumn, const QString& label, const char* edit,
                    const char* nameEdit, std::function<QString(const QString&)> nameOf, CodeChooser choose = {})
{
    return CodeField{.column = column, .nameColumn = nameColumn, .label = label, .objectName = edit,
                     .nameObjectName = nameEdit, .nameOf = std::move(nameOf), .choose = std::move(choose)};
}

// A print cell gets either a fixed text, as here, or the name of a head column whose value is
// printed, as in the helper below.
PrintCell label(int row, int col, const QString& text) { return PrintCell{.row = row, .col = col, .text = text}; }
PrintCell value(int row, int col, const QString& column) { return PrintCell{.row = row, .col = col, .column = column}; }

PrintLayout printOf(StoreDocKind k)
{
    // The requisition prints as a delivery note, its labels a column further right.
    if (k == StoreDocKind::Requisition)
        return {.workbook = "Quon_print.xlsx",
                .sheet = "商品出货2",
                .title = QStringLiteral("出货单"),
                .cells = {label(3, 2, "领料人:"), value(3, 3, "LLname"), label(3, 5, "单据号:"), value(3, 6, "lsh"),
                          label(3, 8, "操作员:"), value(3, 9, "manName"), label(4, 2, "仓  库:"),
                          value(4, 3, "storename"), label(4, 5, "日  期:"), value(4, 6, "orderdate"),
                          label(4, 8, "摘  要:"), value(4, 9, "remarks")}};
    // Shared by profit and loss, stocktake and return, which print on the same sheet and leave the
    // layout's title at its default.
    QList<PrintCell> cells{label(3, 4, "单据号:"), value(3, 6, "lsh"),       label(3, 8, "操作员:"),
                           value(3, 9, "manName"), label(4, 2, "仓  库:"),   value(4, 3, "storename"),
                           label(4, 4, "日  期:"), value(4, 6, "orderdate"), label(4, 8, "摘  要:"),
                           value(4, 9, "remarks")};
    // The department goes into row 3, columns 2 and 3, which the shared cells leave free.
    if (k == StoreDocKind::MaterialReturn) cells << label(3, 2, "部  门:") << value(3, 3, "Dept_name");
    return {.workbook = "Quon_print.xlsx", .sheet = "商品入库2", .cells = cells};
}

} // namespace

// Builds the common part first and then adjusts what differs by kind. The session's modes are read
// at this moment, so a later change of them shows only in a descriptor built afterwards.
GoodsDocDesc storeDocDescriptor(StoreDocKind k)
{
    const core::Session& s = core::session();
    const StoreDocInfo& info = storeDocInfo(k);
    const bool person = withPerson(k);
    // The name comes from the transfer's storeName, which looks the code up without asking whether
    // the warehouse is in use. The chooser is a separate matter from that lookup.
    const CodeField store = codeField("storeno", "storename", QStringLiteral("仓  库："), "Edt_storeno", "Edt_storename",
                                      storeName, activeStoreChooser());
    QList<CodeField> fields{store};
    if (person) {
        // The department follows the person: never typed, never chosen.
        CodeField dept = codeField("Dept_no", "Dept_name", QStringLiteral("部  门："), "Edt_Deptno", "Edt_Deptname", deptName);
        dept.neverTyped = true;
        dept.neverTypedWhy = k == StoreDocKind::Requisition ? QStringLiteral("部门随领料人带出,不能输入！")
                                                            : QStringLiteral("部门随退料人带出,不能输入！");
        // Replaces the list instead of appending to it, so that the department stands before the
        // warehouse and the person after it.
        fields = {dept, store,
                  codeField("LLno", "LLname",
                            k == StoreDocKind::Requisition ? QStringLiteral("领料人：") : QStringLiteral("退料人："),
                            "Edt_LLNo", "Edt_LLName",
                            [](const QString& c) {
                                // The name resolves through the same lookup as the department, so
                                // a code that yields no person yields neither of them.
                                const std::optional<Requisitioner> r = requisitioner(c);
                                return r ? r->name : QString();
                            },
                            chooserOf(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}))};
    }
    static const QStringList dateLabels{"报损日期：", "盘点日期：", "领料日期：", "领料日期："};
    // Indexed by int(k), so the entries must keep the order of StoreDocKind: Stocktake is 1 and
    // gets "TfrmMat_PDQuery". A kind inserted in the middle of the enum needs its entry at the
    // same place here.
    static const QStringList queries{"TfrmMat_SYQuery", "TfrmMat_PDQuery", "TfrmMat_LLQuery", "TfrmMat_TLQuery"};

    // The operations below outlive this call, so they capture the kind by value; a reference to k
    // would dangle once the descriptor is returned.
    GoodsDocDesc desc{
        .caption = info.caption,
        .formName = info.form,
        .headTable = info.headTable,
        .lineTable = info.lineTable,
        .dateLabel = dateLabels[int(k)],
        .codeFields = fields,
        .goodsStore = "storeno",
        .goodsStoreMissing = QStringLiteral("仓库不存在,则无法精确的找出所需商品,请输入仓库！"),
        .goodsStocked = true,
        // The requisition and the return always show the specification.
        .columns = goodsColumns({.purchaseUnit = s.UserMode.UseCgUnit, .discounts = s.UserMode.CgDiscount,
                                 .spec = person || s.Switches.GgVisible,
                                 // Profit and loss takes negative lines from every operator.
                                 .guardMinus = k != StoreDocKind::ProfitLoss}),
        // 总折扣 stays in the requisition and the return whatever the switch says.
        .discounts = person || s.UserMode.CgDiscount,
        .queryWindow = queries[int(k)],
        .print = printOf(k),
        .ops = {.load = [k](const QString& lsh) -> std::optional<FormDoc> {
                    const std::optional<StoreDoc> d = loadStoreDoc(k, lsh);
                    // A number that loads nothing stays nullopt, which keeps it distinct from an
                    // empty document.
                    if (!d) return std::nullopt;
                    return formOf(*d);
                },
                .check = [k](const FormDoc& f) { return checkStoreDoc(k, storeDocOf(f)); },
                .save = [k](FormDoc& f) {
                    // The save works on a copy, and the window's document is replaced only on
                    // success. A refused save therefore leaves the entries as they were, while a
                    // successful one brings back what the save filled in, such as a new document's
                    // number.
                    StoreDoc d = storeDocOf(f);
                    const Result r = saveStoreDoc(k, d);
                    if (r.ok()) f = formOf(d);
                    return r;
                },
                .audit = [k](const QString& lsh) { return auditStoreDoc(k, lsh); },
                .unAudit = [k](const QString& lsh) { return unAuditStoreDoc(k, lsh); },
                .remove = [k](const QString& lsh) { return deleteStoreDoc(k, lsh); },
                .enterCode = [](const FormDoc& f, const QString& code) {
                    // The warehouse is read from the head when the code is entered, not when the
                    // window opens, so the goods are priced for the warehouse currently chosen.
                    return storeDocLine(code, f.head.code("storeno"));
                },
                .changeUnit = [](const FormDoc& f, GoodsLine& l, const QString& unit) {
                    return changeStoreDocUnit(l, unit, f.head.code("storeno"));
                }},
    };
    // The word of the refused duplicate pick.
    desc.duplicateWord = k == StoreDocKind::MaterialReturn ? QStringLiteral("材料编码") : QStringLiteral("商品编码");
    // The stocktake's click on an unnamed line goes to 品名, the others' as the transfer's.
    desc.clickRule = k == StoreDocKind::Stocktake ? GoodsDocDesc::ClickRule::ToName : GoodsDocDesc::ClickRule::ToCode;
    // In a stocktake zero is a real count: the goods are booked but none were found. In the other
    // kinds a quantity is a movement.
    desc.zeroIsACount = k == StoreDocKind::Stocktake;
    // The stock of the current goods under the lines, where the window shows it.
    if (k == StoreDocKind::ProfitLoss || k == StoreDocKind::Stocktake)
        desc.strip = {{.label = "库存", .storeColumn = "storeno", .color = Qt::red}};   // one warehouse: no name
    // What the audit would do to the warehouse: F5 for profit and loss, F1 for the two of an
    // employee; the stocktake moves no stock.
    if (k == StoreDocKind::ProfitLoss)
        desc.previews = {{.key = Qt::Key_F5, .storeColumn = "storeno", .storeNameColumn = "storename", .signBeforeAudit = 1}};
    else if (person)
        desc.previews = {{.key = Qt::Key_F1, .storeColumn = "storeno", .storeNameColumn = "storename",
                          .signBeforeAudit = k == StoreDocKind::Requisition ? -1 : 1}};
    // The previews' sign turns a line's quantity into its effect on the stock: a requisition of 5
    // counts as -5 and a return of 5 as +5. Profit and loss already carries signed quantities, so
    // -3 stays -3.
    return desc;
}

}
