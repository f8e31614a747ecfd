/*
 * Builds the SQL of the light-document queries and describes their criteria boxes and grid
 * columns. Nothing is run or kept here: each function turns a descriptor or a chosen value into a
 * statement, a condition or a description. The conditions are written for the alias a that
 * queryStatement gives the member's table, and an empty condition stands for no limit. The
 * moneyReceipt functions work from one MoneyReceiptQuery and belong together: box names link the
 * criteria to their conditions, and field names link the columns to the select list.
 */
#include "families/lightdoc/LightQuery.h"
#include "core/PayMethods.h"
#include "core/powerCK.h"

namespace lightdoc {

// areaCondition reads counterno and Quyu from the table it finds here, so a table added to the
// list needs both columns.
const QStringList& partyTables()
{
    static const QStringList t{QStringLiteral("BaseCounter"), QStringLiteral("baseCounter_gz")};
    return t;
}

// The fixed test on ord gives the further conditions a where to follow. select goes into the text
// as it stands, so it must come from code and not from input. The parameter name qmark is taken by
// the member's mark; a caller's condition must not bind the same name.
db::Stmt queryStatement(const Desc& d, const QString& select, const SqlFragment& where)
{
    SqlFragment w = where;
    if (!d.mark.isEmpty()) w = SqlFragment("a.mark = :qmark", {{"qmark", d.mark}}) && where;
    return {.sql = "select " + select + " from " + sqlident::checked(d.table) + " a where a.ord > 0" + w.andClause()
                + " order by a.ord desc",
            .params = w.params};
}

// Only for members with a fee table. The number is trimmed and bound; a table name cannot be
// bound, so it is checked instead.
db::Stmt feeLinesStatement(const Desc& d, const QString& lsh)
{
    return {.sql = "select * from " + sqlident::checked(d.feeTable) + " where lsh = :lsh order by ord",
            .params = {{"lsh", lsh.trimmed()}}};
}

// No item chosen (index -1), no value function or an empty value all give no limit. "0" is not
// empty, so a first item with that value does limit the rows.
SqlFragment listCondition(const ListCriterion& c, int index, const QString& text)
{
    if (index < 0 || !c.value) return {};
    const QString v = c.value(index, text);
    if (v.isEmpty()) return {};
    return query::Where().equal(sqlident::checked(c.column), v).fragment();
}

// With no codes it returns before the table name is looked at, so a wrong partyTable shows only
// once an area is picked.
SqlFragment areaCondition(const AreaCriterion& c, const QStringList& codes)
{
    if (codes.isEmpty()) return {};
    QString table;
    // The list's own spelling goes into the SQL, not the caller's: "BASECOUNTER" finds BaseCounter
    // and is written that way.
    for (const QString& t : partyTables())
        if (t.compare(c.partyTable, Qt::CaseInsensitive) == 0) table = t;
    if (table.isEmpty()) throw std::invalid_argument("not a party table: " + c.partyTable.toStdString());
    const SqlFragment in = SqlFragment::inList("e.Quyu", codes);
    // An exists test leaves each document in the result once, even if several party rows match; a
    // join would repeat it.
    return SqlFragment("exists (select 1 from " + table + " e where e.counterno = " + sqlident::checked(c.partyColumn)
                           + " and " + in.sql + ")",
                       in.params);
}

SqlFragment scopeCondition(const ScopeCriterion& c, const QString& code)
{
    // A code of blanks alone counts as no code.
    if (!code.trimmed().isEmpty()) return {};
    return GetDataPower(c.kind, sqlident::checked(c.column));
}

QList<GridColumn> feeLineColumns()
{
    using C = GridColumn;
    // feeLinesStatement selects whole rows, so these field names must be columns of the member's
    // fee table.
    return {{.field = "FyNo", .title = QStringLiteral("编码"), .width = 90, .footer = C::Count},
            {.field = "Fyname", .title = QStringLiteral("费用名称"), .width = 160},
            {.field = "je", .title = QStringLiteral("金额"), .kind = C::Number, .format = "#.##", .width = 90,
             .footer = C::Sum},
            {.field = "Remark", .title = QStringLiteral("备注"), .width = 200}};
}

// Both tick boxes work on the one column a.flag; the money receipt's list shows '1' there as
// audited.
query::Criterion statesCriterion()
{
    return {.kind = query::Kind::States, .label = QStringLiteral("状  态： "), .box = "ckb1", .box2 = "ckb2",
            .column = "a.flag"};
}

query::Criterion numberCriterion()
{
    return {.kind = query::Kind::Text, .label = QStringLiteral("流水号： "), .box = "Edt_lsh", .column = "a.lsh"};
}

query::Criterion makerCriterion(int page)
{
    return {.kind = query::Kind::Operator, .label = QStringLiteral("录入人："), .box = "Edtman", .box2 = "Edtman_name",
            .column = "a.man", .page = page};
}

query::Criterion auditorCriterion(int page)
{
    return {.kind = query::Kind::Operator, .label = QStringLiteral("审核人："), .box = "Edtcheckman",
            .box2 = "Edtcheckman_name", .column = "a.checkman", .page = page};
}

query::Criterion makingDates(int page)
{
    return {.kind = query::Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
            .column = "a.mandate", .page = page};
}

query::Criterion auditDates(int page)
{
    return {.kind = query::Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate",
            .box2 = "DTPcheckDate2", .column = "a.checkdate", .page = page};
}

query::Criterion payCriterion()
{
    // The look-up of the name and the list are handed over as functions, so nothing is read while
    // the criterion is built.
    return {.kind = query::Kind::Code, .label = QStringLiteral("结算方式："), .box = "DBlcPayno", .box2 = "Edtpay_name",
            .column = "a.pay_no", .name = payName, .rows = core::payMethodRows};
}

query::Criterion areasCriterion()
{
    // No column is given, so the condition has to come from areaCondition, through an
    // AreaCriterion with the same box.
    return {.kind = query::Kind::Codes, .label = QStringLiteral("区 域："), .box = "Edt_quyu",
            .pick = [](QWidget* p) { return core::pick(core::AreasPick{}, p); }};
}

QList<GridColumn> leadColumns()
{
    return {{.field = "Flag", .title = QStringLiteral("审核"), .width = 38},
            {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 110, .footer = GridColumn::Count}};
}

QList<GridColumn> stampColumns(GridColumn::Kind times)
{
    // Times with the time of day need the wider column; any other kind gets 84.
    const int width = times == GridColumn::DateTime ? 130 : 84;
    return {{.field = "Man_Na", .title = QStringLiteral("制单人"), .width = 60},
            {.field = "CheckMan_Na", .title = QStringLiteral("审核人"), .width = 60},
            {.field = "ManDate", .title = QStringLiteral("录入时间"), .kind = times, .width = width},
            {.field = "CheckDate", .title = QStringLiteral("审核时间"), .kind = times, .width = width}};
}

GridColumn moneyColumn(const QString& field, const QString& title, bool visible)
{
    return {.field = field, .title = title, .kind = GridColumn::Number, .format = "#.##", .width = 80,
            .visible = visible, .footer = GridColumn::Sum};
}

QList<query::Criterion> moneyReceiptCriteria(const MoneyReceiptQuery& q)
{
    using query::Kind;
    // The caller's party supplies the kind, name and chooser. Its label, boxes and column are
    // overwritten here, so values set there are lost; a partyColumn of "counterno" becomes
    // "a.counterno".
    query::Criterion party = q.party;
    party.label = q.partyLabel;
    party.box = "EdtCust_no";
    party.box2 = "EdtCust_name";
    party.column = "a." + q.partyColumn;
    QList<query::Criterion> c{statesCriterion(),
                              makingDates(0),
                              numberCriterion(),
                              party,
                              {.kind = Kind::Dates, .label = QStringLiteral("到款日期："), .box = "DTPorderdate",
                               .box2 = "DTPorderDate2", .column = "a.orderdate"},
                              makerCriterion(0),
                              payCriterion(),
                              {.kind = Kind::Text, .label = QStringLiteral("开户银行："), .box = "EdtBank", .column = "a.bank"},
                              {.kind = Kind::Text, .label = QStringLiteral("银行卡号："), .box = "EdtBankCard",
                               .column = "a.bankcard"},
                              {.kind = Kind::Choice, .label = QStringLiteral("类 型："), .box = "Cmbb_stype"}};
    // moneyReceiptAreas makes the same test, so the box and its condition come and go together.
    if (!q.areaTable.isEmpty()) c << areasCriterion();
    c << auditDates(1) << auditorCriterion(1);
    return c;
}

QList<GridColumn> moneyReceiptColumns(const MoneyReceiptQuery& q)
{
    using C = GridColumn;
    // Each field here needs its counterpart in moneyReceiptSelect; a new column has to be added in
    // both places.
    return leadColumns()
        + QList<GridColumn>{{.field = q.partyNameColumn, .title = q.partyTitle, .width = 110},
                            {.field = "OrderDate", .title = QStringLiteral("日期"), .kind = C::Date, .width = 84},
                            moneyColumn("inmoney", QStringLiteral("到款金额")),
                            moneyColumn("yhmoney", QStringLiteral("优惠金额")),
                            moneyColumn("Fymoney", QStringLiteral("其他费用")),
                            moneyColumn("almoney", QStringLiteral("总金额")),
                            {.field = "Remarks", .title = QStringLiteral("备注"), .width = 120},
                            {.field = "pay_name", .title = QStringLiteral("结算方式"), .width = 80},
                            {.field = "bank", .title = QStringLiteral("银行"), .width = 90},
                            {.field = "bankcard", .title = QStringLiteral("银行卡号"), .width = 110},
                            {.field = "BillNo", .title = QStringLiteral("票据号"), .width = 80}}
        + stampColumns(q.times);
}

// almoney is worked out for each row: 1000 received, 50 yhmoney and 20 fymoney give 1030. By the
// rules of SQL a null in any of the three makes the total null. The party code and pay_no are
// selected too, though no column shows them.
QString moneyReceiptSelect(const MoneyReceiptQuery& q)
{
    const QString party = sqlident::checked(q.partyColumn), name = sqlident::checked(q.partyNameColumn);
    return "a.lsh, a." + party + ", a." + name
        + ", a.orderdate, a.man_na, a.checkman_na, a.mandate, a.checkdate, a.pay_no, a.pay_name, a.bank, "
          "a.bankcard, a.billno, a.remarks, a.inmoney, a.yhmoney, a.fymoney, "
          "(a.inmoney + a.yhmoney - a.fymoney) as almoney, case a.flag when '1' then '√' else '' end as flag";
}

// The empty item is put last, so the types keep their indexes: with two types the items stand for
// "0", "1" and no limit. The order of q.types must therefore follow the values stored in stype.
// start stays 0, which is the first type and not the empty item.
ListCriterion moneyReceiptTypes(const MoneyReceiptQuery& q)
{
    return {.box = "Cmbb_stype",
            .items = q.types + QStringList{QString()},
            .keptByClear = true,
            .column = "a.stype",
            .value = [](int index, const QString& text) {
                // The text decides, not the position, so the empty item sets no limit wherever it
                // stands.
                return text.isEmpty() ? QString() : QString::number(index);
            }};
}

std::optional<AreaCriterion> moneyReceiptAreas(const MoneyReceiptQuery& q)
{
    if (q.areaTable.isEmpty()) return std::nullopt;
    // areaTable must be one of partyTables(), or areaCondition throws when areas are picked.
    return AreaCriterion{.box = "Edt_quyu", .partyTable = q.areaTable, .partyColumn = "a." + q.partyColumn};
}

}
