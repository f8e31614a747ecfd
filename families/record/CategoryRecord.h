#pragma once
#include "platform/db/Db.h"
#include <QList>
#include <QPair>

// What the records under a category tree (warehouses, suppliers) share, without widgets.
namespace basedata::catrecord {

// The name of a category (columns Lb, Lbname), empty when there is no such category.
QString categoryName(const QString& categoryTable, const QString& lb);

// Every category as code and name, by code.
QList<QPair<QString, QString>> categories(const QString& categoryTable);

// The records of one category.
db::Stmt listStatement(const QString& table, const QString& lb);

// The creation date of a new record: the server's day, "yyyy-MM-dd".
QString today();

}
