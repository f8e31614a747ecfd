#pragma once
#include "platform/db/Fixed.h"
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace db {

// Every outside value enters SQL as a bound parameter (":name" in the text, "name" in Params).
using Params = QVariantMap;

// Values for binding. A figure is checked where it is bound (checkFigure).
QVariant bindFixed(Fixed f);
// Throws DbError::Figure, naming the figure, unless a figure column (numeric(18,4); SQLite's
// REAL) keeps f exactly on either engine (Fixed::storable): every Fixed bound passes here,
// whoever writes it.
// A figure a statement works out itself is checked as it is read back.
void checkFigure(Fixed f);
QString dateTimeText(const QDateTime& dt);   // "yyyy-MM-dd hh:mm:ss"
QString dateText(const QDate& d);            // "yyyy-MM-dd"
QDateTime toDateTime(const QVariant& v);
QDate toDate(const QVariant& v);
QString text(const QVariant& v);              // trimmed text, NULL as empty

} // namespace db
