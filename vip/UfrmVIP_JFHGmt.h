#pragma once
#include "families/goodsdoc/GoodsDocForm.h"

class QTableWidget;

// "积分换购": a member spends the current points of an issued card on gifts of the card's site.
// A gift-line member of the goods-document family; the header adds the card's available points,
// the points the lines redeem and the card's category.
class TfrmVIP_JFHGmt : public GoodsDocForm {
    Q_OBJECT
public:
    explicit TfrmVIP_JFHGmt(QWidget* parent = nullptr);

    QLineEdit *EdtKyJF, *EdtHGjf, *EdtLb_na;
    // 最后一次换购记录: the card's latest redemption, brought by Enter in the card number.
    QLineEdit *EdtLastLsh = nullptr, *EdtLastDate = nullptr, *EdtLastMan = nullptr, *EdtLastManName = nullptr,
              *EdtLastMandate = nullptr, *EdtLastRemarks = nullptr;
    QTableWidget* SgLast = nullptr;

private:
    void showLast();
};
