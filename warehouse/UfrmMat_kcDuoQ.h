#pragma once
#include "families/query/QueryForm.h"

class QCheckBox;
class QLineEdit;

// "商品库存查询": the current stock per warehouse and goods item with goods data, prices and the
// barcode; from the retail desk's F12 already filtered to the goods of the sale's line.
class TfrmMat_kcDuoQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_kcDuoQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    void ckb1Click();

    QCheckBox* ckb1;

protected:
    db::Stmt statement() const override;
    void fill() override;
    void showEvent(QShowEvent* e) override;

private:
    bool m_prices = false;
    bool m_shownOnce = false;
};
