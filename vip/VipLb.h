#pragma once
#include "families/codetable/CodeTable.h"
#include <QDate>
#include <optional>

// Card categories (Vip_Lb): the code table behind TfrmVip_LB and the rules of its numbers.
namespace vip::lb {

// Field order of the window: code, name, discount, points per money, points and money of the
// points' worth, upgrade points, months of validity, remark.
enum Field { Code, Name, Zk, Avgjf, AvgjeJf, AvgjeJe, BeginJf, DTnum, Remark };

codetable::CodeTableDesc desc();

// The values of a new category before anything is typed (the rates).
QStringList defaults();

// Fills the defaults of empty fields and checks the numbers: the discount 0 to 100, the rates
// and upgrade points numbers of at least 0, the months a whole number of at least 0. On success
// *avgje is the money per point ("0.####"); with 0 points the rates fall back to 100 points = 0.
std::optional<core::Refusal> normalise(QStringList& values, QString* avgje);

// The statements of a save: the code table's and the money per point.
QList<db::Stmt> saveStatements(const codetable::CodeTable& table, core::EditState state, const QStringList& values,
                               const QString& avgje);
// Runs them in one transaction; throws db::DbError.
void save(const codetable::CodeTable& table, core::EditState state, const QStringList& values, const QString& avgje);

// A category's name, discount and months of validity; nullopt when there is no such category.
struct Category {
    QString name;
    Fixed zk;
    int months = 0;
};
std::optional<Category> category(const QString& lb);

// The last valid day of a card issued on begin: months later, the month's last day when the day
// does not exist there. 0 months: no last day (an invalid date), the card does not expire.
QDate validUntil(const QDate& begin, int months);

}
