#pragma once
#include "families/picklist/PickListForm.h"

// "Pos零售查询": the pick-list of audited retail bills that F10 of the retail point-of-sale
// window opens. The caller puts its site code into Edt_shopid (or calls pickBill) and, after
// the window closed, loads the handed-back bill number when it is not empty.
class TfrmMat_xchuPosQuery : public TPickListForm {
    Q_OBJECT
public:
    explicit TfrmMat_xchuPosQuery(QWidget* parent = nullptr);
    static PickListDesc descriptor();

    // Opens the pick-list modally over parent with the site code and returns the number of the
    // bill shown when it closed; empty for none.
    static QString pickBill(QWidget* parent, const QString& shopId);
};
