#pragma once
#include <QString>
#include <QStringList>
#include <optional>

// What the header of a sales document looks up as it is filled in.
namespace sales {

// The warehouse's name, empty when the code names none.
QString storeName(const QString& storeNo);

// An employee in service (跟单人, 送货人) and the department he belongs to; nullopt when no such
// employee works here.
struct Employee {
    QString name, deptNo, deptName;
};
std::optional<Employee> employeeOf(const QString& code);

// The names of the payment and the packaging methods, in code order: what the two lists offer
// and the documents store.
QStringList paymentMethods();
QStringList deliveryMethods();

}
