#pragma once
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/GoodsDocForm.h"
#include "warehouse/StoreDoc.h"

class QComboBox;

// What the one-warehouse document windows add to the goods-document window: the project
// (项目) of profit and loss, requisition and return; the stocktake's type; the employee of a
// requisition or return, whose department follows him and cannot be chosen apart; F1 as the
// stock preview of those two; a new profit and loss proposes the only warehouse in use.
class StoreDocWindow : public GoodsDocForm {
    Q_OBJECT
public:
    StoreDocWindow(warehouse::StoreDocKind kind, QWidget* parent = nullptr);

    warehouse::StoreDocKind kind() const { return m_kind; }
    QLineEdit* Edthh = nullptr;     // 项目
    QComboBox* cmbb_PD = nullptr;   // 部分盘点 / 全盘盘点

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setHeadCode(const QString& column, const QString& value);
    void headShownHere();
    void stateHere();
    void followEmployee();
    void proposeStore();
    void browseFromEmpty(goodsdoc::Step step);
    warehouse::StoreDocKind m_kind;
};
