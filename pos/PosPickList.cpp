#include "pos/PosPickList.h"
#include <QApplication>
#include <QFontMetrics>
#include <algorithm>

namespace pos::picklists {

const picklist::Source& checkoutBills()
{
    static const picklist::Source s{
        .from = "Vip_JZMt a inner join Vip_JZDt b on b.lsh = a.lsh inner join XM_info d on d.xm_no = b.xm_no",
        .where = "a.flag = '1'",
        .siteColumn = "a.counterno",
        .columns = "a.lsh, a.orderdate, a.counterno, a.countername, a.card_id, a.cd_name, a.tel, a.remarks, "
                   "a.man_na, a.mandate, a.checkman_na, a.checkDate, a.gzname, b.ord, b.xm_no, b.xm_name, b.GG, "
                   "b.Unit, b.dj, b.num, b.alMoney, b.remark"};
    return s;
}

const picklist::Source& retailBills()
{
    // The site is the bill's custno; the numbers need it as a site, the lines do not.
    static const picklist::Source s{
        .from = "mat_xchuMt a inner join mat_xchudt b on b.lsh = a.lsh inner join basecounter c on c.counterno = a.custno "
                "inner join basemats d on d.matno = b.matno",
        .linesFrom = "mat_xchuMt a inner join mat_xchudt b on b.lsh = a.lsh inner join basemats d on d.matno = b.matno",
        .where = "a.flag = '1' and a.mark = '3'",
        .siteColumn = "c.counterno",
        .columns = "a.lsh, a.orderdate, a.custno as counterno, a.custname as countername, a.storeno, a.storename, "
                   "a.card_id, a.cd_name, a.tel, a.remarks, a.man_na, a.mandate, a.checkman_na, a.checkDate, a.gzname, "
                   "b.ord, b.matno, b.matname, b.GG, b.ZUnit, b.Unit, b.hsl, b.price, b.discount, b.num, b.hsnum, "
                   "b.zkMoney, b.alMoney, b.remark"};
    return s;
}

QList<GridColumn> readable(QList<GridColumn> columns)
{
    const QFontMetrics fm(QApplication::font());
    const auto fits = [&](const QString& sample) { return fm.horizontalAdvance(sample) + 18; };
    static const QStringList names{"matname", "xm_name", "cd_name", "storename", "gzname", "man_na", "checkman_na"};
    static const QStringList amounts{"price", "dj", "num", "hsnum", "zkmoney", "almoney"};
    for (GridColumn& c : columns) {
        if (!c.visible || c.width <= 0) continue;
        const QString f = c.field.toLower();
        QString sample;
        if (c.kind == GridColumn::DateTime) sample = QStringLiteral("2026-12-31 23:59");
        else if (c.kind == GridColumn::Date) sample = QStringLiteral("2026-12-31");
        else if (names.contains(f)) sample = QStringLiteral("可口可乐零度汽水");
        else if (amounts.contains(f)) sample = QStringLiteral("99999.99");
        c.width = std::max({c.width, fits(sample), fits(c.title)});
    }
    return columns;
}

}
