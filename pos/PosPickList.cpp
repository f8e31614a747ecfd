#include "pos/PosPickList.h"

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

}
