#pragma once
#include "tests/common/Shop.h"
#include "platform/db/Db.h"

namespace qrtest {

// What a goods document of any kind needs: warehouses 01 and 02; goods G1 (barcode 6901) bought
// at cgprice and sold at 12.5, 100 in stock at 7.3333; supplier P1, member M1, employee E1 of
// department D1.
inline void goodsDocShop(Fixed cgprice)
{
    Shop()
        .store("01", "总仓")
        .goods({.matno = "G1", .name = "可乐", .unit = "个",
                .units = {{.unit = "个", .barcode = "6901", .cgprice = cgprice, .xsprice = Fixed::fromString("12.5")}}})
        .stock({.store = "01", .matno = "G1", .num = Fixed(100), .price = Fixed::fromString("7.3333"),
                .amount = Fixed::fromString("733.33")});
    db::execute("insert into basestore(StoreNo, StoreName, static) values('02','分仓','0')");
    db::execute("insert into baseSupplier(SupplierNo, SupplierName, static, discount) values('P1','甲商行','0',0.95)");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, D_level, Remark) values('M1','王五','4','','')");
    db::execute("insert into baseDept(Dept_no, Dept_Name) values('D1','销售部')");
    db::execute("insert into BaseEmployee(Emp_code, Emp_name, Dept_no, static) values('E1','李四','D1','0')");
}

}
