#pragma once
#include "families/query/QueryForm.h"

class QCheckBox;

// 采购订单进度查询: ordered, received and open quantities per audited order and goods item.
class TfrmMat_CgjdQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_CgjdQ(QWidget* parent = nullptr);
    QCheckBox* ckb_wrk;         // 显示未入库完

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
};
