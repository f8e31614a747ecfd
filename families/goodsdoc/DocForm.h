#pragma once
#include "families/goodsdoc/GoodsLine.h"
#include "core/Pickers.h"
#include "core/SqlFragment.h"
#include "platform/ui/GridColumn.h"
#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QMap>
#include <functional>
#include <optional>

// What a goods-document window holds and what a member tells it: the document as the window
// edits it (header, typed lines, saved lines removed since loading) and the member's descriptor
// (caption, tables, header code fields, line layout, stock strip and preview keys, print
// layout, and its life cycle over the engine). No widgets here.
namespace goodsdoc {

// The header every goods document shows; codes holds the member's own code and name columns
// (warehouses, departments, suppliers) by column name.
struct DocHead {
    QString lsh;
    qint64 ord = 0;                 // 0 until saved
    QDate orderdate;
    QString man, manName;
    QDateTime mandate;
    QString checkman, checkmanName;
    QDateTime checkdate;
    QString remarks;
    QString yslsh;
    Fixed zdiscount;
    int isprint = 0;
    QString flag;
    QMap<QString, QString> codes;

    bool audited() const { return flag == QLatin1String("1"); }
    QString code(const QString& column) const { return codes.value(column).trimmed(); }
};

struct FormDoc {
    DocHead head;
    QList<GoodsLine> lines;
    QList<qint64> removedOrds;      // saved lines removed while editing, deleted by the next save
};

// The chooser of a header code field: the code picked, or nothing.
using CodeChooser = std::function<std::optional<QString>(QWidget* parent)>;
// A typed picker of core/Pickers.h as a code field's chooser.
template <class Request>
CodeChooser chooserOf(Request request = {})
{
    return [request](QWidget* parent) -> std::optional<QString> {
        const auto p = core::pick(request, parent);
        if (!p) return std::nullopt;
        return p->code;
    };
}
// The warehouse chooser of the documents: the warehouses in use only.
inline CodeChooser activeStoreChooser() { return chooserOf(core::StorePick{.activeOnly = true}); }

// A code field of the header with the name looked up beside it (a warehouse).
struct CodeField {
    QString column, nameColumn;     // keys of DocHead::codes
    QString label;
    QString objectName, nameObjectName;
    std::function<QString(const QString& code)> nameOf;   // empty when the code names nothing
    // The chooser of a double-click; without one a double-click opens nothing.
    CodeChooser choose;
    // Filled by another field only (a department that follows its employee): read-only in
    // every state.
    bool neverTyped = false;
    QString neverTypedWhy;          // what a key typed there is told; a default when empty
    QString differsFrom;            // another code field whose name must not be the same
    QString sameMessage;
};

// A second date of the header (a delivery date), kept in DocHead::codes as "yyyy-MM-dd".
struct DateField {
    QString column;                 // key of DocHead::codes
    QString label, objectName;
    int daysAfterDate = 0;          // what a new document proposes: the document date plus these days
};

// A row of the stock strip under the grid: the stock of the current goods in one warehouse.
struct StripRow {
    QString label;
    QString storeColumn, storeNameColumn;
    QColor color;
};

// A key of the line grid that previews what the audit or un-audit does to a warehouse.
struct PreviewKey {
    int key;                        // Qt::Key_F5 ...
    QString storeColumn, storeNameColumn;
    int signBeforeAudit;            // the reverse before an un-audit
};

// A header cell of the print sheet: a fixed label or a header value, trimmed.
struct PrintCell {
    int row, col;
    QString text;                   // a label, when column is empty
    QString column;                 // "lsh", "orderdate", "remarks", "manName" or a key of codes
};
// A printed line column: the field of the grid's layout and its title on the sheet.
struct PrintColumn {
    QString field, title;
};
struct PrintLayout {
    QString workbook;               // beside the program
    QString sheet;
    QString title;                  // the sheet's title; empty: the caption
    QList<PrintCell> cells;
    QList<PrintColumn> columns;     // empty: the columns the grid shows
    int titleRow = 2, headRow = 5;  // the caption; the column titles, lines below them
    // Fixed line fields (columns): no column titles written, the template's stay; the printed
    // lines numbered from 1 and the totals row after them; values as they are, "0" kept.
    bool fixedLines = false;
    // The title is the template's own, "(草稿)" appended while unaudited.
    bool templateTitle = false;
    // The widest line layout: the title rows over A..O, M4:O4 bordered, the page landscape.
    bool widePage = false;
    // Unless every goods keeps one line (SdfsFlag "0"), the lines print summed by goods: the
    // window shows its summary for the print and its stored lines again once the sheet is out.
    bool summed = false;
    // Cells under the total row, whose rows follow the number of lines: belowTotal is the first
    // row under it.
    std::function<QList<PrintCell>(const FormDoc& doc, int belowTotal)> tail;
};

// The member's life cycle over the engine, on the window's value.
struct DocOps {
    std::function<std::optional<FormDoc>(const QString& lsh)> load;
    std::function<std::optional<Problem>(const FormDoc&)> check;
    std::function<Result(FormDoc&)> save;
    std::function<Result(const QString& lsh)> audit, unAudit, remove;
    // A goods code entered on a line: the line priced by the member's rule; nullopt when the
    // document cannot take those goods (outside the scope, no stock row where one is needed).
    std::function<std::optional<GoodsLine>(const FormDoc&, const QString& code)> enterCode;
    // Another unit for a line; false when the goods have no such unit.
    std::function<bool(const FormDoc&, GoodsLine&, const QString& unit)> changeUnit;
    // What a new document starts with besides date and maker (a default site).
    std::function<void(FormDoc&)> begin;
    // Where the cursor goes when begin filled the first code field: another code column; empty:
    // the remark.
    QString beginNext;
};

// What the lines of a member hold: goods, or gifts (code, name, price, points of one gift and a
// whole quantity, picked in the gift chooser; the line amount is price × quantity to the cent).
enum class LineKind { Goods, Gift };

// The gift chooser of a gift member: its list mode and the header column whose site it lists.
struct GiftPicking {
    QString mode = QStringLiteral("all");
    QString siteColumn;             // empty: no site
};

// Which of the shared columns a member shows.
struct ColumnSwitches {
    bool purchaseUnit = false;      // 采购单位, 换算率, 换算数
    bool discounts = true;          // 折扣%
    bool spec = false;              // 规格
    bool discountAmount = false;    // 折扣金额
    bool guardMinus = false;        // 数量, 金额: no "-" typed while the negative-entry switch holds
};
// The line layout shared by the members: "序号" and the hidden key come with the grid, then
// 商品编号 ... 备注 named after the line table's columns.
QList<GridColumn> goodsColumns(const ColumnSwitches& s);
// The gift line layout: 礼品编码, 礼品名称, 单价, 积分, 数量, 合计金额, 合计积分, 备注 (the points
// columns shown with points; hidden they are still carried, saved and printed).
QList<GridColumn> giftColumns(bool points);

struct GoodsDocDesc {
    QString caption;
    QString formName;               // rights key, INI sections
    QString headTable, lineTable;
    QString dateLabel = QStringLiteral("日期：");
    QString dateMissing;
    QList<CodeField> codeFields;
    QString goodsStore;             // the code column of the warehouse the goods chooser needs
    QString goodsStoreMissing;
    // The goods chooser lists only the goods that warehouse stocks, as the member's code look-up
    // takes only those; otherwise every goods item of the operator's categories.
    bool goodsStocked = false;
    QString goodsBuyer;             // the code column of a member: the goods chooser first lists what he bought
    QList<GridColumn> columns;
    bool discounts = true;          // 总折扣 and the discount column
    QList<StripRow> strip;
    QList<PreviewKey> previews;
    bool quantityKey = true;        // F1 opens "修改数量" (members whose F1 previews say false)
    QString queryWindow;            // "查找"
    PrintLayout print;
    DocOps ops;
    // The member's own rows where its header table holds other kinds too: what browsing reaches.
    SqlFragment scope;
    LineKind lineKind = LineKind::Goods;
    GiftPicking gifts;
    // 修改 also for an operator holding GaiDanNo on the form, not the maker alone.
    bool gaiDanEdits = false;
    // The word of the message that refuses a picked goods item a line holds already.
    QString duplicateWord = QStringLiteral("材料编码");
    // Whether SdfsFlag "0" keeps one line per goods; false: the same goods may stand on
    // several lines and 汇总/明细 always show, whatever the shop's switch.
    bool followsSdfsFlag = true;
    // The status bar: a blank panel first, and the keys' legend last (none when empty).
    bool blankStatusPanel = false;
    QString keysLegend = QStringLiteral("F1 修改数量   F5 库存测试");
    // 最前 and 最后 also while no document is shown.
    bool endsWithoutDocument = false;
    std::optional<DateField> secondDate;
    // A typed line code that enterCode refuses: this message (caption "提示框"), the line emptied
    // and the cursor back on the code. Not set: the chooser offers what matches the text.
    std::function<QString(const QString& code)> refusedCode;
    // " 打印 " prints at once (its menu still offers print and preview); false: it only drops
    // the menu down.
    bool printOnClick = false;
    // Browsing, 取消 and 删除 keep an operator without the query-scope right to his own
    // documents; false: every document of the kind.
    bool makerScoped = true;
    // A click right of 品名 on an unfinished line: None leaves the cursor; ToCode puts it on
    // 商品编号 when the code or the name is empty; ToName on 品名 when the line has a code and no name.
    enum class ClickRule { None, ToCode, ToName };
    ClickRule clickRule = ClickRule::None;
    // 0 is a count (a stocktake): a count not typed yet shows empty, and its line is refused at
    // the save until one is given.
    bool zeroIsACount = false;
};

// The window's view of the lines: stored, or summed by goods.
enum class LinesView { Stored, Summary };

// The number a scan adds to: with SdfsFlag "0" an existing line of the same goods and unit;
// -1 when the scan takes a line of its own.
int scanTarget(const QList<GoodsLine>& lines, const QString& matno, const QString& unit, bool oneLinePerGoods);
// The other line that holds the code already (case ignored), -1 when none.
int duplicateOf(const QList<GoodsLine>& lines, int line, const QString& matno);
// Lines end with one empty line, so that the next goods can be typed there.
void keepEmptyLast(QList<GoodsLine>& lines);
// Removes line i as Delete does: a saved line is queued for deletion; the only line is emptied.
void removeLine(FormDoc& doc, int i);

}
