#pragma once
#include "families/goodsdoc/GoodsDocForm.h"
#include "purchasing/PurchaseDoc.h"

// What the four purchasing windows add to the goods-document window: a supplier brings its
// discount as 总折扣, a requester his department, and a new receipt or return proposes the only
// active supplier and warehouse. A double-click on the supplier or requester code opens the
// supplier or employee chooser.
class PurchaseDocForm : public GoodsDocForm {
    Q_OBJECT
public:
    PurchaseDocForm(purchasing::Kind kind, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void proposeDefaults();
    purchasing::Kind m_kind;
};
