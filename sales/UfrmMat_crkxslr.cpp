/*
 * Shows and prints a sales table whose level of detail the check boxes choose. The constructor
 * adds those boxes to the shared criteria and keeps a hidden payer code in step with the customer
 * typed. fill() fetches the rows with salesRows(), keeps them together with their mode and loads
 * the grid. PrintReport() works from what fill() kept, so a search has to run before there are
 * figures to print.
 */
#include "sales/UfrmMat_crkxslr.h"
#include "sales/ReceivablesAnalysis.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QLineEdit>

QR_REGISTER_WINDOW(TfrmMat_crkxslr, Mdi);

using namespace sales::fresh;

namespace {

// The column order is a contract with fill(), which supplies 19 values per row by position: a
// column added or moved here has to be matched there. Sums stand only under quantities and
// amounts; hsl, price and cbprice are per unit, so a total of them would mean nothing.
QueryDesc descriptor()
{
    using C = GridColumn;
    auto n = [](const QString& f, const QString& t, bool sum) {
        return C{.field = f, .title = t, .kind = C::Number, .format = "0.##", .width = 56, .footer = sum ? C::Sum : C::NoFooter};
    };
    return {.caption = QStringLiteral("出入库销售统计表"),
            .objectName = "frmMat_crkxslr",
            .columns = {{.field = "no", .title = QStringLiteral("序号"), .kind = C::Integer, .width = 45, .footer = C::Count},
                        {.field = "orderdate", .title = QStringLiteral("配送日期"), .width = 80},
                        {.field = "address", .title = QStringLiteral("配送地址"), .width = 112, .footer = C::FixedText,
                         .footerText = QStringLiteral("合计:")},
                        {.field = "countername", .title = QStringLiteral("客户"), .width = 80},
                        {.field = "Lbname", .title = QStringLiteral("类型"), .width = 92},
                        {.field = "Lsh", .title = QStringLiteral("流水号"), .width = 108},
                        n("hsl", QStringLiteral("收购数量|规格\n(斤/份)"), false),
                        n("num", QStringLiteral("收购数量|总份数\n(份)"), true),
                        n("hsnum", QStringLiteral("收购数量|合计\n(斤)"), true),
                        n("num_xs", QStringLiteral("销售收入|销售\n数量"), true),
                        n("price", QStringLiteral("销售收入|销售\n单价"), false),
                        n("Money_xs", QStringLiteral("销售收入|销售\n金额"), true),
                        n("cbprice", QStringLiteral("收购成本|收购\n单价"), false),
                        n("cbMoney", QStringLiteral("收购成本|收购\n金额"), true),
                        n("num_cb", QStringLiteral("销售成本|销售\n数量"), true),
                        n("Money_cb", QStringLiteral("销售成本|销售\n成本"), true),
                        n("num_zs", QStringLiteral("赠送成本|赠送\n数量"), true),
                        n("Money_zs", QStringLiteral("赠送成本|赠送\n金额"), true),
                        n("profit", QStringLiteral("销售差额|毛利"), true)},
            .frozenColumns = 2,
            .gridName = "AdvstGrid1",
            .criteria = FreshReportForm::sharedCriteria(false, true)};
}

}

TfrmMat_crkxslr::TfrmMat_crkxslr(QWidget* parent) : FreshReportForm(descriptor(), parent)
{
    auto check = [this](const char* name, const QString& text, bool on) {
        auto* c = new QCheckBox(text);
        c->setObjectName(name);
        c->setChecked(on);
        return c;
    };
    ckb_Mx = check("ckb_Mx", QStringLiteral("显示明细"), false);
    ckb_cust = check("ckb_cust", QStringLiteral("客户"), true);
    ckb_lb = check("ckb_lb", QStringLiteral("类型"), true);
    addCriterion(QString(), ckb_Mx);
    addCriterion(QString(), ckb_cust);
    // The box is not among the criteria, so it needs the form as its parent to be freed with it,
    // and an explicit hide, or Qt would show it along with the form.
    ckb_lb->setParent(this);
    ckb_lb->hide();
    Edt_CustFkNo = textBox("Edt_CustFkNo", true);
    Edt_CustFkNo->setParent(this);
    Edt_CustFkNo->hide();
    connect(ckb_Mx, &QCheckBox::clicked, this, &TfrmMat_crkxslr::ckb_MxClick);
    // Enter here searches, as in the other criteria.
    searchOnEnter(ckb_Mx);
    connect(ckb_cust, &QCheckBox::clicked, this, &TfrmMat_crkxslr::ckb_custClick);
    // The code box comes from the shared criteria, so the base constructor must have made it by
    // now. Each change of its text replaces the hidden payer code, which fill() passes on.
    auto* code = box<QLineEdit>("Edt_custno");
    connect(code, &QLineEdit::textChanged, this, [this](const QString& c) {
        Edt_CustFkNo->setText(sales::receivables::partyOf(sales::receivables::Book::Customers, c).second);
    });
    addPrint(QStringLiteral("直接打印(默认)"), "N3", [this] { PrintReport(false); });
    addPrint(QStringLiteral("打印预览"), "N4", [this] { PrintReport(true); });
}

