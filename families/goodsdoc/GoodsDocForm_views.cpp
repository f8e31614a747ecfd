/*
 * Draws m_doc.lines into the grid and keeps the total and the stock strip in step with them. The
 * lines in m_doc are the source: drawLines resets the whole grid, while syncLines and drawLine
 * touch single rows, and each way ends in showTotals. The summary and stored views swap the
 * contents of m_doc.lines itself, with m_view and m_sumLsh recording which kind is there and for
 * which document. The strip remembers the goods code and unit it last showed to avoid asking for
 * the same stock again.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/db/LockWait.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QLabel>
#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <QTableWidget>

// The lines of the goods-document window as it shows them: drawn from the value, the totals, the
// stock strip under the grid, and the summed (汇总) and stored (明细) views.

using namespace goodsdoc;
using namespace goodsdoc::form;

namespace goodsdoc::form {

// A line's value of a column, as the grid and the print sheet show it; nothing for a line
// without goods code.
QVariant lineValue(const GoodsLine& l, const QString& field)
{
    // A remark is the exception: it shows even on a line without a code.
    if (!l.hasCode()) return field == QLatin1String("remark") && !l.remark.isEmpty() ? QVariant(l.remark) : QVariant();
    auto fx = [](Fixed f) { return QVariant::fromValue(f); };
    // Callers spell the names differently, "Matno" or "GG" for example, so the comparison is made
    // in lower case. An unknown name falls through to an empty value.
    const QString f = field.toLower();
    if (f == "matno") return l.matno;
    if (f == "remark") return l.remark;
    if (f == "num") return fx(l.num);
    // A code that found no goods shows only what was typed.
    if (!l.hasGoods()) return {};
    if (f == "matname") return l.matname;
    if (f == "gg") return l.gg;
    if (f == "colorid") return l.colorid;
    if (f == "zunit") return l.zunit;
    if (f == "unit") return l.unit;
    if (f == "hsl") return fx(l.hsl);
    if (f == "price") return fx(l.price);
    if (f == "discount") return fx(l.discount);
    // This value, zkmoney, almoney and zjf are worked out by the line on each call, so they follow
    // its current figures.
    if (f == "hsnum") return fx(l.hsnum());
    if (f == "zkmoney") return fx(l.zkMoney());
    if (f == "almoney") return fx(l.almoney());
    if (f == "jf") return fx(l.jf);
    if (f == "zjf") return fx(l.points());
    return {};
}

}

void GoodsDocForm::drawLines()
{
    // One reset of the grid for the whole document: a long document opens at once.
    QList<QSqlRecord> rows;
    rows.reserve(m_doc.lines.size());
    for (const GoodsLine& l : m_doc.lines) {
        // The first tick comes while the 256th line is built, then one every 256 lines; shorter
        // documents never reach it.
        if (rows.size() % 256 == 255) db::workTick();
        QSqlRecord r;
        QSqlField key("ord");
        // An unsaved line gets an empty key rather than 0.
        key.setValue(l.ord > 0 ? QVariant(l.ord) : QVariant());
        r.append(key);
        for (const GridColumn& c : m_desc.columns) {
            QSqlField f(c.field);
            f.setValue(cellValue(m_desc, l, c.field));
            r.append(f);
        }
        rows << r;
    }
    // The current cell is read before the reset and restored after it, provided that the line
    // still exists.
    const int line = AdvstGrid1->currentLine();
    const QString field = AdvstGrid1->currentField();
    // The flag is raised just around the window's own writes to the grid, here as in syncLines and
    // drawLine; a new write belongs inside it too.
    d->drawing = true;
    AdvstGrid1->setLines(rows);
    d->drawing = false;
    if (line >= 0 && line < AdvstGrid1->lineCount()) AdvstGrid1->setCurrent(line, field.isEmpty() ? "Matno" : field);
    showTotals();
}

void GoodsDocForm::syncLines()
{
    // Lines added at the end are drawn alone: an open cell editor stays where it is.
    const int had = AdvstGrid1->lineCount();
    if (had > m_doc.lines.size()) {
        drawLines();
        return;
    }
    if (had < m_doc.lines.size()) {
        d->drawing = true;
        // The counts must agree before the loop below, because drawLine calls back here when they
        // differ. With 3 rows drawn and 5 lines held, the grid grows to 5 and all five are then
        // filled.
        AdvstGrid1->setLineCount(int(m_doc.lines.size()));
        d->drawing = false;
    }
    for (int i = 0; i < m_doc.lines.size(); ++i) drawLine(i);
}

void GoodsDocForm::drawLine(int i)
{
    if (i < 0 || i >= m_doc.lines.size()) return;
    if (AdvstGrid1->lineCount() != m_doc.lines.size()) {
        syncLines();
        return;
    }
    const GoodsLine& l = m_doc.lines[i];
    d->drawing = true;
    AdvstGrid1->setOrd(i, l.ord > 0 ? QVariant(l.ord) : QVariant());
    for (const GridColumn& c : m_desc.columns) {
        const QVariant v = cellValue(m_desc, l, c.field);
        // A number is stored as a Fixed beside its display text, so the cell keeps the value apart
        // from its formatting.
        if (c.numeric() && v.isValid())
            AdvstGrid1->setValue(i, c.field, Fixed::fromVariant(v), c.display(v));
        else
            AdvstGrid1->setText(i, c.field, db::text(v));
    }
    d->drawing = false;
    showTotals();
}

void GoodsDocForm::showTotals()
{
    // The total is taken from the lines in m_doc, not from the text in the cells.
    const GoodsTotals t = totals(m_doc.lines);
    StaticText8->setText(t.qty.format(sys().NumFmt));
    emit linesDrawn();
}

void GoodsDocForm::showStrip(int line)
{
    if (m_desc.strip.isEmpty()) return;
    auto put = [&](int r, int c, const QString& text) {
        auto* item = Sg2->item(r, c);
        if (!item) Sg2->setItem(r, c, item = new QTableWidgetItem);
        item->setText(text);
    };
    // The strip's columns follow the grid's: its label under the serial, then one per grid column.
    auto at = [this](const char* field) { return AdvstGrid1->columnOf(field) + 1; };
    // Strip column c copies grid column c - 1. This comes before the checks on the line, so widths
    // and hidden columns follow the grid even when no stock is shown.
    for (int c = 1; c < Sg2->columnCount() && c - 1 < AdvstGrid1->model()->columnCount(); ++c) {
        Sg2->setColumnWidth(c, AdvstGrid1->columnWidth(c - 1));
        Sg2->setColumnHidden(c, AdvstGrid1->isColumnHidden(c - 1));
    }
    // A line without goods leaves the strip as it was.
    if (line < 0 || line >= m_doc.lines.size() || !m_doc.lines[line].hasGoods()) return;
    const GoodsLine& l = m_doc.lines[line];
    // The same goods in the same unit need no query. If only the unit differs, the goods cells
    // stay and just the unit, factor and stock cells are written again.
    const bool same = d->stripCode.compare(l.matno, Qt::CaseInsensitive) == 0;
    if (same && d->stripUnit == l.unit) return;
    try {
        for (int r = 0; r < m_desc.strip.size(); ++r) {
            const StripRow& s = m_desc.strip[r];
            if (!same) {
                for (int c = 2; c < Sg2->columnCount(); ++c) put(r, c, {});
                put(r, 0, l.matno);
                for (const char* f : {"Matno", "Matname", "GG", "Colorid", "zUnit"}) put(r, at(f), db::text(lineValue(l, f)));
                put(r, at("almoney"), m_doc.head.codes.value(s.storeNameColumn));
            }
            put(r, at("Unit"), l.unit);
            put(r, at("hsl"), l.hsl.format("0.####"));
            const std::optional<Fixed> stock = stockNum(m_doc.head.code(s.storeColumn), l.matno);
            put(r, at("hsnum"), stock ? stock->format("0.####") : QString());
            // A stock of 120 with hsl 12 shows as 10. A zero hsl can't divide, so the stock itself
            // is shown; an unknown stock stays blank.
            const QString inUnit = !stock ? QString() : l.hsl.isZero() ? stock->format("0.##") : (*stock / l.hsl).format("0.##");
            put(r, at("num"), inUnit);
            // The item exists because put() has just created it or written to it.
            QTableWidgetItem* item = Sg2->item(r, at("num"));
            item->setForeground(s.color);
            QFont f = item->font();
            f.setBold(true);
            item->setFont(f);
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    // Remembered only once every row is filled, so that after a database error this line is not
    // taken as already shown.
    d->stripCode = l.matno;
    d->stripUnit = l.unit;
}

void GoodsDocForm::clearDocument()
{
    m_doc = FormDoc{};
    // One blank line is kept so that there is a first cell to make current below.
    m_doc.lines = {GoodsLine{}};
    m_view = LinesView::Stored;
    m_sumLsh.clear();
    showHead();
    Edtisprint->setText("0");
    drawLines();
    AdvstGrid1->setCurrent(0, "Matno");
    // The cells are blanked below, so the remembered goods must go too; otherwise showStrip would
    // take the same code and unit as still shown and return early.
    d->stripCode.clear();
    d->stripUnit.clear();
    for (int r = 0; r < Sg2->rowCount(); ++r)
        for (int c = 2; c < Sg2->columnCount(); ++c)
            if (auto* item = Sg2->item(r, c)) item->setText({});
    if (Sg2->rowCount() > 0 && Sg2->item(0, 0)) Sg2->item(0, 0)->setText({});
}

void GoodsDocForm::showSummary()
{
    const QString lsh = m_doc.head.lsh;
    if (lsh.isEmpty() || (m_view == LinesView::Summary && m_sumLsh == lsh)) return;
    try {
        QList<GoodsLine> lines = summaryLines(m_desc.lineTable, lsh);
        if (lines.isEmpty()) return;
        // The summed lines replace the stored ones in m_doc, so totals and printing work on them
        // as well. This happens only after the query has succeeded; an error or an empty result
        // leaves the current view alone.
        m_doc.lines = lines;
        m_view = LinesView::Summary;
        m_sumLsh = lsh;
        drawLines();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

void GoodsDocForm::showDetail()
{
    const QString lsh = m_doc.head.lsh;
    if (lsh.isEmpty() || m_view != LinesView::Summary || m_sumLsh != lsh) return;
    try {
        // Only the lines are taken from the loaded document; the head in the window stays.
        if (const std::optional<FormDoc> doc = m_desc.ops.load(lsh)) m_doc.lines = doc->lines;
        if (m_doc.lines.isEmpty()) m_doc.lines = {GoodsLine{}};
        // The view changes only after the load, so a database error leaves it marked as a summary
        // and the key can be tried again.
        m_view = LinesView::Stored;
        m_sumLsh.clear();
        drawLines();
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}
