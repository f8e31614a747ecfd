/*
 * Puts together the criteria boxes and list columns for queries on documents that name a
 * department, a warehouse and an employee. Each function sets its own entries between parts shared
 * with other document queries. The column fields match names selected by kPersonDocSelect,
 * differing at most in case, so a change to one needs the other checked.
 */
#include "warehouse/PersonDocQuery.h"

namespace warehouse {

QList<query::Criterion> personDocCriteria(const QString& personLabel)
{
    using query::Kind;
    // The columns carry the prefix "a.", so the query using these criteria must give that alias to
    // the table holding them.
    return query::documentHeadCriteria(QStringLiteral("领料日期："))
        + QList<query::Criterion>{{.kind = Kind::Dept, .label = QStringLiteral("部    门："), .box = "Edt_Deptno",
                                   .box2 = "Edt_Deptname", .column = "a.Dept_no"},
                                  {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno",
                                   .box2 = "Edt_storename", .column = "a.storeno"},
                                  {.kind = Kind::Employee, .label = personLabel, .box = "Edt_LLno", .box2 = "Edt_LLname",
                                   .column = "a.LLno"},
                                  {.kind = Kind::Text, .label = QStringLiteral("生 管 号："), .box = "Edtsgh",
                                   .column = "a.sgh", .page = 1, .hidden = true},
                                  {.kind = Kind::Text, .label = QStringLiteral("项    目："), .box = "EdtHH",
                                   .column = "a.hh", .page = 1}}
        + query::documentGoodsCriteria();
}

QList<GridColumn> personDocColumns(const QString& personTitle)
{
    // Sgh is in the list but not visible, just as its criterion above is hidden.
    return documentLeadColumns()
        + QList<GridColumn>{{.field = "StoreName", .title = QStringLiteral("仓库"), .width = 80},
                            {.field = "Dept_Name", .title = QStringLiteral("部门"), .width = 80},
                            {.field = "LLname", .title = personTitle, .width = 70},
                            {.field = "Remarks", .title = QStringLiteral("摘要"), .width = 120}}
        + documentTotalColumns()
        + QList<GridColumn>{{.field = "Sgh", .title = QStringLiteral("生管号"), .visible = false},
                            {.field = "HH", .title = QStringLiteral("项目"), .width = 80}};
}

}
