/*
 * Takes line entry into the document value and has the lines drawn again from it. Typed cells wait
 * in d->edits until takeEdits passes each to cellEdited, which sends a code through enterCode and
 * sets other fields on the line. Goods picks and scans use enterCode as well, while gift picks
 * fill their lines from the picked record. d->chooserLine and d->codeRefusals carry a failed code
 * from cellEdited and refuseCode to endOpenEntry, which has to settle it before an action may go
 * on. Keys and double-clicks come in through eventFilter.
 */
#include "families/goodsdoc/GoodsDocFormPrivate.h"
#include "platform/ui/Later.h"
#include "core/DocServices.h"
#include "core/Pickers.h"
#include "families/goodsdoc/DocLookups.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/InputQuery.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedLines.h"
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QToolButton>

// Line entry of the goods-document window: codes typed or picked, cells taken into the value,
// the scanner, the grid's keys (Delete, Enter, F1, the member's preview keys) and double-clicks.

using namespace goodsdoc;
using namespace goodsdoc::form;

// Puts the goods of a code on line i, which must exist, and returns true only when they were
// found. An empty code strips the line of its goods. Except for a duplicate the line is not
// redrawn here, so callers draw it; a database error from the lookup passes through to them before
// the line is overwritten.
bool GoodsDocForm::enterCode(int i, const QString& code)
{
    GoodsLine& l = m_doc.lines[i];
    // ord, count and remark survive; all else goes back to its defaults. An unknown code is kept
    // in matno so that AddGoodsLines can hand it to the chooser as search text.
    auto forget = [&](const QString& keep) {
        GoodsLine blank{.ord = l.ord, .matno = keep, .num = l.num, .remark = l.remark};
        l = blank;
    };
    if (code.isEmpty()) {
        forget({});
        return false;
    }
    if (oneLinePerGoods(m_desc) || gifts()) {
        if (const int other = duplicateOf(m_doc.lines, i, code); other >= 0) {
            // The line is emptied before the message, so a later look at it finds no code and
            // cellEdited opens no chooser for a duplicate. The cursor goes to the line that holds
            // the code already.
            forget({});
            drawLine(i);
            ui::message(gifts() ? QStringLiteral("该礼品已存在,请输入下一条数据")
                                : QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"),
                        kBox, ui::Icon::Warning);
            AdvstGrid1->setCurrent(other, "Matno");
            return false;
        }
    }
    const std::optional<GoodsLine> found = m_desc.ops.enterCode(m_doc, code);
    if (!found) {
        forget(code);
        return false;
    }
    GoodsLine n = *found;
    n.ord = l.ord;
    n.remark = l.remark;
    // A gift found on a line without a quantity counts one. Goods found over no count await one;
    // a count given before stays the line's.
    n.setNum(gifts() && l.num.isZero() ? Fixed(1) : l.num);
    // Read from the old line, so it has to stand before l is replaced. Goods over a count of 0 now
    // await one; over a count of 5 they keep whatever flag the line had. cellValue uses the flag
    // to show an empty cell where 0 is a count.
    n.countAwaited = l.countAwaited || l.num.isZero();
    if (!m_desc.discounts) n.setDiscount(Fixed(100));
    l = n;
    return true;
}

// Drops the code but keeps ord, count and remark. The refusal is counted, not returned, because it
// happens deep inside takeEdits; endOpenEntry compares the counter before and after to learn of
// it.
void GoodsDocForm::refuseCode(int i, const QString& message)
{
    GoodsLine& l = m_doc.lines[i];
    l = GoodsLine{.ord = l.ord, .num = l.num, .remark = l.remark};
    drawLine(i);
    ++d->codeRefusals;
    ui::message(message, kBox, ui::Icon::Warning);
    AdvstGrid1->setCurrent(i, "Matno");
    // After the key that committed the code has moved the cursor on: the code cell again, and
    // the keys with it, also where the message box handed them back to an editor since gone.
    ui::later(this, [this, i] {
        if (i >= m_doc.lines.size()) return;
        AdvstGrid1->setCurrent(i, "Matno");
        AdvstGrid1->setFocus();
    });
}

