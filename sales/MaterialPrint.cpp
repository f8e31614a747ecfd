/*
 * Builds the printable content of one sales note, with its lines combined per goods and price.
 * materialLayout() names the sheet and its fixed rows; materialSheet() reads the header and the
 * lines with two separate queries and adds up the totals while it formats the rows. The position
 * of the closing amount in words depends on the number of rows, so it must agree with the layout.
 */
#include "sales/MaterialPrint.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include <QSqlRecord>

namespace sales {

goodsdoc::PrintLayout materialLayout()
{
    return {.workbook = "Quon_print.xlsx", .sheet = "销售出库2", .cells = {}, .titleRow = 2, .headRow = 6};
}

goodsdoc::PrintSheet materialSheet(const QString& lsh, const QString& title)
{
    const TSysSet& fmt = core::session().SysSet;
    const QString n = lsh.trimmed();
    goodsdoc::PrintSheet s{.title = title,
                           .titles = {QStringLiteral("材质"), QStringLiteral("品名"), QStringLiteral("规格"),
                                      QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额")}};
    // The left join keeps date and customer name when the customer has no master record; only
    // phone and address are then empty. If no header row matches, the header cells are omitted but
    // the lines are still printed.
    const QList<QSqlRecord> head = db::records(
        "select h.orderdate, h.custname, c.tel, c.address from mat_xchumt h "
        "left join basecounter c on c.counterno = h.custno where h.lsh = :l and h.mark = '0'",
        {{"l", n}});
    if (!head.isEmpty()) {
        const QSqlRecord& h = head.first();
        const QDate day = db::toDate(h.value(0));
        auto cell = [](int row, int col, const QString& text) {
            return goodsdoc::PrintCell{.row = row, .col = col, .text = text.trimmed()};
        };
        s.cells << cell(1, 6, "NO:" + n)
                << cell(3, 1, day.isValid() ? QStringLiteral("%1年%2月%3日").arg(day.year()).arg(day.month()).arg(day.day())
                                            : QString())
                << cell(4, 2, db::text(h.value(1))) << cell(4, 4, db::text(h.value(2)))
                << cell(5, 2, db::text(h.value(3)));
    }
    // Lines whose goods or category are missing are left out: every row names its category.
    Fixed qty, amount;
    // Goods sold on three lines at one price become one row, while a second price makes a second
    // row.
    for (const QSqlRecord& r : db::records(
             "select c.codename, b.Matname, b.GG, a.price, sum(a.num), sum(a.almoney) from mat_xchudt a "
             "join basemats b on b.matno = a.matno join basemats_lb c on c.codeno = b.xiaolb "
             "where a.lsh = :l group by a.Matno, b.Matname, b.GG, a.price, c.codename order by a.Matno, a.price",
             {{"l", n}})) {
        const Fixed num = Fixed::fromVariant(r.value(4)), money = Fixed::fromVariant(r.value(5));
        // The totals add the values as read, not the formatted texts, so rounding in the display
        // does not build up.
        qty += num;
        amount += money;
        s.rows << QStringList{db::text(r.value(0)), db::text(r.value(1)), db::text(r.value(2)), num.format(fmt.NumFmt),
                              Fixed::fromVariant(r.value(3)).format(fmt.PriceFmt), money.format(fmt.MoneyFmt)};
    }
    // Counted before the total row is appended, because the number is printed in that row and also
    // positions the amount below.
    const int rows = int(s.rows.size());
    s.rows << QStringList{QStringLiteral("合计:"), QString::number(rows), QString(), qty.format(fmt.NumFmt), QString(),
                          amount.format(fmt.MoneyFmt)};
    // Lines begin in row 7, under the headings of row 6. Three lines take rows 7 to 9, the total
    // row 10, and the words row 11, which is 8 + 3. They are made from the same amount as the
    // total figure.
    s.cells << goodsdoc::PrintCell{.row = 8 + rows, .col = 1,
                                   .text = QStringLiteral("合计金额(大写): ") + MoneyToCn(amount)};
    return s;
}

}
