/*
 * Describes three statistics as data for the shared report family: customer receipts, the same for
 * on-account customers, and member sales. The receipt reports start from ledgerReport and add area
 * and category criteria to what it returns. The member sales report is put together here in full,
 * with its own build step for two criteria whose columns lie outside the document tables.
 * Conditions are made as SqlFragments, so the picked codes travel as parameters beside the text.
 * The session's switches are read when a member sales report is created, so a report in hand keeps
 * the names it was built with.
 */
#include "sales/SalesStats.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "families/stats/LedgerReport.h"

namespace sales::stats {

using namespace ::stats;
using query::Kind;

namespace {

// The cost of a line b: what its audit moved in stock; a line audited before that was recorded
// counts its cost price.
const QString kLineCost = QStringLiteral("coalesce(b.cbmoney, coalesce(b.cbprice, b.price) * b.hsnum)");

// A settlement customer (type "5") stands for itself and every party billed to it; any other
// code for that party alone.
SqlFragment customer(const QString& partyTable, const QString& code)
{
    const QString c = code.trimmed();
    // No code sets no limit.
    if (c.isEmpty()) return {};
    // The type decides which condition is built. A code not found among the types 4 and 5 gives no
    // type and falls through to the plain match below.
    const QString type = db::text(db::scalar("select stype from " + partyTable
                                                 + " where counterno = :c and stype in ('4', '5')",
                                             {{"c", c}}));
    // The fragment is joined with others into one statement, so its parameter gets a name of its
    // own.
    const QString key = SqlFragment::unique("cust");
    // A party without a Fkno is billed to itself. For settlement customer S this takes S when its
    // Fkno is empty and the parties whose Fkno is S, but not S itself if it is billed to somebody
    // else.
    if (type == "5")
        return SqlFragment("(case when coalesce(b.Fkno, '') = '' then b.counterno else b.Fkno end) = :" + key, {{key, c}});
    return SqlFragment("b.counterno = :" + key, {{key, c}});
}

QString partyName(const QString& partyTable, const QString& code)
{
    // Asks for the same types as customer does, so a name appears only for a party of type 4 or 5.
    return db::text(db::scalar("select countername from " + partyTable + " where counterno = :c and stype in ('4', '5')",
                               {{"c", code.trimmed()}}));
}

// Shared by the receipt reports and the member sales, which both offer a choice of areas.
std::optional<core::Picked> pickAreas(QWidget* p) { return core::pick(core::AreasPick{}, p); }

// column in the picked codes, tested in a row of table that matches the statement's row.
SqlFragment existsIn(const QString& table, const QString& match, const QString& column, const QStringList& codes)
{
    // Nothing picked means no limit, so the exists test is left out altogether.
    if (codes.isEmpty()) return {};
    SqlFragment f = SqlFragment::inList(column, codes);
    // Only the text is wrapped; the parameters that inList put into the fragment stay with it. An
    // exists test adds no rows to the outer statement, so the sums of the report are not
    // multiplied as a join with several matches would do.
    f.sql = "exists (select 1 from " + table + " where " + match + " and " + f.sql + ")";
    return f;
}

}

// One description serves both receipt reports. onAccount changes the two tables, the names of the
// window, the words for the kinds of entry and the customer picker, while the joins, columns and
// conditions stay the same.
Report receiptReport(bool onAccount)
{
    // The lambdas below copy this name, because they are called after the function has returned.
    const QString party = onAccount ? QStringLiteral("baseCounter_gz") : QStringLiteral("BaseCounter");
    Report r = ledgerReport({
        .className = onAccount ? "TfrmCust_inmoneyQ_Gz" : "TfrmCust_inmoneyQ",
        .caption = onAccount ? QStringLiteral("挂单客户收款统计") : QStringLiteral("客户收款统计"),
        .objectName = onAccount ? "frmCust_inmoneyQ_Gz" : "frmCust_inmoneyQ",
        .table = onAccount ? "cust_imoney_Gz" : "cust_imoney",
        .party = party + " b",
        .join = "a.cust_no = b.counterno",
        .joinAlways = true,
        .codeColumn = "a.cust_no",
        .nameColumn = "b.countername",
        .nameAs = "Cust_name",
        .stypeCase = "case a.stype when '0' then '付款' when '1' then '预付款' when '2' then '订金' else '' end",
        .markCase = onAccount ? "case a.mark when '0' then '付款单' when '1' then 'Pos收银挂单' else '' end"
                              : "case a.mark when '0' then '付款单' when '1' then '销售出库单' "
                                "when '2' then '客户退货单' else '' end",
        .stypeItems = {QStringLiteral("到款"), QStringLiteral("预付款"), QStringLiteral("订金"), QString()},
        .markItems = onAccount ? QStringList{QStringLiteral("收款单"), QStringLiteral("销售单")}
                               : QStringList{QStringLiteral("收款单"), QStringLiteral("进货单"), QStringLiteral("退货单"),
                                             QStringLiteral("销售单")},
        .criteria = {{.kind = Kind::Code, .label = QStringLiteral("客  户："), .box = "EdtCust_no",
                      .box2 = "EdtCust_name", .name = [party](const QString& c) { return partyName(party, c); },
                      .pick = [onAccount](QWidget* p) {
                          // The picker has to follow the same switch as the party table; otherwise
                          // it would offer customers whose names are then looked up in the other
                          // table.
                          return onAccount ? core::pick(core::OnAccountCustomerPick{}, p)
                                           : core::pick(core::ReceiptCustomerPick{}, p);
                      }}},
        .listScope = "a.cust_no",
        .saleTitle = QStringLiteral("销售金额"),
        .paidTitle = QStringLiteral("到款金额"),
        .where = [party](const State& s) { return customer(party, s.values.value("EdtCust_no").text); },
    });
    // These two go after the criteria ledgerReport has set up. They can name their columns
    // directly, since the party table is itself part of the statement as b; in the member sales b
    // is the document lines, and the area needs an exists test.
    r.criteria << codes(onAccount ? QStringLiteral("区 域：") : QStringLiteral("客户区域："), "Edt_quyu", "b.Quyu", pickAreas);
    // The on-account customers have no member type.
    query::Criterion type = codes(QStringLiteral("客户类别："), "Edtzg_lb", "b.lb",
                                  [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    // The criterion is added in both cases and only hidden for the on-account customers, so the
    // list of criteria is the same length for both.
    type.hidden = onAccount;
    r.criteria << type;
    return r;
}

Report memberSalesReport()
{
    const core::Session& se = core::session();
    const QString custName = se.Switches.CustName.isEmpty() ? QStringLiteral("客户") : se.Switches.CustName;
    // In the conditions and columns of this report a is the document's head and b its lines. Mark
    // '0' keeps other bills of the same head table out of the sums.
    const Source sale{.head = "mat_xchumt", .lines = "mat_xchudt", .where = "a.mark = '0'"};
    const Source back{.head = "Mat_Xthmt", .lines = "Mat_Xthdt", .where = "a.mark = '0'"};
    query::Criterion colour = text(QStringLiteral("颜    色："), "Edt_ColorID", "b.ColorID");
    // The colour criterion hangs on the discount switch, as the discount columns do, and is hidden
    // while that is off.
    colour.hidden = !se.Switches.XsDiscount;
    // The box names tie the parts together: a column with option ckb1, ckb2 or ckb5 belongs to the
    // option of that name below, which also lists the database column it adds, so the two must
    // change together. The third kind reads sales and returns in one go, with the returns marked
    // negate. The measures work per line: an alMoney of 100 with a cbmoney of 60 gives a value of
    // 40. Without cbmoney, a cbprice of 5 and an hsnum of 12 give the cost of 60, and price stands
    // in where cbprice is null too.
    Report r{
        .className = "TfrmMat_XsQ",
        .caption = QStringLiteral("会员销售统计"),
        .objectName = "frmMat_XsQ",
        .criteria = {dates(QStringLiteral("日    期："), "DTPorderdate", "DTPorderDate2", "a.orderdate"),
                     dates(QStringLiteral("制单日期："), "DTPmandate", "DTPmandate2", "a.mandate"),
                     {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man",
                      .box2 = "Edt_manName", .column = "a.man"},
                     {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                      .box2 = "Edt_storename", .column = "a.StoreNo"},
                     {.kind = Kind::Code, .label = QStringLiteral("会    员："), .box = "Edt_custno",
                      .box2 = "Edt_Custname", .column = "a.custno",
                      .name = [](const QString& c) {
                          // Only type 4 has a name here, so the code of a settlement customer
                          // shows none, unlike in the receipt reports.
                          return db::text(db::scalar(
                              "select countername from basecounter where stype = '4' and counterno = :c", {{"c", c.trimmed()}}));
                      },
                      .pick = [](QWidget* p) { return core::pick(core::MemberPick{}, p); }},
                     text(QStringLiteral("流 水 号："), "Edt_lsh", "a.lsh"), goods("Edt_MatNo", "Edt_MatName", "b.Matno"),
                     colour, text(QStringLiteral("规    格："), "Edt_GG", "b.gg"),
                     codes(QStringLiteral("商品类别："), "Edtmat_lb", {},
                           [](QWidget* p) { return core::pick(core::GoodsCategoriesPick{.treeDepth = 2}, p); }),
                     [] {
                         // The column is left empty because the area is not in the document
                         // tables; the build step below reads the picked codes under the box name
                         // Edt_quyu. The goods category works the same way under Edtmat_lb, so
                         // renaming either box means renaming it there.
                         query::Criterion c = codes(QStringLiteral("会员区域："), "Edt_quyu", {}, pickAreas);
                         // Sets the area apart from the other criteria: it is to outlast a
                         // clearing of the form.
                         c.keptByClear = true;
                         return c;
                     }(),
                     [] {
                         // A text criterion that gets a picker as well, so a remark can be typed
                         // or chosen.
                         query::Criterion c = text(QStringLiteral("备    注： "), "Edt_remark", "b.remark");
                         c.pick = [](QWidget* p) { return core::pick(core::RemarkPick{}, p); };
                         return c;
                     }(),
                     {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan",
                      .box2 = "Edt_checkManName", .column = "a.checkman", .page = 1},
                     dates(QStringLiteral("审核时间："), "DTPcheckDate", "DTPcheckDate2", "a.checkdate", 1),
                     text(QStringLiteral("项    目： "), "EdtHH", "a.hh", false, 1)},
        .columns = {col("lsh", QStringLiteral("流水号"), 100, Show::Detail),
                    {.grid = {.field = "orderdate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 75},
                     .option = "ckb1"},
                    col("StoreName", QStringLiteral("仓库名称"), 70, Show::Always, "ckb2"),
                    col("custName", custName, 84, Show::Always, "ckb5"), col("MatNo", QStringLiteral("商品编码"), 65),
                    col("MatName", QStringLiteral("品名"), 76),
                    col("gg", QStringLiteral("规格"), 58, Show::Always, {}, Need::GgVisible),
                    col("ColorID", QStringLiteral("颜色"), 50, Show::Never), col("ZUnit", QStringLiteral("单位"), 65),
                    col("Unit", QStringLiteral("采购单位"), 41, Show::Always, {}, Need::CgUnit),
                    num("hsl", QStringLiteral("换算率"), 53, false, Need::CgUnit),
                    num("Price", QStringLiteral("单价"), 45, false),
                    num("DisCount", QStringLiteral("折扣"), 60, false, Need::XsDiscount, "0.##"),
                    num("num", QStringLiteral("数量"), 51), num("Hsnum", QStringLiteral("换算数"), 52, true, Need::CgUnit),
                    money("zkMoney", QStringLiteral("折扣金额"), 77, Need::XsDiscount),
                    money("alMoney", QStringLiteral("实收金额"), 65),
                    money("cbMoney", QStringLiteral("成本额"), 60, Need::CostRight),
                    money("value", QStringLiteral("利润"), 84, Need::CostRight),
                    col("remark", QStringLiteral("备注"), 121, Show::Detail), col("Sgh", QStringLiteral("生管号"), 80, Show::Never),
                    col("HH", QStringLiteral("项目"), 80, Show::Detail)},
        .options = {{.box = "ckb1", .caption = QStringLiteral("显示日期"), .initial = true, .cleared = 1,
                     .columns = {"a.orderdate"}, .orderBy = "a.orderdate"},
                    {.box = "ckb2", .caption = QStringLiteral("显示仓库"), .initial = true, .cleared = 1,
                     .columns = {"a.StoreName"}, .orderBy = "a.StoreName"},
                    {.box = "ckb5", .caption = QStringLiteral("显示") + custName, .initial = true, .cleared = 1,
                     .columns = {"a.custname"}, .orderBy = "a.custname"},
                    {.box = "ckb3", .caption = QStringLiteral("显示明细"), .cleared = 0, .detail = true}},
        .kinds = {{.box = "RadioButton1", .caption = QStringLiteral("销售"), .sources = {sale},
                   .documentClass = "TfrmMat_Xchu"},
                  {.box = "RadioButton2", .caption = QStringLiteral("退货"), .sources = {back},
                   .documentClass = "TfrmMat_Xth"},
                  {.box = "RadioButton4", .caption = QStringLiteral("退销"),
                   .sources = {sale, {.head = "Mat_Xthmt", .lines = "Mat_Xthdt", .where = "a.mark = '0'", .negate = true}},
                   .detailHidden = {"lsh", "orderdate"}}},
        .lines = {.detail = {"a.lsh", "a.orderdate", "a.StoreName", "a.custname", "a.hh", "b.MatNo", "b.MatName", "b.gg",
                             "b.ColorID", "b.ZUnit", "b.Unit", "b.hsl", "b.price", "b.discount", "b.remark"},
                  .keys = {"b.MatNo", "b.MatName", "b.gg", "b.ColorID", "b.ZUnit", "b.Unit", "b.hsl", "b.price",
                           "b.discount"},
                  // A line's cost is what its audit moved in stock (cbmoney, in cents): worked out
                  // again per line it would differ from the stock books and from the summed rows.
                  .measures = lineMeasures() + QList<Measure>{{kLineCost, "cbMoney"},
                                                              {"b.alMoney - " + kLineCost, "value"}},
                  .order = {"b.MatNo"}},
        .columnDialog = true,
    };
    // The goods' category and the member's area are read from their own tables.
    r.build = [](const Report& rep, const State& s) {
        // The state comes in as const, so the extra conditions go onto a copy and do not pile up
        // from one run to the next.
        State st = s;
        // The goods' category is matched through the line's matno. With codes picked, a line whose
        // goods have no row in basemats drops out; with none, it stays.
        st.criteria &= existsIn("basemats e", "e.matno = b.matno", "e.XiaoLb", s.values.value("Edtmat_lb").codes);
        // The area belongs to the member on the document's head, hence a.custno here and not a
        // column of b.
        st.criteria &= existsIn("basecounter q", "q.counterno = a.custno", "q.Quyu", s.values.value("Edt_quyu").codes);
        // From here the shared statement builder takes over, with the two conditions now among the
        // ordinary criteria.
        return linesStatement(rep, st);
    };
    return r;
}

}
