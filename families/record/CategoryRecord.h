#pragma once
#include "platform/db/Db.h"

// What the records under a category tree (warehouses, suppliers) share, without widgets.
namespace basedata::catrecord {

// The name of a category (columns Lb, Lbname), empty when there is no such category.
QString categoryName(const QString& categoryTable, const QString& lb);

// The records of one category.
db::Stmt listStatement(const QString& table, const QString& lb);

// The message of a failed delete.
QString deleteError(const db::DbError& e);

}
