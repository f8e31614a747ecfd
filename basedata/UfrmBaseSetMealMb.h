#pragma once
#include "families/template/TemplateForm.h"
#include "basedata/SetMeals.h"

// Set-meal templates: goods lines with their prices, discounts, quantities and amounts. Parties
// copy a template into their own set meal.
class TfrmBaseSetMealMb : public TTemplateForm {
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
    db::Stmt listStatement() const override;
    QList<QSqlRecord> templateLines(const QString& code) const override;
    QString proposeCode() const override;
    std::optional<TemplateRefusal> checkSave(TemplateHeader& header) const override;
    void writeSave(const TemplateHeader& header) override;
    void removeTemplate(const QString& code) override;
    void linesShown(const QList<QSqlRecord>& rows) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<basedata::setmeals::Line> gridLines() const;
    // A cell's number: the value behind it, else what was typed into it.
    Fixed cellValue(int line, const QString& field) const;
    // A computed number into its cell, the value kept behind the text shown.
    void put(int line, const QString& field, Fixed value, const QString& text);
    void cellEdited(int line, const QString& field);
    // A goods code typed or picked; a duplicate is refused.
    void goodsEntered(int line);
    void recompute(int line);
    void amountEdited(int line);

    bool m_useCgUnit = false;   // taken when the window is created
};
