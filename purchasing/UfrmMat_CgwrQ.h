#pragma once
#include "families/query/QueryForm.h"
#include <optional>

// "采购订单列表": the audited purchase orders that still have an open line, by the order's
// criteria, over the open lines of the one clicked; a double-click picks the order and closes
// the list. It writes nothing.
class TfrmMat_CgwrQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmMat_CgwrQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

protected:
    db::Stmt statement() const override;
    db::Stmt linesStatement(const QString& lsh) const override;
    void closeEvent(QCloseEvent* e) override;
};

namespace purchasing {
// Shows the list modally; the number of the order double-clicked, nothing when it was closed
// without a pick.
std::optional<QString> pickOpenOrder(QWidget* parent);
}
