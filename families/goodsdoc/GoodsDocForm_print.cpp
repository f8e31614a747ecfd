/*
 * Turns the open document into a sheet of cells, titles and rows, and hands it to
 * printDocumentSheet to be printed, previewed or exported. For summed printing the summary is
 * first loaded into the window, because the rows are read from the same m_doc.lines the grid
 * draws; the stored lines are asked for again after a run without error. A print or preview
 * reported as handed over is then counted, and the new count goes into the head.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/DocPrint.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QLineEdit>

// The goods-document window's print: the document into the member's print sheet, printed,
// previewed or exported.

using namespace goodsdoc;
using namespace goodsdoc::form;

void GoodsDocForm::PrintDocument(const QString& mode)
{
    if (m_doc.head.lsh.isEmpty() || m_desc.print.sheet.isEmpty()) return;
    const bool out = mode.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    const bool summed = m_desc.print.summed && !oneLinePerGoods(m_desc);
    if (summed) showSummary();
    PrintSheet sheet;
    // An unaudited document is marked as a draft; with templateTitle set the mark is all that goes
    // into the title.
    const QString draft = m_doc.head.audited() ? QString() : QStringLiteral("(草稿)");
    sheet.title = m_desc.print.templateTitle ? draft
                                             : (m_desc.print.title.isEmpty() ? m_desc.caption : m_desc.print.title) + draft;
    for (const PrintCell& c : m_desc.print.cells) {
        QString v = c.text;
        if (!c.column.isEmpty()) {
            const DocHead& h = m_doc.head;
            // A column other than these four is looked up among the head's codes.
            v = c.column == "lsh"         ? h.lsh
                : c.column == "orderdate" ? h.orderdate.toString("yyyy-MM-dd")
                : c.column == "remarks"   ? h.remarks
                : c.column == "manName"   ? h.manName
                                          : h.codes.value(c.column);
        }
        // A label followed by its value in one cell ("交货日期:" and the date).
        if (!c.column.isEmpty() && !c.text.isEmpty()) v = c.text + v.trimmed();
        sheet.cells << PrintCell{.row = c.row, .col = c.col, .text = v.trimmed()};
    }
    // The columns the grid shows, from the serial on, and the footer line.
    QList<GridColumn> shown;
    sheet.titles << QStringLiteral("序号");
    for (const GridColumn& c : m_desc.columns)
        if (m_desc.print.columns.isEmpty() && !AdvstGrid1->isColumnHidden(AdvstGrid1->columnOf(c.field))) {
            shown << c;
            sheet.titles << c.title;
        }
    // A member's own print columns, shown on the screen or not.
    for (const PrintColumn& p : m_desc.print.columns)
        for (const GridColumn& c : m_desc.columns)
            if (c.field == p.field) {
                // These follow the order of print.columns, not of the grid, and carry the member's
                // print title.
                shown << c;
                sheet.titles << p.title;
            }
    // Fixed lines keep a "0" and number the printed lines one after another, the totals row too.
    const bool fixed = m_desc.print.fixedLines;
    // Only a bare "0" is blanked; "0.00" stays.
    auto cell = [fixed](const QString& t) {
        return !fixed && t.trimmed() == QLatin1String("0") ? QString() : t.trimmed();
    };
    for (int i = 0; i < m_doc.lines.size(); ++i) {
        if (!m_doc.lines[i].hasCode()) continue;
        QStringList row{QString::number(fixed ? sheet.rows.size() + 1 : i + 1)};
        for (const GridColumn& c : shown) {
            const QVariant v = lineValue(m_doc.lines[i], c.field);
            row << cell(c.numeric() ? c.display(v) : db::text(v));
        }
        sheet.rows << row;
    }
    QStringList foot{fixed ? QString::number(sheet.rows.size() + 1) : QStringLiteral("合计:")};
    const GoodsTotals t = totals(m_doc.lines);
    for (const GridColumn& c : shown) {
        const QString f = c.field.toLower();
        // The footer is not yet in sheet.rows, so the size shown under matname counts the goods
        // lines alone.
        foot << (f == "num" ? cell(t.qty.format(sys().NumFmt))
                 : f == "almoney" ? cell(t.amount.format(sys().MoneyFmt))
                 : f == "matname" ? QString::number(sheet.rows.size())
                 : f == "matno" && fixed ? QStringLiteral("合计:")
                                  : QString());
    }
    sheet.rows << foot;
    // The footer is counted by now: with headRow 5 and three goods lines the tail is given 5 + 1 +
    // 4 = 10.
    if (m_desc.print.tail) sheet.cells << m_desc.print.tail(m_doc, m_desc.print.headRow + 1 + int(sheet.rows.size()));

    // "out" matches in any case, "Preview" only as written, and any other mode prints.
    const PrintOutcome r = printDocumentSheet(m_desc.print, sheet, out ? PrintMode::Export
                                                                     : mode == QLatin1String("Preview") ? PrintMode::Preview
                                                                                                        : PrintMode::Print);
    // A sheet that did not go out leaves the summary on the screen.
    if (!r.error.isEmpty()) {
        ui::message(r.error, kHint, ui::Icon::Warning);
        return;
    }
    if (summed) showDetail();
    if (out || !r.handedOver) return;
    try {
        const int n = countPrint(m_desc.headTable, m_doc.head.lsh);
        // A negative count leaves the head and its field as they were.
        if (n >= 0) {
            m_doc.head.isprint = n;
            Edtisprint->setText(QString::number(n));
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}
