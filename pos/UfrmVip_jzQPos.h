#pragma once
#include "families/picklist/PickListForm.h"

// "Vip结账查询": the pick-list of audited checkout bills that F10 of the checkout
// point-of-sale window opens. The caller sets nothing (or calls pickBill) and, after the window
// closed, loads the handed-back bill number when it is not empty.
class TfrmVip_jzQPos : public TPickListForm {
    Q_OBJECT
public:
    explicit TfrmVip_jzQPos(QWidget* parent = nullptr);
    static PickListDesc descriptor();

    // Opens the pick-list modally over parent and returns the number of the bill shown when it
    // closed; empty for none. A site code, when given, goes into Edt_shopid first.
    static QString pickBill(QWidget* parent, const QString& shopId = {});
};
