#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class QDateEdit;
class QDateTimeEdit;
class QGridLayout;
class QWidget;

// The boxes of criteria panels and find dialogs.
namespace criteria {

// One labelled row of a criteria grid: the box, and its name box beside it when there is one.
void addRow(QGridLayout* grid, const QString& label, QWidget* box, QWidget* nameBox = nullptr);

// A date box whose lowest value reads empty: no limit.
QDateEdit* dateBox(const QString& name, QWidget* parent = nullptr);
// The same to the minute ("yyyy-MM-dd HH:mm"), hours and minutes typed like the date. A day
// picked or typed into the empty box starts at 00:00, or in an upper bound ends at 23:59, so
// that it covers the whole day.
QDateTimeEdit* minuteBox(const QString& name, bool upperBound, QWidget* parent = nullptr);
// The date of the box; invalid while it is empty.
QDate dateOf(const QDateTimeEdit* box);
void clearDate(QDateTimeEdit* box);

}
