// TfrmMat_XchuPos: line entry: codes typed in the grid, scans, goods picked, the discounts of
// the whole sale and of a card, the totals and the stock strip of the current line.
#include "pos/UfrmMat_XchuPos.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TypedText.h"
#include "pos/PosWidgets.h"
#include "pos/RetailEntry.h"
#include "pos/RetailLines.h"
#include "pos/StockStrip.h"
#include "pos/UfrmVip_Jz_xgNum.h"
#include <QLabel>
#include <QLineEdit>

namespace entry = pos::entry;
using Line = pos::BillLine;

namespace {
const TSysSet& sys() { return core::session().SysSet; }
QString money(Fixed f) { return f.format(sys().MoneyFmt); }
}

void TfrmMat_XchuPos::linesChanged()
{
    AdvstGrid1->linesChanged();
    CalcTotals();
}

int TfrmMat_XchuPos::lastRow() const { return int(m_bill.lines.size()) - 1; }

void TfrmMat_XchuPos::appendRow()
{
    m_bill.lines << Line{};
    AdvstGrid1->linesChanged();
}

Fixed TfrmMat_XchuPos::wholeDiscount() const { return m_discount; }

void TfrmMat_XchuPos::setWholeDiscount(Fixed d)
{
    m_discount = m_discountApplied = d;
    m_bill.zdiscount = d;
    Edt_zdiscount->setText(d.format("0.##"));
}

std::optional<Fixed> TfrmMat_XchuPos::typedWholeDiscount() const
{
    // A bill without a typed discount stands at 100.
    const QString typed = Edt_zdiscount->text().trimmed();
    if (typed.isEmpty()) return Fixed(100);
    bool ok = false;
    const Fixed d = Fixed::fromString(typed, &ok);
    if (!ok || d < Fixed(0) || d > Fixed(100)) return std::nullopt;
    return d;
}

bool TfrmMat_XchuPos::discountPending() const { return typedWholeDiscount() != std::optional(m_discountApplied); }

bool TfrmMat_XchuPos::confirmWholeDiscount(bool always)
{
    // The box's own rule judged the text before: what reaches here that is no percentage never
    // becomes one (no free bill from a lone point), and the discount last applied stands.
    const std::optional<Fixed> d = typedWholeDiscount();
    if (!d) {
        ui::message(QStringLiteral("折扣必须是0到100之间的数！"), QStringLiteral("提示框"), ui::Icon::Warning);
        setWholeDiscount(m_discountApplied);
        return false;
    }
    m_discount = m_bill.zdiscount = *d;
    if (!always && *d == m_discountApplied) return true;
    const Fixed was = m_discountApplied;
    m_discountApplied = *d;
    if (!applyDiscount(*d, {})) {
        setWholeDiscount(was);
        return false;
    }
    return true;
}

bool TfrmMat_XchuPos::lookUpGoods(int row)
{
    Line& l = m_bill.lines[row];
    // A barcode typed or scanned into the code cell stands for its goods, as in the barcode field.
    if (!l.matno.trimmed().isEmpty() && !entry::baseUnitLine(l.matno.trimmed(), m_goodsScope))
        if (const auto hit = entry::unitBarcode(l.matno)) l.matno = hit->matno;
    const QString code = l.matno.trimmed();
    if (const int other = pos::sameGoodsLine(m_bill.lines, code, row, SdfsFlag); other >= 0) {
        l.matno.clear();
        pos::clearGoods(l, false);
        linesChanged();
        ui::message(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), QStringLiteral("提示框"),
                    ui::Icon::Warning);
        AdvstGrid1->setCurrent(other, "matno");
        return false;
    }
    const auto base = code.isEmpty() ? std::nullopt : entry::baseUnitLine(code, m_goodsScope);
    if (!base) {
        pos::clearGoods(l, true);
        return false;
    }
    const auto st = entry::stock(code, m_bill.storeNo);
    pos::takeGoods(l, *base, wholeDiscount(), st ? std::optional<Fixed>(st->price) : std::nullopt);
    return true;
}

