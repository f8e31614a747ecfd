#pragma once
#include "tests/common/Shop.h"
#include "pos/RetailBill.h"

// The smallest shop a cash desk sells in, and its sale, for the tests that try several desks on
// one server.
namespace qrtest {

// Goods G1 (9.99 a piece) with 10 in stock at warehouse 01, sold at site S01.
inline void seedDeskShop()
{
    Shop()
        .site({.code = "S01", .name = "一店", .storeNo = "01", .mark = 0})
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .xsprice = Fixed::fromString("9.99")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(10), .price = Fixed(3), .amount = Fixed(30)});
}

// A retail bill of 1.5 pieces of G1 at 9.99, paid 20 in cash.
inline pos::Bill oneAndAHalfBill()
{
    pos::Bill b{.orderdate = QDate::currentDate(), .storeNo = "01", .storeName = "总仓", .custNo = "S01",
                .custName = "一店", .man = "Admin", .manName = "系统管理员"};
    b.lines = {pos::BillLine{.matno = "G1", .matname = "可乐", .zunit = "个", .unit = "个",
                             .price = Fixed::fromString("9.99"), .num = Fixed::fromString("1.5"), .cbprice = Fixed(3)}};
    b.tenders.cash = Fixed(20);
    b.fkMoney = Fixed::fromString("14.99");
    return b;
}

// That bill saved and audited on the shared connection: empty when done, else what refused it.
inline QString sellOneAndAHalf()
{
    pos::Bill b = oneAndAHalfBill();
    const pos::SavedAndAudited r = pos::saveAndAuditBill(b, QStringLiteral("Pos零售"));
    return r.saved.ok() && r.audited.ok() ? QString() : r.saved.message + r.audited.message;
}

}
