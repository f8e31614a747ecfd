#pragma once
#include "families/query/QueryForm.h"
#include "gifts/Gifts.h"

class QCheckBox;
class QComboBox;
class QRadioButton;

// "礼品库存": the gift stock of the warehouses, of the sites with their names, or summed per gift,
// price and points over both. Only reads.
class TfrmLP_KC : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmLP_KC(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    gifts::stock::Criteria criteria() const;

    QRadioButton* rbtn1;                            // 仓库
    QRadioButton* rbtn2;                            // 柜台
    QLabel* Lbl_countername;
    QLineEdit *EdtDept_no, *EdtDept_name;           // the site, looked up within the operator's sites
    QLineEdit* Edtlp_no;
    QLineEdit *Edt_lb, *Edt_lbna;
    QComboBox* cmbb_flag;                           // 礼品, 固定资产, 全部
    QCheckBox* ckb_lp;                              // 礼品汇总

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
};