// The detail box wins over the customer box. As constructed (detail off, customer on) the mode is
// ByPayer; with both off it is ByType.
Mode TfrmMat_crkxslr::mode() const
{
    return ckb_Mx->isChecked() ? Mode::Detail : ckb_cust->isChecked() ? Mode::ByPayer : Mode::ByType;
}

// setChecked() does not emit clicked, so ckb_custClick() does not run from here. Leaving detail
// keeps the customer box ticked: a user who came from ByType lands in ByPayer.
void TfrmMat_crkxslr::ckb_MxClick()
{
    if (ckb_Mx->isChecked()) {
        ckb_cust->setChecked(true);
        ckb_lb->setChecked(true);
    }
    ckb_cust->setEnabled(!ckb_Mx->isChecked());
    ckb_lb->setEnabled(!ckb_Mx->isChecked());
}

void TfrmMat_crkxslr::ckb_custClick()
{
    if (ckb_cust->isChecked()) ckb_lb->setChecked(true);
    ckb_lb->setEnabled(!ckb_cust->isChecked());
}

void TfrmMat_crkxslr::fill()
{
    Criteria c = criteria();
    c.customer = box<QLineEdit>("Edt_custno")->text();
    c.payer = Edt_CustFkNo->text();
    // The mode is kept with its rows, so a box ticked after the search changes neither how they
    // are printed nor what they mean.
    m_mode = mode();
    m_rows = salesRows(c, m_mode);
    ResultGrid* g = grid();
    const bool detail = m_mode == Mode::Detail, byType = m_mode == Mode::ByType;
    // Columns are hidden rather than removed, which keeps the positions of the row values valid in
    // all modes. ByPayer, for example, hides only the date and the bill number.
    for (const auto& [field, shown] : QList<std::pair<QString, bool>>{{"orderdate", detail},
                                                                       {"Lsh", detail},
                                                                       {"address", !byType},
                                                                       {"countername", !byType},
                                                                       {"price", !byType}})
        g->setColumnVisible(g->columnOf(field), shown);
    QList<QVariantList> rows;
    for (const SalesRow& r : m_rows) {
        QVariantList v{int(rows.size()) + 1, detail ? dayText(r.orderdate) : QString(), r.address, r.countername,
                       r.lbname, r.lsh, QVariant::fromValue(r.hsl)};
        auto fig = [&](const char* f) { return QVariant::fromValue(r.figures.value(f)); };
        // These are keys of the row's figures, not column fields: money_xs here fills the column
        // Money_xs. A null profit becomes an empty cell instead of a zero.
        v << fig("num") << fig("hsnum") << fig("num_xs") << QVariant::fromValue(r.price) << fig("money_xs")
          << QVariant::fromValue(r.cbprice) << fig("cbMoney") << fig("num_cb") << fig("money_cb") << fig("num_zs")
          << fig("money_zs") << (r.profitNull ? QVariant() : fig("profit"));
        rows << v;
    }
    g->setRows(rows);
}

// An empty path from printSales() means failure, with the reason in why. The result is also empty
// when hand() reports false, so a non-empty one means the copy was handed over.
QString TfrmMat_crkxslr::PrintReport(bool preview)
{
    QString why;
    const QString path = printSales(m_rows, m_mode, period(), db::serverNow(), &why);
    if (path.isEmpty()) {
        ui::warn(why);
        return {};
    }
    return hand({path}, preview) ? path : QString();
}