void TfrmMat_XchuPos::AdvstGrid1SetEditText(int row, const QString& f)
{
    if (!editable() || row < 0 || row >= m_bill.lines.size()) return;
    m_dirty = true;
    // The typed value is in the line already; what follows from it is the goods of a code.
    // Goods typed on the last line leave an empty one after it, as a scan does.
    if (f == QLatin1String("matno") && lookUpGoods(row)) {
        if (pos::lineBeyondColumns(m_bill.lines) >= 0) {
            // The goods at their price, over a count typed before, would leave the bill beyond its columns.
            m_bill.lines[row].matno.clear();
            pos::clearGoods(m_bill.lines[row], true);
            linesChanged();
            ui::message(pos::kBillFull, QStringLiteral("提示框"), ui::Icon::Warning);
            return;
        }
        if (row == lastRow()) m_bill.lines << Line{};
        m_codeFoundAt = row;
    }
    linesChanged();
}

void TfrmMat_XchuPos::CalcTotals()
{
    const pos::Totals t = pos::totals(m_bill.lines);
    // A line's discounted amount is its amount.
    AdvstGrid1->setFooterTexts({{"num", t.qty.format(sys().NumFmt)},
                                {"hsnum", t.baseQty.format("0.####")},
                                {"zkmoney", money(t.amount)},
                                {"almoney", money(t.amount)}});
    StaticText8->setText(t.qty.format(sys().NumFmt));
    TotalQty = t.qty;
    TotalAmount = t.amount;
    TotalGross = t.gross;
}

void TfrmMat_XchuPos::ApplyTotalDiscount() { applyDiscount(wholeDiscount(), {}); }

