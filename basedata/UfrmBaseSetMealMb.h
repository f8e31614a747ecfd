#pragma once
#include "families/template/TemplateFormOf.h"
#include "basedata/SetMeals.h"

// Set-meal templates: goods lines with their prices, discounts, quantities and amounts. Parties
// copy a template into their own set meal.
class TfrmBaseSetMealMb : public TTemplateFormOf<basedata::setmeals::Line> {
    Q_OBJECT
public:
    explicit TfrmBaseSetMealMb(QWidget* parent = nullptr);
    static TemplateFormDesc descriptor();

    QLineEdit* Edt_Mbno = nullptr;
    QLineEdit* Edt_Mbname = nullptr;
    QLineEdit* Edt_MbRemark = nullptr;
    QCheckBox* ckb_Status = nullptr;    // stopped; not shown

public slots:
    // The goods multi-chooser from the current line on.
    void AddGoodsLines();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cellEdited(int line, const QString& field);
    // A goods code typed or picked; a duplicate is refused.
    void goodsEntered(int line);
    void amountEdited(int line);
    // Enter on the code opens the goods chooser where it is due; on the remark a remark code
    // becomes its text.
    bool enterInCell(int line, const QString& field);

    bool m_useCgUnit = false;   // taken when the window is created
};
