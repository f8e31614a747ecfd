#pragma once
#include "families/cardrecord/CardRecordOf.h"
#include "gifts/Gifts.h"

class QLabel;

// Gift records (lp_info) under their categories: the list of the chosen category beside the
// card of a record. The quantity released is shown, never edited: the stock procedures keep it.
class TfrmLP_info : public TCardRecordOf<gifts::records::Gift> {
    Q_OBJECT
public:
    explicit TfrmLP_info(QWidget* parent = nullptr);
    static CardRecordDesc<gifts::records::Gift> descriptor();

    QLineEdit* DBEdt_ord = nullptr;     // hidden: the key of the record shown
    QLineEdit* DBEdt_no = nullptr;
    QLineEdit* Edt_cdname = nullptr;
    QLineEdit* DBEdt_LB = nullptr;      // category code; a double click opens the chooser
    QLineEdit* Edt_lbna = nullptr;      // category name
    QLineEdit* Edt_dj = nullptr;
    QLineEdit* Edt_JF = nullptr;
    QLineEdit* Edt_tfnum = nullptr;     // always disabled
    QLineEdit* Edt_remark = nullptr;
    QCheckBox* ckb_flag = nullptr;      // "固定资产"
    QCheckBox* ckb_static = nullptr;    // 停用
    QLabel* LabelNote = nullptr;

public slots:
    void DBEdt_LBDblClick() { pickCardCategory(); }
};
