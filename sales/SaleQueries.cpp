/*
 * Describes the query window of the delivery notes and the member returns, and builds the
 * statement it runs. One SaleKind chooses tables, labels, columns and criteria throughout, so both
 * documents share each function here. saleQueryDescriptor gathers the parts for the form;
 * saleQueryStatement later joins the filled-in criteria with the fixed limits of the documents.
 * Both use the same head table and select list, which keeps the grid's fields and the statement's
 * columns together. Shop switches and user modes are read from the session when the descriptor is
 * built.
 */
#include "sales/SaleQueries.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "sales/SaleHeader.h"

namespace sales {

namespace {

using query::Criterion;
using query::Kind;
using C = GridColumn;

// The statement must take the code as :c. A blank code gives an empty name without a query.
QString lookUp(const char* sql, const QString& code)
{
    const QString c = code.trimmed();
    if (c.isEmpty()) return {};
    return db::text(db::scalar(QString::fromLatin1(sql), {{"c", c}}));
}

// Any party's name (a member, a site, a customer): a code typed by hand filters whatever it is.
QString partyName(const QString& code) { return lookUp("select countername from basecounter where counterno = :c", code); }

// An employee's name, in service or not.
QString anyEmployeeName(const QString& code) { return lookUp("select Emp_name from baseemployee where Emp_code = :c", code); }

// Goes through employeeOf, so somebody out of service gives an empty name, just like an unknown
// code.
QString activeEmployeeName(const QString& code)
{
    const auto e = employeeOf(code);
    return e ? e->name : QString();
}

// The caller passes the name lookup, because the same kind of box accepts different employees: the
// deliverer of a note must be in service, the other boxes take former staff too. The picker is the
// same for all.
Criterion employee(const QString& label, const char* box, const char* nameBox, const char* column,
                   std::function<QString(const QString&)> name)
{
    return {.kind = Kind::Code, .label = label, .box = box, .box2 = nameBox, .column = column, .page = 1,
            .name = std::move(name), .pick = [](QWidget* parent) {
                return core::pick(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode}, parent);
            }};
}

QList<Criterion> criteria(SaleKind kind)
{
    const core::Session& s = core::session();
    const bool note = kind == SaleKind::DeliveryNote;
    // The shop may have its own word for the customer; the built-in label stands in only when that
    // switch is empty.
    const QString custLabel = s.Switches.CustLabel.isEmpty() ? QStringLiteral("客  户：") : s.Switches.CustLabel;
    const Criterion member{.kind = Kind::Code, .label = custLabel, .box = "Edt_custno", .box2 = "Edt_Custname",
                           .column = "a.custno", .name = partyName,
                           .pick = [](QWidget* parent) { return core::pick(core::MemberPick{}, parent); }};
    const Criterion store{.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                          .box2 = "Edt_storename", .column = "a.storeno"};
    // The return keeps its department out of sight: it stays empty.
    const Criterion dept{.kind = Kind::Dept, .label = QStringLiteral("部    门："), .box = "Edt_Deptno",
                         .box2 = "Edt_Deptname", .column = "a.Dept_no", .hidden = !note};
    // The two windows show the same three criteria in a different order: the note begins with the
    // member, the return with the warehouse.
    QList<Criterion> own = note ? QList<Criterion>{member, store, dept} : QList<Criterion>{store, member, dept};
    // On a note the deliverer is one in service; the returns name anyone who was.
    own << employee(QStringLiteral("送 货 人："), "Edt_LLno", "Edt_LLname", "a.LLno",
                    note ? activeEmployeeName : anyEmployeeName)
        << employee(QStringLiteral("跟 单 人："), "Edt_flno", "Edt_flname", "a.fLno", anyEmployeeName);
    if (!note)
        own << Criterion{.kind = Kind::Text, .label = QStringLiteral("生 管 号："), .box = "Edtsgh", .column = "a.sgh",
                         .page = 1, .hidden = true};
    // The payment and delivery lists are handed over as functions, not as their results, so
    // building the criteria does not query them.
    own << Criterion{.kind = Kind::Text, .label = QStringLiteral("项    目："), .box = "EdtHH", .column = "a.hh", .page = 1}
        << Criterion{.kind = Kind::Choice, .label = QStringLiteral("付款方式："), .box = "Edt_PayMent",
                     .column = "a.payment", .page = 1, .items = paymentMethods}
        << Criterion{.kind = Kind::Choice, .label = QStringLiteral("送货方式："), .box = "Edt_delivery",
                     .column = "a.delivery", .page = 1, .items = deliveryMethods};
    // The shared goods criteria are adjusted by position: the first two are the goods' code and
    // name, the last one depends on the discount switch. A change of their order in the query
    // family has to be followed here.
    QList<Criterion> goods = query::documentGoodsCriteria();
    if (note) goods.first().label = QStringLiteral("物料编号："), goods[1].label = QStringLiteral("物料名称：");
    goods.last().hidden = !s.Switches.XsDiscount;
    // The head criteria come first, then the document's own, then the goods.
    return query::documentHeadCriteria(note ? QStringLiteral("销售日期：") : QStringLiteral("退货日期：")) + own + goods;
}

QList<GridColumn> headColumns(SaleKind kind)
{
    const core::Session& s = core::session();
    const bool note = kind == SaleKind::DeliveryNote;
    const QString custName = s.Switches.CustName.isEmpty() ? QStringLiteral("客户") : s.Switches.CustName;
    QList<GridColumn> lead = documentLeadColumns();
    // Position 1 puts the tally mark directly after the first lead column, so the lead columns
    // must not be empty.
    lead.insert(1, {.field = "Tflag", .title = QStringLiteral("记账"), .width = 39});
    QList<GridColumn> totals = documentTotalColumns();
    // The notes' count stands under 零售金额 as well.
    if (note) totals.last().footer = C::Count;
    return lead
        + QList<GridColumn>{{.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                            {.field = "Custname", .title = custName, .width = 100},
                            {.field = "flName", .title = QStringLiteral("跟单人"), .width = 65},
                            {.field = "LLname", .title = QStringLiteral("送货人"), .width = 70},
                            {.field = "payment", .title = QStringLiteral("付款方式"), .width = 70},
                            {.field = "delivery", .title = QStringLiteral("包装方式"), .width = 70},
                            {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}}
        + totals
        + QList<GridColumn>{{.field = "Sgh", .title = QStringLiteral("生管号"), .visible = false},
                            {.field = "HH", .title = QStringLiteral("项目"), .width = 80}};
}

QList<GridColumn> lineColumns(SaleKind kind)
{
    const core::Session& s = core::session();
    // Which unit, discount and specification columns the lines show is decided by the user's mode
    // and the shop's switches, not by the kind of document.
    QList<GridColumn> lines = goodsLineColumns(s.UserMode.UseCgUnit, s.Switches.XsDiscount, s.Switches.GgVisible);
    if (kind == SaleKind::DeliveryNote) lines.first().title = QStringLiteral("物料编号");
    return lines;
}

// The flag and tflag that leave this select are a tick or an empty text, no longer '1' and '0'.
// Conditions must therefore test the table's columns, as tallyCondition does with a.tflag, and not
// the selected values.
const char* const kSelect =
    "lsh,orderdate,LLno,LLname,dept_no,custno,flno,custname,flname,Dept_name,storename,man_na,checkman_na,mandate,"
    "checkdate,payment,delivery,remarks,hjsl,hjje,hjlsje,sgh,hh,case flag when '1' then '√' else '' end as flag,"
    "case tflag when '1' then '√' else '' end as tflag";

} // namespace

// The head table, select list and rights id given here are the ones saleQueryStatement uses as
// well; changing one side alone would part the grid from its rows or the window from its rights.
QueryDesc saleQueryDescriptor(SaleKind kind)
{
    const bool note = kind == SaleKind::DeliveryNote;
    const QString custName = core::session().Switches.CustName.isEmpty() ? QStringLiteral("客户")
                                                                          : core::session().Switches.CustName;
    return {
        .caption = note ? QStringLiteral("销售出库单查询") : custName + QStringLiteral("退货单查询"),
        .objectName = note ? "frmMat_XchuQuery" : "frmMat_XthQuery",
        .columns = headColumns(kind),
        .exportTextColumns = 4,
        .criteriaWidth = 320,
        .gridName = "DBGridEh1",
        .criteria = criteria(kind),
        .rightsId = saleFormId(kind),
        .headTable = saleHeadTable(kind),
        .lineTable = saleLineTable(kind),
        .select = kSelect,
        .lineColumns = lineColumns(kind),
        .documentClass = note ? "TfrmMat_Xchu" : "TfrmMat_Xth",
    };
}

SqlFragment tallyCondition(const StateBoxes& b)
{
    // "未审" alone settles the matter and the tally boxes are ignored, even when one is ticked. With
    // "已审" ticked too, or with neither, they are asked.
    if (b.held && !b.audited) return {};
    // Equal boxes mean no limit, so past this line exactly one is ticked: "已记账" alone gives tflag
    // '1', "未记账" alone gives '0'.
    if (b.tallied == b.untallied) return {};
    return SqlFragment(b.tallied ? "a.tflag = '1'" : "a.tflag = '0'");
}

// The limits to mark '0' and to the operator's own documents are added here whatever the criteria
// say, so an empty criteria fragment still leaves both in force. The conditions name the head
// table by the alias a.
db::Stmt saleQueryStatement(SaleKind kind, const SqlFragment& criteria)
{
    // The notes share their header table with the retail bills.
    const SqlFragment where =
        SqlFragment("a.mark = '0'") && query::makerScope(saleFormId(kind), "a.man") && criteria;
    return query::headsStatement(saleHeadTable(kind), kSelect, where);
}

}
