/*
 * Lists delivery lines and prints them in two layouts, per area or as one whole list, each
 * directly or with a preview. fill() fetches the lines for the current criteria, keeps them in
 * m_lines and rebuilds the grid from them. Both print methods read m_lines and not the grid, so
 * they print the result of the last search.
 */
#include "sales/UfrmMat_hyps.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"

QR_REGISTER_WINDOW(TfrmMat_hyps, Mdi);

using namespace sales::fresh;

namespace {

// The text of pack counts sits in the footer of the date column, so it is part of the column
// definition and the list has to be built anew for each result. The order must match the 17 values
// per row in fill(), hidden columns included.
QList<GridColumn> columns(const QString& packText)
{
    using C = GridColumn;
    auto number = [](const QString& f, const QString& t, bool sum) {
        return C{.field = f, .title = t, .kind = C::Number, .format = "#.##", .width = 56, .footer = sum ? C::Sum : C::NoFooter};
    };
    return {{.field = "ord", .title = "ord", .visible = false},
            {.field = "no", .title = QStringLiteral("序号"), .kind = C::Integer, .width = 40, .footer = C::Count},
            {.field = "Lsh", .title = QStringLiteral("流水号"), .visible = false},
            {.field = "matname", .title = QStringLiteral("名称"), .width = 72, .footer = C::FixedText,
             .footerText = QStringLiteral("合计:")},
            number("hsl", QStringLiteral("规格\n(斤/份)"), false),
            number("num", QStringLiteral("份数\n(份)"), true),
            number("hsnum", QStringLiteral("收总数\n(斤)"), true),
            number("cbprice", QStringLiteral("收单价\n(元/斤)"), false),
            number("zprice", QStringLiteral("售单价\n(元/斤)"), false),
            number("alMoney", QStringLiteral("售总价\n(元/斤)"), true),
            {.field = "orderdate", .title = QStringLiteral("配送日期"), .width = 80, .footer = C::FixedText,
             .footerText = packText},
            {.field = "custname", .title = QStringLiteral("客户"), .width = 80},
            {.field = "address", .title = QStringLiteral("配送地址"), .width = 112},
            {.field = "Tel", .title = QStringLiteral("联系方式"), .visible = false},
            {.field = "remarks", .title = QStringLiteral("备注"), .width = 115},
            {.field = "quyu", .title = QStringLiteral("区域编码"), .visible = false},
            {.field = "quyu_na", .title = QStringLiteral("区域名称"), .visible = false}};
}

QueryDesc descriptor()
{
    return {.caption = QStringLiteral("会员配送表"),
            .objectName = "frmMat_hyps",
            .columns = columns(packCounts({})),
            .frozenColumns = 4,
            .gridName = "AdvstGrid1",
            .criteria = FreshReportForm::sharedCriteria(true)};
}

}

TfrmMat_hyps::TfrmMat_hyps(QWidget* parent) : FreshReportForm(descriptor(), parent)
{
    addPrint(QStringLiteral("直接打印(默认)"), "N3", [this] { PrintByArea(false); });
    addPrint(QStringLiteral("打印预览"), "N4", [this] { PrintByArea(true); });
    addPrint(QStringLiteral("整单直接打印"), "N5", [this] { PrintWholeList(false); });
    addPrint(QStringLiteral("整单打印预览"), "N6", [this] { PrintWholeList(true); });
}

void TfrmMat_hyps::fill()
{
    m_lines = deliveryLines(criteria());
    ResultGrid* g = grid();
    // The columns go in before the rows, because their footer depends on the lines just read.
    g->setColumns(columns(packCounts(m_lines)));
    QList<QVariantList> rows;
    for (const DeliveryLine& l : m_lines) {
        // Zero shows as an empty cell.
        auto f = [](const Fixed& x) { return x.isZero() ? QVariant() : QVariant::fromValue(x); };
        // The row number is the count of rows already added plus one, so the third line shows 3
        // whatever its ord is.
        rows << QVariantList{l.ord, int(rows.size()) + 1, l.lsh, l.matname, f(l.hsl), f(l.num), f(l.hsnum), f(l.cbprice),
                             f(l.zprice), f(l.alMoney), dayText(l.orderdate), l.custname, l.address, l.tel, l.remarks,
                             l.quyu, l.quyuName};
    }
    g->setRows(rows);
}

QStringList TfrmMat_hyps::PrintByArea(bool preview)
{
    // Without a result there is nothing to print.
    if (m_lines.isEmpty()) return {};
    QString why;
    // One path comes back per printed sheet; no path at all means failure, explained in why.
    const QStringList paths = printDeliveryByArea(m_lines, period(), db::serverNow(), &why);
    if (paths.isEmpty()) {
        ui::warn(why);
        return {};
    }
    return hand(paths, preview) ? paths : QStringList();
}

// Unlike PrintByArea(), this passes an empty result on to the printing function, and the user is
// warned if no path comes back. The list returned holds the one path, or nothing when printing
// failed or hand() reported false.
QStringList TfrmMat_hyps::PrintWholeList(bool preview)
{
    QString why;
    const QString path = printDeliveryWhole(m_lines, period(), db::serverNow(), &why);
    if (path.isEmpty()) {
        ui::warn(why);
        return {};
    }
    return hand({path}, preview) ? QStringList{path} : QStringList();
}
