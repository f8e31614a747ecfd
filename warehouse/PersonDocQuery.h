#pragma once
#include "families/query/QueryForm.h"

// What the requisition and material-return queries share: a department and an employee besides
// the warehouse, and the same header list; only the employee's label differs.
namespace warehouse {

QList<query::Criterion> personDocCriteria(const QString& personLabel);
QList<GridColumn> personDocColumns(const QString& personTitle);
inline const char* const kPersonDocSelect =
    "lsh,orderdate,LLno,LLname,dept_no,Dept_name,storename,man_na,checkman_na,mandate,checkdate,remarks,hjsl,hjje,"
    "hjlsje,case flag when '1' then '√' else '' end as flag,yslsh,sgh,hh";

}