void GoodsDocForm::takeEdits()
{
    // Each edit leaves the queue before it is handled, so one that opens a message box cannot be
    // taken a second time, and edits added meanwhile are still reached by this loop.
    while (!d->edits.isEmpty()) {
        const auto [line, field] = d->edits.takeFirst();
        cellEdited(line, field);
    }
}

// Runs once per failed code, although both the delayed call and endOpenEntry may ask for it:
// whoever comes first resets chooserLine, and the other finds no match. The reset comes before the
// chooser opens, so a delayed call that arrives while it is open does nothing.
void GoodsDocForm::offerGoodsFor(int line)
{
    if (d->chooserLine != line) return;
    d->chooserLine = -1;
    AddGoodsLines(line);
}

bool GoodsDocForm::endOpenEntry()
{
    if (!editing()) return true;
    const int refusals = d->codeRefusals;
    // The entry open where the window's own focus is (a header box, a cell), active or not.
    if (!ui::endOpenEntry(this) || !AdvstGrid1->commitOpenEditor()) return false;
    // Brings the committed cell into the value now; chooserLine below is only right after that.
    takeEdits();
    if (d->codeRefusals != refusals) return false;
    const int line = d->chooserLine;
    if (line < 0) return true;
    const QString code = line < m_doc.lines.size() ? m_doc.lines[line].matno.trimmed() : QString();
    offerGoodsFor(line);
    if (line < m_doc.lines.size() && m_doc.lines[line].hasGoods()) return true;
    // The chooser closed without goods: the action that waited for them stops, and says why.
    ui::message("\"" + code + "\" 商品编码不存在,请重新输入！", kBox, ui::Icon::Warning);
    if (line < m_doc.lines.size()) {
        AdvstGrid1->setCurrent(line, "Matno");
        AdvstGrid1->setFocus();
    }
    return false;
}

