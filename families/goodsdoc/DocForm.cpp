/*
 * Describes the grid columns of goods and gift documents and keeps the list of document lines in
 * shape. The column functions turn switches and the session's number settings into GridColumn
 * lists. The line functions work by index: scanTarget and duplicateOf only search, with -1 for no
 * match, while keepEmptyLast and removeLine change the list in place.
 */
#include "families/goodsdoc/DocForm.h"
#include "core/Session.h"

namespace goodsdoc {

QList<GridColumn> goodsColumns(const ColumnSwitches& s)
{
    const TSysSet& set = core::session().SysSet;
    auto text = [](const char* f, const char* t, int w, bool editable = false, bool shown = true) {
        return GridColumn{.field = f, .title = t, .width = w, .visible = shown, .readOnly = !editable};
    };
    auto number = [](const char* f, const char* t, int w, int dec, const QString& fmt, bool editable, bool shown,
                     GridColumn::Footer footer = GridColumn::NoFooter) {
        return GridColumn{.field = f, .title = t, .kind = GridColumn::Number, .decimals = dec, .format = fmt,
                          .width = w, .visible = shown, .readOnly = !editable, .footer = footer};
    };
    GridColumn num = number("num", "数量", 70, set.NumDec, set.NumFmt, true, true, GridColumn::Sum);
    GridColumn amount = number("almoney", "金额", 80, set.MoneyDec, set.MoneyFmt, true, true, GridColumn::Sum);
    // Of the number columns only quantity and amount take this switch, so these two are built
    // ahead of the list.
    num.guardMinus = amount.guardMinus = s.guardMinus;
    // Switches hide columns instead of dropping them, so the same fourteen columns come back in
    // the same order each time. Colorid is hidden whatever the switches say.
    return {
        text("Matno", "商品编号", 90, true),
        GridColumn{.field = "Matname", .title = "品名", .width = 150, .readOnly = true, .footer = GridColumn::Count},
        text("GG", "规格", 70, false, s.spec),
        text("Colorid", "颜色", 50, false, false),
        text("zUnit", "单位", 45),
        GridColumn{.field = "Unit", .title = "采购单位", .kind = GridColumn::Combo, .width = 60,
                   .visible = s.purchaseUnit, .readOnly = !s.purchaseUnit},
        number("hsl", "换算率", 55, 4, "0.####", false, s.purchaseUnit),
        number("price", "单价", 70, set.PriceDec, set.PriceFmt, true, true),
        number("discount", "折扣%", 50, 0, "0", s.discounts, s.discounts),
        num,
        number("hsnum", "换算数", 70, 4, "0.####", false, s.purchaseUnit, GridColumn::Sum),
        number("zkMoney", "折扣金额", 80, set.MoneyDec, set.MoneyFmt, false, s.discountAmount, GridColumn::Sum),
        amount,
        text("remark", "备注", 120, true),
    };
}

QList<GridColumn> giftColumns(bool points)
{
    auto number = [](const char* f, const char* t, int w, const char* fmt, bool shown, GridColumn::Footer footer) {
        return GridColumn{.field = f, .title = t, .kind = GridColumn::Number, .decimals = 2, .format = fmt,
                          .width = w, .visible = shown, .readOnly = true, .footer = footer};
    };
    GridColumn num = number("num", "数量", 60, "0", true, GridColumn::Sum);
    // Quantity is the one column from the helper that is changed to whole numbers and opened for
    // editing.
    num.kind = GridColumn::Integer;
    num.readOnly = false;
    return {
        GridColumn{.field = "Matno", .title = "礼品编码", .width = 90},
        GridColumn{.field = "Matname", .title = "礼品名称", .width = 150, .readOnly = true, .footer = GridColumn::Count},
        number("price", "单价", 70, "0.##", true, GridColumn::NoFooter),
        number("jf", "积分", 60, "0.##", points, GridColumn::NoFooter),
        num,
        number("almoney", "合计金额", 80, "0.##", true, GridColumn::Sum),
        number("zjf", "合计积分", 80, "0.##", points, GridColumn::Sum),
        GridColumn{.field = "remark", .title = "备注", .width = 140},
    };
}

// Goods and unit must both match, ignoring case and outer blanks. With a line A01 in unit "箱",
// scanning " a01 " in "箱" finds it, while the same code in "个" gives -1.
int scanTarget(const QList<GoodsLine>& lines, const QString& matno, const QString& unit, bool oneLinePerGoods)
{
    if (!oneLinePerGoods) return -1;
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].matno.trimmed().compare(matno.trimmed(), Qt::CaseInsensitive) == 0
            && lines[i].unit.trimmed().compare(unit.trimmed(), Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int duplicateOf(const QList<GoodsLine>& lines, int line, const QString& matno)
{
    // Lines without a code are not duplicates of each other.
    if (matno.trimmed().isEmpty()) return -1;
    // The line being checked is skipped, or it would match its own code. Unlike scanTarget, the
    // unit plays no part.
    for (int i = 0; i < lines.size(); ++i)
        if (i != line && lines[i].matno.trimmed().compare(matno.trimmed(), Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void keepEmptyLast(QList<GoodsLine>& lines)
{
    // Only the last line is tested; blank lines further up stay as they are.
    if (lines.isEmpty() || lines.last().hasCode()) lines.append(GoodsLine{});
}

void removeLine(FormDoc& doc, int i)
{
    if (i < 0 || i >= doc.lines.size()) return;
    // The ord has to be noted before the line is overwritten or removed. Lines whose ord is 0 or
    // less leave no entry.
    if (doc.lines[i].ord > 0) doc.removedOrds << doc.lines[i].ord;
    // A single remaining line is blanked, not removed, so this function never empties the list.
    if (doc.lines.size() == 1) doc.lines[0] = GoodsLine{};
    else doc.lines.removeAt(i);
}

}
