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

// The usual name of the cash method ("现金"), for a batch that must pick a method when none is
// marked as cash.
const QString& cashMethodName();
// An SQL condition over a row's stored method code and name: true where the clerk marked its
// method as cash (baseJies.IsCash), however it is spelt, and for a row that names no method
// (taken before a method was recorded, counted as cash as it always was). A row without a code
// goes by its method's name.
QString paidInCash(const QString& codeColumn, const QString& nameColumn);

}
