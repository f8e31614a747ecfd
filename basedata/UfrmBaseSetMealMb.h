#pragma once
#include "families/template/TemplateForm.h"
#include "basedata/SetMeals.h"
#include "platform/ui/TypedLines.h"
#include <memory>

// Set-meal templates: goods lines with their prices, discounts, quantities and amounts. Parties
// copy a template into their own set meal.
class TfrmBaseSetMealMb : public TTemplateForm {
    Q_OBJECT
public:
    explicit TfrmBaseSetMealMb(QWidget* parent = nullptr);
    ~TfrmBaseSetMealMb() override;
    static TemplateFormDesc descriptor();

    QLineEdit* Edt_Mbno = nullptr;
    QLineEdit* Edt_Mbname = nullptr;
    QLineEdit* Edt_MbRemark = nullptr;
    QCheckBox* ckb_Status = nullptr;    // stopped; not shown

public slots:
    // The goods multi-chooser from the current line on.
    void AddGoodsLines();

protected:
    db::Stmt listStatement() const override;
    QList<QSqlRecord> templateLines(const QString& code) const override;
    QString proposeCode() const override;
    std::optional<TemplateRefusal> checkSave(TemplateHeader& header) const override;
    void writeSave(const TemplateHeader& header) override;
    void removeTemplate(const QString& code) override;
    void linesShown(const QList<QSqlRecord>& rows) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void cellEdited(int line, const QString& field);
    // A goods code typed or picked; a duplicate is refused.
    void goodsEntered(int line);
    void amountEdited(int line);

    QList<basedata::setmeals::Line> m_lines;                      // the template's lines, as shown
    std::unique_ptr<ui::TypedLines<basedata::setmeals::Line>> m_source;
    bool m_useCgUnit = false;   // taken when the window is created
};
