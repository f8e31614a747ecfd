#pragma once
#include "families/goodsdoc/GoodsDocForm.h"
#include "purchasing/PurchaseDoc.h"

// What the four purchasing windows add to the goods-document window: a supplier brings its
// discount as 总折扣, a requester his department, and a new receipt or return proposes the only
// active supplier and warehouse. A double-click on the supplier or requester code opens the
// supplier or employee chooser. A new receipt takes an audited purchase order through the
// order list, opened by a double-click on its order number.
class PurchaseDocForm : public GoodsDocForm {
    Q_OBJECT
public:
    PurchaseDocForm(purchasing::Kind kind, QWidget* parent = nullptr);

    // The order's supplier, warehouse, remark, 总折扣 and open lines into the new receipt; false,
    // the receipt unchanged, when the order is not audited (any more).
    bool Edt_yslshPick(const QString& orderLsh);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void proposeDefaults();
    void showOrderNumber();
    purchasing::Kind m_kind;
    bool m_taking = false;      // an order's values arriving: no supplier look-up over them
};
