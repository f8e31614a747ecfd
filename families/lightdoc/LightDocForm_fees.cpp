#include "families/lightdoc/LightDocFormPrivate.h"
#include "platform/ui/Later.h"
#include "core/Pickers.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// The fee lines of a light document (其他费用): the grid, its total and the fee chooser.

using namespace lightdoc;
using namespace lightdoc::form;

namespace {

QString shownMoney(const Fixed& f) { return f.isZero() ? QString() : f.format("0.00"); }

// The fee lines as the grid shows them: a code takes its name from the fee items; an amount is
// rounded to the cent as it is typed; only a line with a code and a name counts in the total.
FeeLines::Columns feeColumns()
{
    using C = GridColumn;
    return {
        {.grid = {.field = kFeeCode, .title = QStringLiteral("费用编码"), .width = 100},
         .show = [](const FeeLine& l) { return l.fyno; },
         .take = [](FeeLine& l, const QString& text) -> QString {
             l.fyno = text.trimmed();
             l.fyname.clear();
             try {
                 l.fyname = feeName(l.fyno);
             } catch (const db::DbError& e) {
                 return e.message();
             }
             return {};
         }},
        ui::textColumn<FeeLine>({.field = "Fyname", .title = QStringLiteral("费用名称"), .width = 160, .readOnly = true},
                                &FeeLine::fyname),
        {.grid = {.field = "je", .title = QStringLiteral("金额"), .kind = C::Number, .format = "0.00", .width = 100,
                  .footer = C::Sum},
         .show = [](const FeeLine& l) { return shownMoney(l.je); },
         .take = [](FeeLine& l, const QString& text) -> QString {
             const std::optional<Fixed> v = amountOf(text);
             if (!v) return QStringLiteral("金额 输入错误,请输入数字!");
             l.je = v->rounded(2);
             return {};
         },
         .number = [](const FeeLine& l) { return l.counts() ? l.je : Fixed(); }},
        ui::textColumn<FeeLine>({.field = "Remark", .title = QStringLiteral("备注"), .width = 200}, &FeeLine::remark),
    };
}

} // namespace

void LightDocForm::buildFees(QVBoxLayout* outer)
{
    auto* note = new QLabel(QStringLiteral("注：其他费用 通过以下费用明细合计得出"), this);
    note->setStyleSheet("color: red;");
    note->setContentsMargins(8, 2, 8, 2);
    outer->addWidget(note);
    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    d->fees = std::make_unique<FeeLines>(
        &m_doc.lines, feeColumns(),
        FeeLines::Keys{.get = [](const FeeLine& l) { return l.ord > 0 ? QVariant(l.ord) : QVariant(); },
                       .set = [](FeeLine& l, const QVariant& k) { l.ord = k.toLongLong(); }});
    d->fees->setLocked([this] { return !editing(); });
    AdvstGrid1->setTypedLines(d->fees.get());
    AdvstGrid1->setFooterVisible(true);
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setFirstField(kFeeCode);
    // An amount counts only on a line with its fee item: the cell opens once it has one.
    AdvstGrid1->lockFiguresWithout(
        [this](int line) { return line < 0 || line >= m_doc.lines.size() || m_doc.lines[line].counts(); });
    AdvstGrid1->installEventFilter(this);
    outer->addWidget(AdvstGrid1, 1);
    connect(AdvstGrid1->model(), &QAbstractItemModel::rowsRemoved, this, [this] { CalcTotals(); });
    // A typed cell is looked at once its editor has closed.
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (d->drawing) return;
        ui::later(this, [this, line, field] { feeEdited(line, field); });
    });
    AdvstGrid1->viewport()->installEventFilter(this);
}

void LightDocForm::showFees()
{
    if (!AdvstGrid1) return;
    d->drawing = true;
    AdvstGrid1->linesChanged();
    d->drawing = false;
    CalcTotals();
}

void LightDocForm::CalcTotals()
{
    if (!AdvstGrid1) return;
    const Fixed total = feeTotal(m_doc.lines);
    Edt_Fkmoney->setText(total.isZero() ? QString() : total.format("0.00"));
}

void LightDocForm::feeEdited(int line, const QString& field)
{
    if (line < 0 || line >= m_doc.lines.size()) return;
    const FeeLine& l = m_doc.lines[line];
    // A code that names no fee item keeps no name: the line counts for nothing.
    if (field == kFeeCode && !l.fyno.isEmpty() && l.fyname.isEmpty())
        ui::message(QStringLiteral("该编码不存在,请输入正确的数据"), kBox, ui::Icon::Warning);
    if (line == m_doc.lines.size() - 1 && l.counts()) m_doc.lines << FeeLine{};
    showFees();
}

void LightDocForm::pickFee(int row)
{
    const std::optional<core::Picked> p = core::pick(core::FeePick{}, this);
    if (!p || p->code.trimmed().isEmpty()) return;
    FeeLine& l = m_doc.lines[row];
    l.fyno = p->code.trimmed();
    try {
        l.fyname = feeName(l.fyno);
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        return;
    }
    if (row == m_doc.lines.size() - 1 && l.counts()) m_doc.lines << FeeLine{};
    showFees();
    AdvstGrid1->setCurrent(row, QStringLiteral("je"));
}
