#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

class QDateEdit;
class QGridLayout;
class QWidget;

// The boxes of criteria panels and find dialogs.
namespace criteria {

// One labelled row of a criteria grid: the box, and its name box beside it when there is one.
void addRow(QGridLayout* grid, const QString& label, QWidget* box, QWidget* nameBox = nullptr);

// A date box whose lowest value reads empty: no limit.
QDateEdit* dateBox(const QString& name, QWidget* parent = nullptr);
// The date of the box; invalid while it is empty.
QDate dateOf(const QDateEdit* box);
void clearDate(QDateEdit* box);

}
