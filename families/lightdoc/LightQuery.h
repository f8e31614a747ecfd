#pragma once
#include "families/lightdoc/LightDoc.h"
#include "families/query/QueryCriteria.h"
#include "platform/ui/GridColumn.h"

// The queries of the light documents, members of the criteria-query family: the member's rows
// (its mark only) by criteria, newest first, the fee lines of the row clicked, the document at a
// double-clicked number. Every operator sees every row; the criteria the query family has no
// kind for are described here.
namespace lightdoc {

// A fixed list (shift, type): the condition of the item chosen.
struct ListCriterion {
    QString box;                    // a query::Kind::Choice criterion without a column
    QStringList items;
    int start = 0;                  // the item at opening and after 清空, unless kept
    bool keptByClear = false;
    QString column;
    // The compared value of an item; empty: the item sets no limit.
    std::function<QString(int index, const QString& text)> value;
};

// The party's present area among the areas picked.
struct AreaCriterion {
    QString box;                    // a query::Kind::Codes criterion without a column
    QString partyTable;             // one of partyTables()
    QString partyColumn;            // the document's party code, "a.counterno"
};

// Without a code in box only the rows of the operator's data scope of that kind.
struct ScopeCriterion {
    QString box, kind, column;
};

// The tables whose parties have an area.
const QStringList& partyTables();

// The member's rows that meet where, newest first; select is the member's column list over the
// alias a.
db::Stmt queryStatement(const Desc& d, const QString& select, const SqlFragment& where);
// The fee lines of one document, in their order.
db::Stmt feeLinesStatement(const Desc& d, const QString& lsh);
// The condition of a list criterion for the item at index (text: its text).
SqlFragment listCondition(const ListCriterion& c, int index, const QString& text);
// The condition of the areas picked; none picked: no limit.
SqlFragment areaCondition(const AreaCriterion& c, const QStringList& codes);
// The condition of a scope criterion for the code in its box.
SqlFragment scopeCondition(const ScopeCriterion& c, const QString& code);

// The lines grid of a fee query: 编码, 费用名称, 金额, 备注.
QList<GridColumn> feeLineColumns();

// The criteria every light query has, by the boxes the system names.
query::Criterion statesCriterion();             // 已审 ckb1 (ticked at opening), 未审 ckb2
query::Criterion numberCriterion();             // 流水号 Edt_lsh
query::Criterion makerCriterion(int page);      // 录入人 Edtman
query::Criterion auditorCriterion(int page);    // 审核人 Edtcheckman
query::Criterion makingDates(int page);         // 制单日期 DTPmandate .. DTPmandate2
query::Criterion auditDates(int page);          // 审核时间 DTPcheckDate .. DTPcheckDate2
query::Criterion payCriterion();                // 结算方式 DBlcPayno with its name
query::Criterion areasCriterion();              // 区域 Edt_quyu from the areas chooser

// Columns every light query shows: 审核 and 流水号 first (记录数: beneath), the maker, the auditor
// and their times last (times as dates or with the time of day).
QList<GridColumn> leadColumns();
QList<GridColumn> stampColumns(GridColumn::Kind times);
// An amount shown "#.##" with its sum beneath.
GridColumn moneyColumn(const QString& field, const QString& title, bool visible = true);

// The query of money received from or paid to a party (MoneyReceipt): its criteria and columns.
struct MoneyReceiptQuery {
    QString partyColumn, partyNameColumn;
    QString partyLabel, partyTitle;
    query::Criterion party;         // kind, name and chooser of the party code
    QStringList types;              // the type list without its empty item
    QString areaTable;              // empty: no area criterion
    GridColumn::Kind times = GridColumn::DateTime;  // 录入时间 and 审核时间: with the time of day or not
};
QList<query::Criterion> moneyReceiptCriteria(const MoneyReceiptQuery& q);
QList<GridColumn> moneyReceiptColumns(const MoneyReceiptQuery& q);
QString moneyReceiptSelect(const MoneyReceiptQuery& q);
// 类型: the item's index, the empty item no limit.
ListCriterion moneyReceiptTypes(const MoneyReceiptQuery& q);
std::optional<AreaCriterion> moneyReceiptAreas(const MoneyReceiptQuery& q);

}
