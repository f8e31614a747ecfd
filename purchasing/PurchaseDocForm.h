#pragma once
#include "families/goodsdoc/GoodsDocForm.h"
#include "purchasing/PurchaseDoc.h"

// What the four purchasing windows add to the goods-document window: a supplier brings its
// discount as 总折扣, a requester his department, and a new receipt or return proposes the only
// active supplier and warehouse. The project and the order's payment are typed beside the
// header. A new receipt takes an audited purchase order through the
// order list, opened by a double-click on its order number.
class PurchaseDocForm : public GoodsDocForm {
    Q_OBJECT
public:
    PurchaseDocForm(purchasing::Kind kind, QWidget* parent = nullptr);

    // The order's supplier, warehouse, remark, 总折扣 and open lines into the new receipt; false,
    // the receipt unchanged, when the order is not audited (any more).
    bool Edt_yslshPick(const QString& orderLsh);

    // 项  目 (the project) in every kind; 付  款 shown in the order only.
    QLineEdit *Edthh = nullptr, *Edt_Fkmoney = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void proposeDefaults();
    void buildFields();
    purchasing::Kind m_kind;
    bool m_taking = false;      // an order's values arriving: no supplier look-up over them
    bool m_showing = false;     // the member's fields written from the value
};