// Moves the text of one cell into line i of the value. An index outside the lines is ignored, and
// while the window is not editing the line is redrawn, which drops the typed text. Figures that
// cannot be read or stored leave the line as it was.
void GoodsDocForm::cellEdited(int i, const QString& field)
{
    if (i < 0 || i >= m_doc.lines.size()) return;
    if (!editing()) {
        drawLine(i);
        return;
    }
    const QString text = AdvstGrid1->text(i, field).trimmed();
    // Not used for a code: keepEmptyLast may resize the list and leave this reference dangling, so
    // that branch indexes m_doc.lines again.
    GoodsLine& l = m_doc.lines[i];
    try {
        if (field == QLatin1String("Matno")) {
            const bool found = enterCode(i, text);
            if (found) keepEmptyLast(m_doc.lines);
            syncLines();
            // hasCode tells an unknown code, which enterCode leaves in the line, from a duplicate,
            // which it removed with a message of its own.
            if (!found && !text.isEmpty() && !m_doc.lines[i].hasGoods() && m_doc.lines[i].hasCode()) {
                if (m_desc.refusedCode) {
                    refuseCode(i, m_desc.refusedCode(text));
                    return;
                }
                // A code that names no goods the document can take: the chooser offers what matches,
                // once the key that ended the code is handled (or at once for an action waiting).
                d->chooserLine = i;
                ui::later(this, [this, i] { offerGoodsFor(i); });
            }
            showStrip(i);
            return;
        }
        if (field == QLatin1String("Unit")) {
            if (l.hasGoods() && !text.isEmpty() && m_desc.ops.changeUnit) m_desc.ops.changeUnit(m_doc, l, text);
        } else if (field == QLatin1String("remark")) {
            l.remark = text;
        } else {
            bool ok = text.isEmpty();
            const Fixed v = ok ? Fixed() : Fixed::fromString(text, &ok);
            // Gifts are counted whole: 1.5 differs from its value rounded to no places and is
            // refused, 2 passes.
            const bool wholeOnly = gifts() && field == QLatin1String("num");
            if (!ok || (field == QLatin1String("price") && v < Fixed()) || (wholeOnly && v.rounded(0) != v)) {
                drawLine(i);
                ui::message(ui::beyondColumnPlaces(text) ? ui::tooLargeForColumn(text) : ui::notANumber(text), kBox,
                            ui::Icon::Warning);
                return;
            }
            // A setter may change more of the line than its own field, so the whole line is kept
            // to put back.
            const GoodsLine before = l;
            if (field == QLatin1String("price")) l.setPrice(v);
            else if (field == QLatin1String("discount")) l.setDiscount(v.rounded(discountPlaces()));
            else if (field == QLatin1String("num")) l.countGiven(v);
            else if (field == QLatin1String("almoney")) typeAmount(l, v.rounded(2), m_doc.head.zdiscount);
            // A line (or header total) the database could not store is refused here, not at the save.
            if (!linesFitColumns(m_doc.lines)) {
                l = before;
                drawLine(i);
                ui::message(ui::tooLargeForColumn(text), kBox, ui::Icon::Warning);
                return;
            }
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    // Also reached after a database error, so the cell shows the value again and not the typed
    // text.
    drawLine(i);
    showStrip(i);
}

// Picks fill the lines from this one downward, replacing goods that stand there. Three codes
// picked on line index 2 go to 2, 3 and 4; enterCode keeps the count and remark each line had, and
// lines are added when the list runs out.
void GoodsDocForm::AddGoodsLines(int line)
{
    if (!editing() || line < 0 || line >= m_doc.lines.size()) return;
    if (gifts()) {
        AddGiftLines(line);
        return;
    }
    const CodeField* store = nullptr;
    for (const CodeField& f : m_desc.codeFields)
        if (f.column == m_desc.goodsStore) store = &f;
    // Tests the store's name, not its code, so a code that was not found counts as missing too.
    if (store && m_doc.head.codes.value(store->nameColumn).trimmed().isEmpty()) {
        ui::message(m_desc.goodsStoreMissing, kBox, ui::Icon::Warning);
        d->codes.value(store->column)->setFocus();
        return;
    }
    const std::optional<core::Picked> picked = core::pick(
        core::GoodsMultiPick{.mode = store && m_desc.goodsStocked ? QStringLiteral("Kc_matlb") : QStringLiteral("matlb"),
                             .storeNo = store ? m_doc.head.code(store->column) : QString(),
                             .text = m_doc.lines[line].matno.trimmed(),
                             .buyer = m_desc.goodsBuyer.isEmpty() ? QString() : m_doc.head.code(m_desc.goodsBuyer)},
        this);
    if (!picked) return;
    const QStringList codes = picked->codes.isEmpty() ? QStringList{picked->code} : picked->codes;
    int at = line;
    try {
        for (const QString& code : codes) {
            if (code.trimmed().isEmpty()) continue;
            if (oneLinePerGoods(m_desc)) {
                // Checked before enterCode so that the message can name the line, counted from 1.
                // The picks stop here; those placed earlier stay.
                if (const int other = duplicateOf(m_doc.lines, at, code); other >= 0) {
                    drawLines();
                    ui::message("\"" + m_desc.duplicateWord + "\"" + code + "与第" + QString::number(other + 1) + "行重复", kBox,
                                ui::Icon::Warning);
                    AdvstGrid1->setCurrent(other, "Matno");
                    return;
                }
            }
            if (at >= m_doc.lines.size()) m_doc.lines.append(GoodsLine{});
            // The result is not looked at: a code without goods still takes its line and the next
            // pick goes below it.
            enterCode(at, code.trimmed());
            ++at;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    keepEmptyLast(m_doc.lines);
    drawLines();
    AdvstGrid1->setCurrent(line, m_desc.columns.value(6).visible ? "hsl" : "num");
    showStrip(line);
}

// Builds each line straight from the picked record without a lookup by enterCode, keeping ord,
// remark and a count already given; a count of 0 becomes 1.
void GoodsDocForm::AddGiftLines(int line)
{
    if (!editing() || line < 0 || line >= m_doc.lines.size()) return;
    const QString site = m_desc.gifts.siteColumn.isEmpty() ? QString() : m_doc.head.code(m_desc.gifts.siteColumn);
    const auto picked = core::pick(
        core::GiftsPick{.mode = m_desc.gifts.mode, .siteCode = site, .codeFilter = m_doc.lines[line].matno.trimmed()},
        this);
    if (!picked) return;
    // Picks fill the lines from this one down; a gift the document holds already stops them there.
    int at = line;
    for (const core::PickedGift& g : *picked) {
        if (g.code.trimmed().isEmpty()) continue;
        // Compared without regard to case or outer spaces, and against lines filled by this very
        // pick, so a gift picked twice is caught as well.
        for (int i = 0; i < m_doc.lines.size(); ++i)
            if (m_doc.lines[i].matno.trimmed().compare(g.code.trimmed(), Qt::CaseInsensitive) == 0) {
                keepEmptyLast(m_doc.lines);
                drawLines();
                ui::message("礼品" + m_doc.lines[i].matno.trimmed() + "-" + m_doc.lines[i].matname.trimmed() + "与第"
                                + QString::number(i + 1) + "行重复",
                            kBox, ui::Icon::Warning);
                AdvstGrid1->setCurrent(i, "Matno");
                return;
            }
        if (at >= m_doc.lines.size()) m_doc.lines.append(GoodsLine{});
        GoodsLine& l = m_doc.lines[at];
        GoodsLine n{.ord = l.ord, .matno = g.code.trimmed(), .matname = g.name.trimmed(), .price = g.dj,
                    .discount = Fixed(100), .num = l.num.isZero() ? Fixed(1) : l.num, .remark = l.remark};
        n.jf = g.jf;
        l = n;
        ++at;
    }
    keepEmptyLast(m_doc.lines);
    drawLines();
    AdvstGrid1->setCurrent(std::max(line, at - 1), "num");
}

// Turns one barcode into one more piece: it finds the goods, then either raises the count of a
// matching line or places the goods on the last line if that is empty, else on a new one. Whether
// the barcode box or the count cell has the focus afterwards depends on ckb_txm.
void GoodsDocForm::scan()
{
    if (!editing()) return;
    const QString text = EdtBarcode->text().trimmed();
    if (text.isEmpty()) {
        ui::message(QStringLiteral("条形码等于空,请重新输入！"), kHint, ui::Icon::Warning);
        return;
    }
    int row = -1;
    try {
        QString matno, unit;
        const BarcodeHit hit = findGoodsByBarcode(text);
        if (hit.kind == BarcodeHit::None) {
            ui::message(QStringLiteral("条形码不存在?"), kHint, ui::Icon::None);
            EdtBarcode->clear();
            return;
        }
        if (hit.kind == BarcodeHit::Several) {
            const std::optional<core::Picked> p = core::pick(core::GoodsPick{.mode = "all", .text = text}, this);
            if (!p) {
                EdtBarcode->clear();
                return;
            }
            matno = p->code;
        } else {
            matno = hit.matno;
            unit = hit.unit;
        }
        row = scanTarget(m_doc.lines, matno, unit.isEmpty() ? QString() : unit, oneLinePerGoods(m_desc));
        // Under one line per goods, goods chosen without a unit are looked up by code alone; -1 is
        // no line's index, so none is left out of the search.
        if (row < 0 && unit.isEmpty() && oneLinePerGoods(m_desc)) row = duplicateOf(m_doc.lines, -1, matno);
        if (row >= 0) {
            GoodsLine& l = m_doc.lines[row];
            const GoodsLine before = l;
            l.countGiven(l.num + Fixed(1));
            if (!linesFitColumns(m_doc.lines)) {
                // One more piece would leave the columns: the count stays.
                l = before;
                EdtBarcode->clear();
                ui::message(ui::tooLargeForColumn((before.num + Fixed(1)).format("0.####")), kBox, ui::Icon::Warning);
                return;
            }
        } else {
            if (m_doc.lines.isEmpty() || m_doc.lines.last().hasCode()) m_doc.lines.append(GoodsLine{});
            row = int(m_doc.lines.size()) - 1;
            if (enterCode(row, matno)) {
                if (core::session().UserMode.UseCgUnit && !unit.isEmpty() && m_desc.ops.changeUnit)
                    m_desc.ops.changeUnit(m_doc, m_doc.lines[row], unit);
                m_doc.lines[row].countGiven(m_doc.lines[row].num + Fixed(1));
            }
            keepEmptyLast(m_doc.lines);
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    drawLines();
    EdtBarcode->clear();
    // Still -1 only when a lookup failed with a database error.
    if (row < 0) return;
    AdvstGrid1->setCurrent(row, "num");
    showStrip(row);
    if (!ckb_txm->isChecked() && m_doc.lines[row].hasGoods()) {
        // A count to type: the cell is opened; Enter there comes back here.
        d->countAfterScan = true;
        AdvstGrid1->setFocus();
        AdvstGrid1->edit(AdvstGrid1->currentIndex());
    } else {
        EdtBarcode->setFocus();
    }
}

void GoodsDocForm::deleteLine()
{
    const int i = AdvstGrid1->currentLine();
    if (!editing() || i < 0 || i >= m_doc.lines.size()) return;
    const QString field = AdvstGrid1->currentField();
    removeLine(m_doc, i);
    drawLines();
    // One column to the left, but never before Matno. The line index is held to the last one:
    // index 4 with four lines left becomes 3.
    const int col = std::max(AdvstGrid1->columnOf(field) - 1, AdvstGrid1->columnOf("Matno"));
    AdvstGrid1->setCurrent(std::min(i, int(m_doc.lines.size()) - 1), AdvstGrid1->fieldOf(col));
}

void GoodsDocForm::changeQuantity()
{
    const int i = AdvstGrid1->currentLine();
    if (!editing() || m_doc.head.audited() || i < 0 || i >= m_doc.lines.size() || !m_doc.lines[i].hasGoods()) return;
    QString v = m_doc.lines[i].num.format(sys().NumFmt);
    if (!InputQueryEx(QStringLiteral("修改数量"), m_doc.lines[i].matname + " (" + m_doc.lines[i].unit + ")", v, false))
        return;
    if (ui::looksLikeScan(v)) {
        // The count stays; the scan is for the barcode field.
        if (EdtBarcode->isVisible() && !EdtBarcode->isReadOnly()) EdtBarcode->setFocus();
        ui::message(ui::scanRefusal(v.trimmed()), kBox, ui::Icon::Warning);
        return;
    }
    // Read as the quantity cell reads it: more places than the column keeps are refused, not rounded.
    const ui::NumberReading r = ui::readNumber(v, std::clamp(sys().NumDec, 0, 4), gifts());
    if (!r.refusal.isEmpty() || r.text.isEmpty()) {
        ui::message(r.text.isEmpty() && r.refusal.isEmpty() ? ui::notANumber(v.trimmed()) : r.refusal, kBox,
                    ui::Icon::Warning);
        return;
    }
    GoodsLine& l = m_doc.lines[i];
    const GoodsLine before = l;
    l.countGiven(Fixed::fromString(r.text));
    if (!linesFitColumns(m_doc.lines)) {
        l = before;
        ui::message(ui::tooLargeForColumn(v), kBox, ui::Icon::Warning);
        return;
    }
    drawLine(i);
}

// The sign follows from which audit button can be used: with un-audit on offer the effect is the
// reverse, so a signBeforeAudit of -1 becomes 1. With neither usable sign stays 0 and nothing
// opens.
void GoodsDocForm::preview(const PreviewKey& k)
{
    int sign = 0;
    if (SpeedButtonCheck->isVisible() && SpeedButtonCheck->isEnabled()) sign = k.signBeforeAudit;
    else if (SpeedButtonUnCheck->isVisible() && SpeedButtonUnCheck->isEnabled()) sign = -k.signBeforeAudit;
    if (sign == 0) return;
    try {
        core::ShowKcCheck(m_desc.lineTable, m_desc.headTable, m_doc.head.lsh, m_doc.head.code(k.storeColumn),
                          m_doc.head.codes.value(k.storeNameColumn), sign, this);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

// Preview keys are tried first and so win over the fixed keys below. True means the key is used
// up; Alt and Ctrl combinations always pass on.
bool GoodsDocForm::gridKey(QKeyEvent* e)
{
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    for (const PreviewKey& k : m_desc.previews)
        if (e->key() == k.key) {
            preview(k);
            return true;
        }
    // Keys of an open cell editor reach the editor, not the grid.
    const QWidget* focus = QApplication::focusWidget();
    const bool open = focus && focus != AdvstGrid1 && AdvstGrid1->isAncestorOf(focus);
    const int i = AdvstGrid1->currentLine();
    const QString field = AdvstGrid1->currentField();
    switch (e->key()) {
    case Qt::Key_Delete:
        // In an open editor Delete removes a character, not the line.
        if (open) return false;
        deleteLine();
        return true;
    case Qt::Key_Insert:
        return true;
    case Qt::Key_Down:
        // A remark runs on into the next line while that one has none.
        if (editing() && !open && field == QLatin1String("remark") && i >= 0 && i + 1 < m_doc.lines.size()
            && !m_doc.lines[i].remark.trimmed().isEmpty() && m_doc.lines[i + 1].remark.trimmed().isEmpty()) {
            m_doc.lines[i + 1].remark = m_doc.lines[i].remark;
            drawLine(i + 1);
        }
        // False with or without a copy, so the cursor still moves down.
        return false;
    default:
        return false;
    }
}

// True means Enter is dealt with here, false leaves it to the caller. The steps come in order:
// chooser, remark text, jump from code to count, return to the barcode box.
bool GoodsDocForm::enterInCell(int i, const QString& field, bool fromEditor)
{
    // Whatever Enter ends, the count of the last scan is ended with it.
    const bool countAfterScan = std::exchange(d->countAfterScan, false);
    if (!editing() || i < 0 || i >= m_doc.lines.size()) return false;
    try {
        // A typed code was looked up as it was taken; a code cell left empty or unknown offers
        // the chooser.
        if (field == QLatin1String("Matno") && !fromEditor && !m_doc.lines[i].hasGoods()) {
            AddGoodsLines(i);
            return true;
        }
        if (field == QLatin1String("remark") && !m_doc.lines[i].remark.trimmed().isEmpty()) {
            const QString text = remarkText(m_doc.lines[i].remark.trimmed());
            if (!text.isEmpty()) {
                m_doc.lines[i].remark = text;
                drawLine(i);
            }
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return true;
    }
    if (field == QLatin1String("Matno") && AdvstGrid1->enterDirection() == LineGrid::EnterRight
        && toCountAfterCode(i, fromEditor))
        return true;
    if (field == QLatin1String("num") && countAfterScan) {
        // The next scan follows the count, typed or accepted as proposed.
        AdvstGrid1->setCurrent(i, "num");
        EdtBarcode->setFocus();
        return true;
    }
    return false;
}

bool GoodsDocForm::toCountAfterCode(int i, bool fromEditor)
{
    // The name, unit and price the goods filled take no keys: a count typed next is the line's.
    if (i < 0 || i >= m_doc.lines.size() || !m_doc.lines[i].hasGoods()) return false;
    return AdvstGrid1->leadTo(i, "num", fromEditor);
}

// Keys are sent to the grid itself but mouse events to its viewport, hence the two objects tested.
// What neither takes goes to headerEvent and then to the base class.
bool GoodsDocForm::eventFilter(QObject* o, QEvent* e)
{
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress) {
        // Qt does not support an exception leaving an event handler, so database errors end here.
        try {
            if (gridKey(static_cast<QKeyEvent*>(e))) return true;
        } catch (const db::DbError& err) {
            ui::message(err.message(), kBox, ui::Icon::Error);
            return true;
        }
    }
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick && editing()) {
        const QModelIndex at = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        const QString field = AdvstGrid1->fieldOf(at.column());
        if (at.isValid() && field == QLatin1String("Matno")) {
            AddGoodsLines(at.row());
            return true;
        }
        if (at.isValid() && field == QLatin1String("remark") && at.row() < m_doc.lines.size()) {
            if (const std::optional<core::Picked> p = core::pick(core::RemarkPick{}, this); p && !p->code.isEmpty()) {
                m_doc.lines[at.row()].remark = p->code;
                drawLine(at.row());
            }
            return true;
        }
    }
    if (headerEvent(o, e)) return true;
    return QWidget::eventFilter(o, e);
}
