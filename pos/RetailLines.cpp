/*
 * Applies the cashier's typing to bill lines in memory. A typed amount overrides the computed one
 * until quantity, price, discount or goods change, which drops it; setAmount sets it and derives
 * the price. removeLine notes the keys of saved lines for saveBill.
 */
#include "pos/RetailLines.h"

namespace pos {

void setQuantity(BillLine& l, Fixed num)
{
    l.num = num;
    l.typedAmount.reset();
}

void setPrice(BillLine& l, Fixed price)
{
    l.price = price;
    l.typedAmount.reset();
}

void setDiscount(BillLine& l, Fixed discount)
{
    l.discount = discount;
    l.typedAmount.reset();
}

void setAmount(BillLine& l, Fixed amount)
{
    l.typedAmount = amount.rounded(2);
    // Without a quantity no price can be derived; the typed amount still stands.
    if (l.num.isZero()) return;
    // A discount of 0 leaves no price that gives the amount: the price stays.
    if (const auto p = priceForAmount(*l.typedAmount, l.num, l.discount)) l.price = *p;
}

int sameGoodsLine(const QList<BillLine>& lines, const QString& matno, int skip, const QString& sdfsFlag)
{
    if (sdfsFlag != QLatin1String("0") || matno.trimmed().isEmpty()) return -1;
    for (int i = 0; i < lines.size(); ++i)
        if (i != skip && lines[i].matno.trimmed().compare(matno.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void takeGoods(BillLine& l, const BillLine& base, Fixed wholeDiscount, std::optional<Fixed> cost)
{
    // Must be read before matname is filled, since hasGoods() tests it; a line that already held
    // goods keeps its discount.
    const bool fresh = !l.hasGoods();
    l.matname = base.matname;
    l.gg = base.gg;
    l.colorid.clear();
    l.zunit = base.zunit;
    l.unit = base.zunit;
    l.hsl = Fixed(1);
    l.price = base.price;
    l.cbprice = cost.value_or(base.cbprice);
    if (fresh) l.discount = wholeDiscount;
    l.typedAmount.reset();
}

void clearGoods(BillLine& l, bool all)
{
    l.matname.clear();
    l.gg.clear();
    l.colorid.clear();
    l.zunit.clear();
    l.cbprice = Fixed();
    if (!all) return;
    l.unit.clear();
    l.hsl = Fixed();
    l.price = Fixed();
}

void removeLine(Bill& bill, int index)
{
    if (index < 0 || index >= bill.lines.size()) return;
    // An ord of 0 was never saved, so there is no row to delete.
    if (bill.lines[index].ord > 0) bill.removedOrds << bill.lines[index].ord;
    bill.lines.removeAt(index);
}

}
