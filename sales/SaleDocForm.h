#pragma once
#include "families/goodsdoc/GoodsDocForm.h"
#include "sales/SaleDocument.h"

class QComboBox;

// The window the delivery note and the member return share: a goods document whose member is
// priced at his level, with the payment and packaging methods, 跟单人 and 送货人 (the department
// follows the 送货人), the amounts received and allowed, 项目, and 记账 between 审核 and 反审.
// A new member prices every line again; on the note he also brings his remark into 摘要. A new
// document takes the shop's only warehouse; F1 in the lines previews the stock of the audit.
class SaleDocForm : public GoodsDocForm {
    Q_OBJECT
public:
    SaleDocForm(sales::SaleKind kind, QWidget* parent = nullptr);
    static goodsdoc::GoodsDocDesc descriptor(sales::SaleKind kind);

    QComboBox *Edt_PayMent, *Edt_delivery;
    QLineEdit *Edt_FkMoney, *Edt_yhMoney, *Edthh, *Edt_Deptno, *Edt_Deptname, *Edtsgh;
    QToolButton* SpeedButtonTally;

    void SpeedbuttonTallyClick();
    // The note by material into the sheet "销售出库2": "PrintOut", "Preview" or "Out".
    void PrintDocumentByMaterial(const QString& mode);

private:
    sales::SaleKind m_kind;
    bool m_filling = false;

    void buildFields();
    void showFields();
    void applyState();
    void memberChanged();
    void delivererChanged();
    void setValue(const QString& key, const QString& value);
    // The payment and packaging methods read again, the document's own kept.
    void reloadLists();
};
