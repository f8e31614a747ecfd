#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

// A plain workbook of rows, for sheets that another program reads back (import sheets and
// the like): one worksheet, no titles or borders. Numbers stay numbers, a QDate becomes a
// date cell ("yyyy-mm-dd"), a null or invalid value an empty cell, anything else text.
namespace office {

// False with the reason in *error.
bool writeRowsXlsx(const QString& path, const QList<QVariantList>& rows, QString* error = nullptr);

}
