#pragma once
#include "families/cardrecord/CardRecordOf.h"
#include "parties/ServiceItems.h"

// Service items (xm_info) under their categories: the list of the chosen category beside the
// card of an item. Points, quantity released and the fixed-asset mark are kept but not shown.
class TfrmXM_info : public TCardRecordOf<parties::serviceitems::Item> {
    Q_OBJECT
public:
    explicit TfrmXM_info(QWidget* parent = nullptr);
    static CardRecordDesc<parties::serviceitems::Item> descriptor();

    QLineEdit* Edt_ord = nullptr;       // hidden: the key of the item shown
    QLineEdit* Edt_xmno = nullptr;
    QLineEdit* Edt_xmname = nullptr;
    QLineEdit* Edt_lb = nullptr;        // category code; a double click opens the chooser
    QLineEdit* Edt_lbna = nullptr;      // category name
    QLineEdit* Edt_dj = nullptr;        // "标准 额："
    QLineEdit* Edt_remark = nullptr;
    QCheckBox* ckb_static = nullptr;    // "停   用："
    QLineEdit* Edt_jf = nullptr;        // hidden
    QLineEdit* Edt_tfnum = nullptr;     // hidden
    QCheckBox* ckb_flag = nullptr;      // hidden: "固定资产"

public slots:
    void SpeedButtonAddClick() override;
    void Edt_lbDblClick() { pickCardCategory(); }
};
