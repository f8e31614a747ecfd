#pragma once
#include "families/lightdoc/LightQuery.h"
#include "families/query/QueryForm.h"

// A light document's query, written with designated initialisers: the family gives the table,
// the mark, the fee lines, the rights key and the window a double-click opens.
struct LightQueryDesc {
    const lightdoc::Family* family = nullptr;
    QueryDesc query;                // caption, objectName, columns, criteria, select
    QList<lightdoc::ListCriterion> lists;
    std::optional<lightdoc::AreaCriterion> areas;
    std::optional<lightdoc::ScopeCriterion> scope;
    QString note;                   // the status line under the lists
};

// The window of a light document's query: the criteria-query window over the member's rows,
// with the fee lines of the clicked row beneath where the member has fee lines.
class TLightQueryForm : public TQueryForm {
    Q_OBJECT
public:
    TLightQueryForm(LightQueryDesc desc, QWidget* parent = nullptr);

protected:
    db::Stmt statement() const override;
    db::Stmt linesStatement(const QString& lsh) const override;
    void clearCriteria() override;

private:
    static QueryDesc completed(const LightQueryDesc& d);
    const lightdoc::Desc& doc() const { return m_light.family->desc(); }
    LightQueryDesc m_light;
};

// The query of a money receipt (customer receipts, supplier payments) over its family.
LightQueryDesc moneyReceiptQuery(const lightdoc::Family& family, const QString& caption, const QString& objectName,
                                 const lightdoc::MoneyReceiptQuery& q);
