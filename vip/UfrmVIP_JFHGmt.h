#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

// "积分换购": a member spends the current points of an issued card on gifts of the card's site.
// A gift-line member of the goods-document family; the header adds the card's available points,
// the points the lines redeem and the card's category.
class TfrmVIP_JFHGmt : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmVIP_JFHGmt(QWidget* parent = nullptr);

    QLineEdit *EdtKyJF, *EdtHGjf, *EdtLb_na;
};
