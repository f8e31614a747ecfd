#pragma once
#include "sales/FreshReportForm.h"

class QCheckBox;

// 出入库销售统计表: bought-in weight, sales, purchase cost, cost of goods sold and given away and
// the margin of the audited bills, by member type, also by paying customer or by bill.
class TfrmMat_crkxslr : public FreshReportForm {
    Q_OBJECT
public:
    explicit TfrmMat_crkxslr(QWidget* parent = nullptr);

    QCheckBox* ckb_Mx;          // 显示明细: by bill
    QCheckBox* ckb_cust;        // 客户: by paying customer
    QCheckBox* ckb_lb;          // 类型 (hidden, always on)
    QLineEdit* Edt_CustFkNo;    // the payer of the customer typed, hidden

    sales::fresh::Mode mode() const;
    const QList<sales::fresh::SalesRow>& rows() const { return m_rows; }
    void ckb_MxClick();
    void ckb_custClick();
    // 直接打印 / 打印预览; the copy handed over.
    QString PrintReport(bool preview);

protected:
    void fill() override;
    QString periodHeading() const override { return sales::fresh::salesHeading; }

private:
    QList<sales::fresh::SalesRow> m_rows;
    sales::fresh::Mode m_mode = sales::fresh::Mode::ByPayer;
};
