/*
 * Sums the monthly report's figures by warehouse, by category or by year, as three radio buttons
 * choose. grouping() turns the buttons into one value, which statement() uses for the query and
 * searchRefused for the first two column titles, so headings and rows follow the same choice.
 */
#include "warehouse/UfrmMat_MonthReportFx.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

QR_REGISTER_WINDOW(TfrmMat_MonthReportFX, Mdi);

namespace {
// Kept in one place because the descriptor's criteria and the base constructor must be given the
// same box names. Members not named here keep the defaults of Boxes.
TStockReportForm::Boxes boxes()
{
    return {.category = "Edtmat_lb", .categoryName = "Edtmat_lbname"};
}
}

QueryDesc TfrmMat_MonthReportFX::descriptor()
{
    return {.caption = QStringLiteral("商品月报分析表"),
            .objectName = "frmMat_MonthReportFX",
            .columns = monthColumns("ALMoney", true),
            .frozenColumns = 3,
            .exportTextColumns = 3,
            .criteria = stockCriteria(boxes())};
}

TfrmMat_MonthReportFX::TfrmMat_MonthReportFX(QWidget* parent) : TStockReportForm(descriptor(), boxes(), parent)
{
    auto* group = new QGroupBox(QStringLiteral("分类"));
    group->setObjectName("GroupBox1");
    auto* gl = new QVBoxLayout(group);
    RadioButton3 = new QRadioButton(QStringLiteral("仓库汇总方式"));
    RadioButton3->setObjectName("RadioButton3");
    RadioButton2 = new QRadioButton(QStringLiteral("类别汇总方式"));
    RadioButton2->setObjectName("RadioButton2");
    RadioButton1 = new QRadioButton(QStringLiteral("年度汇总方式"));
    RadioButton1->setObjectName("RadioButton1");
    for (QRadioButton* r : {RadioButton3, RadioButton2, RadioButton1}) gl->addWidget(r);
    RadioButton3->setChecked(true);
    auto* page = static_cast<QVBoxLayout*>(PageControl1->widget(0)->layout());
    // Goes in before the layout's last item, which stays last: with three items the group takes
    // index 2 and the old last one moves to 3.
    page->insertWidget(page->count() - 1, group);
}

// The buttons share one parent, so Qt keeps them exclusive, and with one checked from the start
// the warehouse grouping is the case left over.
warehouse::AnalysisGrouping TfrmMat_MonthReportFX::grouping() const
{
    if (RadioButton2->isChecked()) return warehouse::AnalysisGrouping::Category;
    if (RadioButton1->isChecked()) return warehouse::AnalysisGrouping::Year;
    return warehouse::AnalysisGrouping::Store;
}

db::Stmt TfrmMat_MonthReportFX::statement() const { return warehouse::analysisStatement(criteria(), grouping()); }

// Refuses nothing: it serves as the step before a search in which the titles are brought in line
// with the grouping.
bool TfrmMat_MonthReportFX::searchRefused()
{
    // The first two titles follow the grouping.
    static const QStringList titles[] = {{QStringLiteral("仓库"), QStringLiteral("商品编号")},
                                         {QStringLiteral("类别"), QStringLiteral("名称")},
                                         {QStringLiteral("年份"), QStringLiteral("季度")}};
    // Indexed by the enum's value, so the rows of titles must keep the order of AnalysisGrouping;
    // a new grouping needs its row here too.
    const QStringList& t = titles[int(grouping())];
    // The columns are copied, retitled and set back. Their field names stay, so the query must
    // return its first two columns under the same names for each grouping.
    QList<GridColumn> cols;
    for (int c = 0; c < grid()->columnCount(); ++c) cols << grid()->column(c);
    cols[0].title = t[0];
    cols[1].title = t[1];
    grid()->setColumns(cols);
    return false;
}
