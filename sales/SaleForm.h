#pragma once
#include "families/goodsdoc/DocForm.h"
#include "sales/SaleDocument.h"
#include "sales/SalePricing.h"

// The sales documents as the goods-document window holds them: the header's own fields in the
// window's code map, and back. No widgets here.
namespace sales {

// Keys of the window's code map beside the family's.
namespace key {
inline const QString store = QStringLiteral("storeno"), storeName = QStringLiteral("storename");
inline const QString cust = QStringLiteral("custno"), custName = QStringLiteral("custname");
inline const QString follower = QStringLiteral("flno"), followerName = QStringLiteral("flname");
inline const QString deliverer = QStringLiteral("LLno"), delivererName = QStringLiteral("LLname");
inline const QString dept = QStringLiteral("Dept_no"), deptName = QStringLiteral("Dept_name");
inline const QString payment = QStringLiteral("payment"), delivery = QStringLiteral("delivery");
inline const QString project = QStringLiteral("hh"), sgh = QStringLiteral("sgh");
inline const QString received = QStringLiteral("fkMoney"), allowance = QStringLiteral("yhMoney");
inline const QString tflag = QStringLiteral("tflag");
}

goodsdoc::FormDoc formOf(const SaleDoc& d);
// The window's value as the document; the two amounts as typed (checked by formProblem).
SaleDoc saleOf(const goodsdoc::FormDoc& f);

// The first problem of the window's value: an amount that is no number, then the document's own.
std::optional<Problem> formProblem(SaleKind kind, const goodsdoc::FormDoc& f);

// What pricing a line of the value needs: warehouse, member and his level, the shop's switches.
SaleContext contextOf(SaleKind kind, const goodsdoc::FormDoc& f);

// The label of the amount received: "到款额：" on a note, "付款额：" on a return.
QString receivedLabel(SaleKind kind);

}
