#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The settlement methods of baseJies, read in one place for every window that offers them.
namespace core {

struct PayMethod {
    QString code, name, bank, bankCard;
};

// Code and name of every method, in code order: the rows of a settlement drop-down.
QList<QStringList> payMethodRows();
// The method of a code (trimmed); none when no method has it.
std::optional<PayMethod> payMethod(const QString& code);
// Its name; empty for an empty or unknown code.
QString payMethodName(const QString& code);

// The name of the method that is paid in cash ("现金"): money taken by it goes into the drawer.
const QString& cashMethodName();
// An SQL condition over a stored method name column: true for cash, and for a row that names no
// method (taken before a method was recorded, counted as cash as it always was).
QString paidInCash(const QString& nameColumn);

}
