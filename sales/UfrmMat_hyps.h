#pragma once
#include "sales/FreshReportForm.h"

// 会员配送表: the lines of the audited bills with the customer's delivery address, pack weight,
// packs and weight, the packs counted per pack weight; printed per area or as one list.
class TfrmMat_hyps : public FreshReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_hyps(QWidget* parent = nullptr);
    const QList<sales::fresh::DeliveryLine>& lines() const { return m_lines; }

    // 打印 / 打印预览 (a sheet per area) and 整单直接打印 / 整单打印预览; the copies handed over.
    QStringList PrintByArea(bool preview);
    QStringList PrintWholeList(bool preview);

protected:
    void fill() override;
    QString periodHeading() const override { return sales::fresh::deliveryHeading; }

private:
    QList<sales::fresh::DeliveryLine> m_lines;
};
