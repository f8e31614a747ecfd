#pragma once
#include "families/query/QueryForm.h"
#include "sales/FreshReports.h"

class QAction;
class QLineEdit;
class QMenu;
class QToolButton;
namespace query {
class CodesBox;
}

// The criteria and the print button the two fresh-goods reports share: dates from today, maker,
// warehouse, customer, number, goods, categories, areas and member types, the audit and the
// bill's project on the second page.
class FreshReportForm : public TQueryForm {
    Q_OBJECT
public:
    FreshReportForm(QueryDesc desc, QWidget* parent = nullptr);

    query::CodesBox* Edtmat_lb;
    query::CodesBox* Edt_quyu;
    query::CodesBox* Edtzg_lb;
    QToolButton* ToolButton4;   // 打印
    QMenu* PopupMenu2;

    sales::fresh::Criteria criteria() const;
    sales::fresh::Period period() const;

    // The criteria of both, in their order; without customerColumn the customer's condition is
    // the member's own. withPayers: the chooser lists settlement customers with the members.
    static QList<query::Criterion> sharedCriteria(bool customerColumn, bool withPayers = false);

protected:
    // 导出 writes the caption and the period under the print's heading above the grid.
    QStringList exportTitles() const override;
    virtual QString periodHeading() const = 0;
    QAction* addPrint(const QString& text, const char* name, std::function<void()> run);
    // Shows or prints the filled copies; false with the reason shown.
    bool hand(const QStringList& paths, bool preview);
    void clearCriteria() override;
};
