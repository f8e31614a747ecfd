#pragma once
#include "warehouse/StockReportForm.h"

class QRadioButton;

// "商品月报分析表": the monthly report's figures for any warehouse or all and any period, the
// opening being the stock at the start date, summed by warehouse and goods, by category or by
// year and season.
class TfrmMat_MonthReportFX : public TStockReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_MonthReportFX(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    QRadioButton* RadioButton3;     // 仓库汇总方式
    QRadioButton* RadioButton2;     // 类别汇总方式
    QRadioButton* RadioButton1;     // 年度汇总方式

protected:
    db::Stmt statement() const override;
    bool searchRefused() override;

private:
    warehouse::AnalysisGrouping grouping() const;
};