bool TfrmMat_XchuPos::applyDiscount(Fixed d, const QList<int>& keep)
{
    if (!editable() || Edt_zdiscount->text().trimmed().isEmpty()) return true;
    const QList<Line> before = m_bill.lines;
    bool changed = false;
    for (int r = 0; r < m_bill.lines.size(); ++r) {
        if (m_bill.lines[r].matno.trimmed().isEmpty() || keep.contains(r)) continue;
        pos::setDiscount(m_bill.lines[r], d);
        changed = true;
    }
    if (pos::lineBeyondColumns(m_bill.lines) >= 0) {
        // A raised discount would leave the bill beyond its columns: the lines keep theirs.
        m_bill.lines = before;
        linesChanged();
        ui::message(pos::kBillFull, QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    m_dirty = m_dirty || changed;
    linesChanged();
    return true;
}

void TfrmMat_XchuPos::repriceForCard(Fixed cardDiscount)
{
    const Fixed old = wholeDiscount();
    if (cardDiscount == old && !Edt_zdiscount->text().trimmed().isEmpty()) return;
    // Lines whose discount was typed apart from the whole sale's keep it unless the cashier says.
    QList<int> own;
    for (int r = 0; r < m_bill.lines.size(); ++r)
        if (!m_bill.lines[r].matno.trimmed().isEmpty() && m_bill.lines[r].discount != old) own << r;
    if (!own.isEmpty()
        && ui::message("有" + QString::number(own.size()) + "行商品的折扣是单独输入的,是否也改为会员卡折扣"
                           + cardDiscount.format("0.##") + "%？",
                       QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::YesNo)
               == ui::Answer::Yes)
        own.clear();
    setWholeDiscount(cardDiscount);
    if (!applyDiscount(cardDiscount, own)) setWholeDiscount(old);
}

void TfrmMat_XchuPos::AdvstGrid1ClickCell(int row)
{
    if (row < 0 || row >= m_bill.lines.size()) return;
    Sg2->showLine(AdvstGrid1, m_bill.lines[row], m_bill.storeNo);
}

bool TfrmMat_XchuPos::FindGoodsByBarcode(const QString& typed, QString& matNo, QString& unit)
{
    // Typed in a Chinese input mode, a barcode comes full width: read as what it stands for.
    const QString text = ui::foldWidth(typed);
    matNo.clear();
    unit.clear();
    const entry::BarcodeHit hit = entry::findByBarcode(text, Edt_storeno->text(), m_goodsScope);
    if (hit.kind == entry::BarcodeHit::One) {
        matNo = hit.matno;
        unit = hit.unit;
    } else if (hit.kind == entry::BarcodeHit::None) {
        ui::message(QStringLiteral("条形码不存在?"), QStringLiteral("提示"), ui::Icon::Warning);
    } else {
        // The bill is priced in base units: the goods picked come in their base unit. Goods the
        // operator may not sell are refused as a scan of them is.
        if (const auto got = core::pick(core::GoodsPick{.mode = QStringLiteral("all"), .text = text.trimmed()}, this))
            if (const auto base = saleLine(got->code)) {
                matNo = got->code;
                unit = base->zunit;
            }
    }
    return !matNo.isEmpty() && !unit.isEmpty();
}

std::optional<pos::BillLine> TfrmMat_XchuPos::saleLine(const QString& matNo)
{
    if (const auto base = entry::baseUnitLine(matNo, m_goodsScope)) return base;
    // Goods the operator may not sell, or goods without a base unit: no line, and why.
    ui::message(entry::whyNotForSale(matNo, m_goodsScope), QStringLiteral("提示"), ui::Icon::Warning);
    return std::nullopt;
}

QString TfrmMat_XchuPos::codeRefusal(const QString& typed) const
{
    // A barcode typed into the code cell stands for its goods (lookUpGoods takes it so).
    QString code = typed.trimmed();
    if (code.isEmpty() || entry::baseUnitLine(code, m_goodsScope)) return {};
    if (const auto hit = entry::unitBarcode(code)) code = hit->matno;
    // A code of no goods stays in the cell (a part of one, for the chooser on the next Enter).
    if (!entry::goodsExist(code)) return {};
    return entry::whyNotForSale(code, m_goodsScope);
}

void TfrmMat_XchuPos::EdtBarcodeEnter()
{
    if (!editable() || !linesMayChange()) return;
    const QString text = EdtBarcode->text();
    if (text.trimmed().isEmpty()) {
        ui::message(QStringLiteral("条形码等于空,请重新输入！"), QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    QString matNo, unit;
    if (!FindGoodsByBarcode(text, matNo, unit)) {
        // The next scan starts on an empty field.
        EdtBarcode->clear();
        EdtBarcode->setFocus();
        return;
    }
    // The scan rule: a repeated scan raises its line; new goods are looked up and make a line.
    Line scanned;
    scanned.matno = matNo;
    scanned.unit = unit;
    const bool repeated = pos::repeatScanLine(m_bill.lines, matNo, unit, SdfsFlag) >= 0;
    if (!repeated) {
        scanned = Line{};
        scanned.matno = matNo;
        const int at = lastRow() >= 0 && m_bill.lines.last().matno.trimmed().isEmpty() ? lastRow() : -1;
        if (const int other = pos::sameGoodsLine(m_bill.lines, matNo, at, SdfsFlag); other >= 0) {
            ui::message(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), QStringLiteral("提示框"),
                        ui::Icon::Warning);
            AdvstGrid1->setCurrent(other, "matno");
            EdtBarcode->clear();
            EdtBarcode->setFocus();
            return;
        }
        const auto base = saleLine(matNo);
        if (!base) {
            EdtBarcode->clear();
            EdtBarcode->setFocus();
            return;
        }
        const auto st = entry::stock(matNo, m_bill.storeNo);
        pos::takeGoods(scanned, *base, wholeDiscount(), st ? std::optional<Fixed>(st->price) : std::nullopt);
    }
    const QList<Line> before = m_bill.lines;
    const int r = pos::addScan(m_bill.lines, scanned, SdfsFlag);
    if (pos::lineBeyondColumns(m_bill.lines) >= 0) {
        // One more piece, or one more line, would leave the bill beyond its columns.
        m_bill.lines = before;
        EdtBarcode->clear();
        ui::message(pos::kBillFull, QStringLiteral("提示"), ui::Icon::Warning);
        return;
    }
    m_dirty = true;
    // A new line leaves an empty one after it for a code typed in the grid.
    if (!repeated) m_bill.lines << Line{};
    linesChanged();
    AdvstGrid1ClickCell(r);
    AdvstGrid1->setCurrent(r, "num");
    EdtBarcode->clear();
    if (!repeated) EdtBarcode->setFocus();
}

void TfrmMat_XchuPos::AddGoodsLines()
{
    if (!editable() || !linesMayChange()) return;
    if (m_bill.storeName.trimmed().isEmpty()) {
        ui::message(QStringLiteral("仓库不存在,则无法精确的找出所需物料,请输入仓库！"), QStringLiteral("提示框"),
                    ui::Icon::Warning);
        Edt_storeno->setFocus();
        return;
    }
    const int start = std::max(0, AdvstGrid1->currentLine());
    const auto picked = core::pick(core::GoodsMultiPick{.mode = QStringLiteral("matlb"),
                                                        .storeNo = m_bill.storeNo.trimmed(),
                                                        .text = m_bill.lines.value(start).matno.trimmed()},
                                   this);
    if (!picked) return;
    const QList<Line> before = m_bill.lines;
    int row = start;
    for (const QString& code : picked->codes) {
        if (code.isEmpty()) continue;
        if (const int r = pos::sameGoodsLine(m_bill.lines, code, row, SdfsFlag); r >= 0) {
            linesChanged();
            ui::message("材料编码\"" + code + "\"与第" + QString::number(r + 1) + "行重复", QStringLiteral("提示框"),
                        ui::Icon::Warning);
            AdvstGrid1->setCurrent(r, "matno");
            return;
        }
        if (row > lastRow()) m_bill.lines << Line{};
        m_bill.lines[row].matno = code;
        m_dirty = true;
        if (lookUpGoods(row) && m_bill.lines[row].num.isZero()) pos::setQuantity(m_bill.lines[row], Fixed(1));
        ++row;
    }
    if (pos::lineBeyondColumns(m_bill.lines) >= 0) {
        // The goods picked would leave the bill beyond its columns: none of them is taken.
        m_bill.lines = before;
        linesChanged();
        ui::message(pos::kBillFull, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    linesChanged();
}

void TfrmMat_XchuPos::DeleteLine()
{
    if (!editable()) return;
    // A saved line leaves its key for the next save.
    const int row = AdvstGrid1->currentLine();
    if (row < 0) return;
    m_dirty = true;
    pos::removeLine(m_bill, row);
    linesChanged();
}

void TfrmMat_XchuPos::ChangeQuantity()
{
    const int row = AdvstGrid1->currentLine();
    if (!editable() || row < 0 || row >= m_bill.lines.size() || m_bill.lines[row].matname.trimmed().isEmpty()) return;
    const Line& l = m_bill.lines[row];
    TfrmVip_Jz_xgNum d(this);
    d.Edt_matno->setText(l.matno);
    d.Edt_Matname->setText(l.matname);
    d.Edt_zunit->setText(l.zunit);
    d.Edt_unit->setText(l.unit);
    d.Edt_price->setText(AdvstGrid1->text(row, "price"));
    d.Edt_Num->setText(AdvstGrid1->text(row, "num"));
    ui::execDialog(&d);
    if (!d.Picked) return;
    // The new quantity goes into the line as a typed one does.
    AdvstGrid1->setText(row, "num", d.Edt_Num->text().trimmed());
}
