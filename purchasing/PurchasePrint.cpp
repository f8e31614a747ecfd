/*
 * Turns a purchasing document into the cells and rows of its printed sheet, and writes such a
 * layout into an opened template. printLayout does the first without touching a workbook: it drops
 * the lines without goods, then takes fixed columns for requests and orders, or the column table
 * built by receiptFields for receipts and returns. fillPrint does the second from the layout
 * alone. Numbers become text in printLayout, with the formats of the session's settings, so
 * fillPrint has no formatting left to do.
 */
#include "purchasing/PurchasePrint.h"
#include "core/Session.h"
#include "platform/office/XlsxTemplate.h"

namespace purchasing {

using namespace goodsdoc;

namespace {

QString price(Fixed f) { return f.format(core::session().SysSet.PriceFmt); }
QString qty(Fixed f) { return f.format(core::session().SysSet.NumFmt); }
// Rounds to two places before the format is applied, so a MoneyFmt with more places cannot bring
// back a third decimal.
QString money(Fixed f) { return f.rounded(2).format(core::session().SysSet.MoneyFmt); }
PrintCell at(int row, int col, const QString& text) { return PrintCell{.row = row, .col = col, .text = text}; }
QString date(const QDate& d) { return d.isValid() ? d.toString("yyyy-MM-dd") : QString(); }

// One line field of a receipt or return: its title, the line's text and the totals row's.
struct Field {
    QString title;
    std::function<QString(const GoodsLine&)> text;
    // Left empty for a column without a total; printLayout tests for that and puts an empty cell
    // in the totals row.
    std::function<QString(const QList<GoodsLine>&)> total = {};
};

// Builds the columns in print order. Titles, line cells and totals are all read from this one
// list, so a column added here lands in the same place in each of them.
QList<Field> receiptFields(const PrintColumns& shown)
{
    // Makes a totals function from a getter and a formatter, both captured by value because the
    // function outlives this call. The values are added first and formatted once: quantities 2 and
    // 3 give qty(5), not two texts joined.
    auto sum = [](auto of, auto show) {
        return [of, show](const QList<GoodsLine>& lines) {
            Fixed s;
            for (const GoodsLine& l : lines) s += of(l);
            return show(s);
        };
    };
    QList<Field> f{Field{.title = "商品编号",
                         .text = [](const GoodsLine& l) { return l.matno; },
                         .total = [](const QList<GoodsLine>&) { return QStringLiteral("合计:"); }},
                   Field{.title = "品名", .text = [](const GoodsLine& l) { return l.matname; }},
                   Field{.title = "规格", .text = [](const GoodsLine& l) { return l.gg; }},
                   Field{.title = "单位", .text = [](const GoodsLine& l) { return l.zunit; }}};
    if (shown.useCgUnit)
        f << Field{.title = "采购单位", .text = [](const GoodsLine& l) { return l.unit; }}
          << Field{.title = "换算率", .text = [](const GoodsLine& l) { return l.hsl.format("0.####"); }};
    f << Field{.title = "单价", .text = [](const GoodsLine& l) { return price(l.price); }};
    if (shown.cgDiscount)
        f << Field{.title = "折扣%", .text = [](const GoodsLine& l) { return l.discount.format("0.####"); }};
    f << Field{.title = "数量", .text = [](const GoodsLine& l) { return qty(l.num); },
               .total = sum([](const GoodsLine& l) { return l.num; }, qty)};
    if (shown.useCgUnit)
        f << Field{.title = "换算数", .text = [](const GoodsLine& l) { return l.hsnum().format("0.####"); },
                   .total = sum([](const GoodsLine& l) { return l.hsnum(); }, [](Fixed s) { return s.format("0.####"); })};
    if (shown.cgDiscount)
        f << Field{.title = "折扣金额", .text = [](const GoodsLine& l) { return money(l.zkMoney()); },
                   .total = sum([](const GoodsLine& l) { return l.zkMoney(); }, money)};
    f << Field{.title = "金额", .text = [](const GoodsLine& l) { return money(l.almoney()); },
               .total = sum([](const GoodsLine& l) { return l.almoney(); }, money)}
      << Field{.title = "备注", .text = [](const GoodsLine& l) { return l.remark; }};
    return f;
}

} // namespace

PrintLayout printLayout(Kind k, const PurchaseDoc& d, bool draft, const PrintColumns& shown)
{
    QList<GoodsLine> lines;
    for (const GoodsLine& l : d.lines)
        if (l.hasGoods()) lines << l;
    // Used by the request and order branches; receipts and returns sum through their fields' own
    // total functions.
    const GoodsTotals t = totals(lines);
    const QString caption = kindInfo(k).caption;
    const QString title = draft ? caption + "(草稿)" : caption;
    PrintLayout p;
    // The number counts the kept lines, so goods, blank, goods prints as 1 and 2 without a gap.
    auto numbered = [&](int i, QStringList fields) {
        fields.prepend(QString::number(i + 1));
        p.lines << fields;
    };

    if (k == Kind::Request) {
        // The template's own title stays; a draft is marked after it.
        p.sheet = "商品申请";
        if (draft) p.cells << PrintCell{.row = 2, .col = 1, .text = "(草稿)", .append = true};
        p.cells << at(3, 2, "部  门:") << at(3, 3, d.deptName) << at(3, 4, "单据号:")
                << at(3, 5, d.lsh) << at(3, 6, "客    户:" + d.hh) << at(4, 2, "申请人:")
                << at(4, 3, d.sqName) << at(4, 4, "日  期:") << at(4, 5, date(d.orderdate))
                << at(4, 6, "交货日期:" + date(d.dueDate));
        for (int i = 0; i < lines.size(); ++i) {
            const GoodsLine& l = lines[i];
            numbered(i, {l.matno, l.matname, l.gg, l.zunit, qty(l.num), l.remark});
        }
        // Seven entries like the lines above, so that the quantity falls in column 6 under theirs.
        p.lines << QStringList{"", "合计:", "", "", "", qty(t.qty), ""};
        return p;
    }
    if (k == Kind::Order) {
        p.sheet = "商品订单";
        p.cells << at(2, 1, title) << at(3, 2, "供应商：") << at(3, 3, d.supName)
                << at(3, 4, "单据号：") << at(3, 5, d.lsh) << at(3, 7, "操作员：")
                << at(3, 8, d.manName) << at(4, 2, "仓  库：") << at(4, 3, d.storename)
                << at(4, 4, "日  期：") << at(4, 5, date(d.orderdate)) << at(4, 7, "交货日期:")
                << at(4, 8, date(d.dueDate));
        for (int i = 0; i < lines.size(); ++i) {
            const GoodsLine& l = lines[i];
            numbered(i, {l.matno, l.matname, l.gg, l.zunit, price(l.price), qty(l.num), money(l.almoney()), l.remark});
        }
        // Nine entries like the order's lines: quantity in column 7, amount in column 8.
        p.lines << QStringList{"", "合计:", "", "", "", "", qty(t.qty), money(t.amount), ""};
        return p;
    }
    p.sheet = "商品入库2";
    p.cells << at(2, 1, title) << at(3, 2, "供应商:") << at(3, 3, d.supName)
            << at(3, 4, "单据号:") << at(3, 6, d.lsh) << at(3, 8, "操作员:")
            << at(3, 9, d.manName) << at(4, 2, "仓  库:") << at(4, 3, d.storename)
            << at(4, 4, "日  期:") << at(4, 6, date(d.orderdate)) << at(4, 8, "摘  要:")
            << at(4, 9, d.remarks);
    const QList<Field> fields = receiptFields(shown);
    // Stands over the running number that numbered() puts before the fields; without it the titles
    // would sit one column too far left.
    p.titles << "序号";
    for (const Field& f : fields) p.titles << f.title;
    // A zero prints as an empty cell.
    auto cell = [](const QString& s) { return s == QLatin1String("0") ? QString() : s; };
    for (int i = 0; i < lines.size(); ++i) {
        QStringList row;
        // The zero test works on the formatted text: "0" becomes empty, while "0.00" stays as it
        // is.
        for (const Field& f : fields) row << cell(f.text(lines[i]));
        numbered(i, row);
    }
    QStringList total{""};
    for (const Field& f : fields) total << (f.total ? cell(f.total(lines)) : QString());
    p.lines << total;
    return p;
}

void fillPrint(office::XlsxTemplate& sheet, const PrintLayout& p)
{
    for (const PrintCell& c : p.cells) {
        if (c.append)
            sheet.appendText(c.row, c.col, c.text);
        else
            sheet.setText(c.row, c.col, c.text);
    }
    // Titles go in the row just above the first line, row 5 by default. Requests and orders have
    // none, so the template's own headings stay.
    for (int i = 0; i < p.titles.size(); ++i) sheet.setText(p.firstLineRow - 1, i + 1, p.titles[i]);
    // Makes room before the texts go in. Three lines and the totals row are four rows, so the
    // template's row 6 is copied three times from row 7 on; a lone totals row needs no copy.
    if (p.lines.size() > 1) sheet.copyRows(p.firstLineRow, p.firstLineRow, p.firstLineRow + 1, int(p.lines.size()) - 1);
    for (int r = 0; r < p.lines.size(); ++r)
        for (int c = 0; c < p.lines[r].size(); ++c) sheet.setText(p.firstLineRow + r, c + 1, p.lines[r][c]);
}

}
