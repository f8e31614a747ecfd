/*
 * Turns the description of a ledger into a statistics Report: its columns, option boxes and
 * criteria, and a build function that writes the SQL at each search. The box that is on decides
 * the shape: ckb3 lists the rows, ckb1 sums per party, ckb2 per date, and none gives totals; the
 * sums are split by a.stype and a.mark as well. The result names in the SQL have to agree with the
 * fields of the columns, since the grid finds its values by them.
 */
#include "families/stats/LedgerReport.h"
#include "core/PayMethods.h"
#include "core/powerCK.h"

namespace stats {

namespace {

// The code of a list item: its place in the list (offset), nothing for the empty item.
SqlFragment listCode(const QString& column, const QStringList& items, const query::Value& v, int offset)
{
    // The place in the list becomes the code: with offset 0, the third item is compared as "2". An
    // empty choice adds no condition at all.
    const QString t = v.text.trimmed();
    if (t.isEmpty()) return {};
    const int at = items.indexOf(t);
    // Both lists add a condition to the same where; one fixed name would let the second value
    // replace the first.
    const QString key = SqlFragment::unique("lg");
    // A text that is no item of the list matches nothing.
    return SqlFragment(column + " = :" + key, {{key, at < 0 ? QStringLiteral("-") : QString::number(at + offset)}});
}

}

Report ledgerReport(const Ledger& l)
{
    using query::Kind;
    // A nameAs that starts with "sup", in any letter case, gives the supplier wording, anything
    // else the customer wording. The three boxes exclude one another in the form, and ckb3 is the
    // one that also switches to detail columns.
    Report r{
        .className = l.className,
        .caption = l.caption,
        .objectName = l.objectName,
        .columns = {{.grid = {.field = l.nameAs, .title = l.nameAs.startsWith("sup", Qt::CaseInsensitive)
                                                     ? QStringLiteral("供应商") : QStringLiteral("客户"),
                              .width = 107, .footer = GridColumn::FixedText, .footerText = QStringLiteral("记录数:")},
                     .option = "ckb1"},
                    {.grid = {.field = "OrderDate", .title = QStringLiteral("日期"), .kind = GridColumn::Date, .width = 78},
                     .option = "ckb2"},
                    col("Lsh", QStringLiteral("流水号"), 90, Show::Detail),
                    {.grid = {.field = "Mark", .title = QStringLiteral("类别"), .width = 85, .footer = GridColumn::Count}},
                    money("Salemoney", l.saleTitle, 80), money("Fymoney", QStringLiteral("其他费用"), 71),
                    money("inmoney", l.paidTitle, 80), money("yhmoney", QStringLiteral("优惠金额"), 70),
                    money("almoney", QStringLiteral("结算金额"), 80), col("Remarks", QStringLiteral("备注"), 102, Show::Detail),
                    col("pay_name", QStringLiteral("结算方式"), 60, Show::Detail),
                    col("bank", QStringLiteral("银行"), 60, Show::Detail),
                    col("bankcard", QStringLiteral("银行卡号"), 90, Show::Detail), col("Stype", QStringLiteral("收款类型"), 70)},
        .options = {{.box = "ckb1", .caption = l.nameAs.startsWith("sup", Qt::CaseInsensitive)
                                                  ? QStringLiteral("供应商汇总") : QStringLiteral("客户汇总"),
                     .initial = true},
                    {.box = "ckb2", .caption = QStringLiteral("日期汇总")},
                    {.box = "ckb3", .caption = QStringLiteral("显示明细"), .detail = true}},
        .exclusive = true,
        .exportTextColumns = 3,
    };
    // 进货金额 / 销售金额 and 付款金额 / 到款金额 give the words of the settlement formula.
    r.status = QStringLiteral("结算金额:=") + l.saleTitle.left(2) + QStringLiteral("+费用-优惠-") + l.paidTitle.left(2);
    // Copied, because the item functions below may run when l, a reference, is gone.
    const QStringList stypes = l.stypeItems, marks = l.markItems;
    r.criteria = l.criteria;
    r.criteria += {dates(QStringLiteral("日  期："), "DTPorderdate", "DTPorderDate2", "a.orderdate"),
                   {.kind = Kind::Code, .label = QStringLiteral("结算方式："), .box = "DBlcPayno", .box2 = "Edtpay_name",
                    .column = "a.pay_no", .name = core::payMethodName, .rows = core::payMethodRows},
                   text(QStringLiteral("开户银行："), "EdtBank", "a.bank"),
                   text(QStringLiteral("银行卡号："), "EdtBankCard", "a.bankCard"),
                   {.kind = Kind::Choice, .label = QStringLiteral("收款类型："), .box = l.typeBox,
                    .items = [stypes] { return stypes; }},
                   {.kind = Kind::Choice, .label = QStringLiteral("类  别："), .box = l.kindBox,
                    .items = [marks] { return QStringList{QString()} + marks; }},
                   dates(QStringLiteral("审核时间："), "DTPcheckDate", "DTPcheckDate2", "a.checkdate", 1),
                   {.kind = Kind::Operator, .label = QStringLiteral("审核人："), .box = "Edtcheckman",
                    .box2 = "Edtcheckman_name", .column = "a.checkman", .page = 1},
                   dates(QStringLiteral("制单日期："), "DTPmandate", "DTPmandate2", "a.mandate", 1),
                   {.kind = Kind::Operator, .label = QStringLiteral("录入人："), .box = "Edtman", .box2 = "Edtman_name",
                    .column = "a.man", .page = 1},
                   text(QStringLiteral("流水号："), "Edt_lsh", "a.lsh", false, 1)};
    // A copy for the same reason: build is called at each search, long after this function has
    // returned.
    const Ledger ledger = l;
    r.build = [ledger](const Report&, const State& s) {
        const QString typeBox = ledger.typeBox, kindBox = ledger.kindBox;
        // An empty item at the head of stypeItems takes place 0, so the first label after it is
        // code 1. The empty item of the other list is added for display alone and is not in
        // markItems, so its first label is code 0.
        SqlFragment where = s.criteria;
        where &= listCode("a.stype", ledger.stypeItems, s.values.value(typeBox), 0);
        where &= listCode("a.mark", ledger.markItems, s.values.value(kindBox), 0);
        if (ledger.where) where &= ledger.where(s);
        const QString labels = ledger.stypeCase + " as stype, " + ledger.markCase + " as mark";
        // A row with sale 100, fee 10, paid 60 and discount 5 adds 100 + 10 - 60 - 5 = 45 to
        // almoney.
        const QString sums = "sum(a.inmoney) as inmoney, sum(a.fymoney) as fymoney, sum(a.yhmoney) as yhmoney, "
                             "sum(a.salemoney) as salemoney, "
                             "sum(a.salemoney + a.fymoney - a.inmoney - a.yhmoney) as almoney";
        const QString withParty = ledger.table + " a, " + ledger.party;
        // Goes together with withParty: the tables are joined by comma, so without this condition
        // each ledger row would pair with each party.
        const QString partyWhere = "a.flag = '1' and " + ledger.join;
        Statement st;
        Part p;
        p.criteria = where;
        // Tested from the finest shape to the coarsest, so ckb3 would win if a state held more
        // than one box.
        if (s.on.contains("ckb3")) {
            p.select = "a.lsh, " + ledger.codeColumn + ", " + ledger.nameColumn + " as " + ledger.nameAs
                + ", a.orderdate, " + labels
                + ", a.remarks, a.pay_no, a.pay_name, a.bank, a.bankcard, a.inmoney, a.fymoney, a.yhmoney, "
                  "a.salemoney, (a.salemoney + a.fymoney - a.inmoney - a.yhmoney) as almoney";
            p.from = withParty;
            p.where = partyWhere;
            if (!ledger.listScope.isEmpty()) p.criteria &= GetDataPower("baseZG", ledger.listScope);
            st.orderBy = ledger.codeColumn + ", a.orderdate, a.ord";
        } else if (s.on.contains("ckb1")) {
            p.select = ledger.codeColumn + ", " + ledger.nameColumn + " as " + ledger.nameAs + ", " + labels + ", " + sums;
            p.from = withParty;
            p.where = partyWhere;
            // Grouped by the raw codes; the labels are expressions over them and so are fixed
            // within a group.
            st.groupBy = ledger.codeColumn + ", " + ledger.nameColumn + ", a.stype, a.mark";
            st.orderBy = ledger.codeColumn + ", a.stype, a.mark";
        } else {
            const bool byDate = s.on.contains("ckb2");
            p.select = (byDate ? "a.orderdate, " : QString()) + labels + ", " + sums;
            // Reading the party also drops ledger rows that have none. A member whose conditions
            // name alias b needs joinAlways, or these summaries would refer to a table that is not
            // in the from list.
            p.from = ledger.joinAlways ? withParty : ledger.table + " a";
            p.where = ledger.joinAlways ? partyWhere : QStringLiteral("a.flag = '1'");
            st.groupBy = (byDate ? "a.orderdate, " : QString()) + "a.stype, a.mark";
            st.orderBy = st.groupBy;
        }
        // One part and no outer select, the form preGrouping can work with; the list has no
        // groupBy and runs as written.
        st.parts << p;
        return st;
    };
    return r;
}

}
