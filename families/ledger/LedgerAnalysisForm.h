#pragma once
#include "families/ledger/Ledger.h"
#include "families/query/QueryForm.h"
#include <functional>

class LedgerDetailForm;
class ResultGrid;

namespace ledger {
// Whether a shown row of the grid is drawn in red.
using RedRow = std::function<bool(const ResultGrid& grid, int row)>;
// Red where the row's field is below limit; an empty value counts as 0.
RedRow redBelow(const QString& field, Fixed limit);
}

// A balance analysis: per party the balance before the period (期末金额), the period's figures
// and the balance at its end (结余金额); a double click lists the party's ledger rows in a
// detail window with the running balance, read from the same ledger so that both agree.
struct LedgerAnalysisDesc {
    // Caption, names, criteria and columns: "cust_no", "cust_name", the attributes' fields, the
    // opening "qmM", the ledger's figures and the closing "alM".
    QueryDesc query;
    QStringList attributeFields;                 // the ledger's attributes, in its order
    // The period's date boxes; an empty name leaves that end open (a balance up to a day).
    QString fromBox = QStringLiteral("DTPorderdate"), toBox = QStringLiteral("DTPorderDate2");
    // The ledger for the boxes as they stand, and the condition the boxes put on its rows.
    std::function<ledger::Ledger(const TQueryForm& form)> ledger;
    std::function<SqlFragment(const TQueryForm& form)> condition;
    // A field of the member's own, worked out from a result row.
    std::function<QVariant(const ledger::SummaryRow& row, const QString& field)> value;
    // The detail window's class (a LedgerDetailForm member; empty: a double click does nothing)
    // and whether it shows each row's party.
    QString detailClass;
    std::function<bool(const TQueryForm& form)> detailShowsParty;
    QString status;                              // the status bar's text
    // Which rows the list shows; empty: all.
    std::function<bool(const TQueryForm& form, const ledger::SummaryRow& row)> keep;
    ledger::RedRow red;                          // rows drawn in red; empty: none
};

class LedgerAnalysisForm : public TQueryForm {
    Q_OBJECT
public:
    LedgerAnalysisForm(LedgerAnalysisDesc desc, QWidget* parent = nullptr);
    const QList<ledger::SummaryRow>& rows() const { return m_rows; }
    // The ledger rows of a result row in the detail window.
    void DBGridEh2DblClick(int row);
    LedgerDetailForm* detailWindow() const { return m_detail; }

protected:
    void fill() override;

private:
    LedgerAnalysisDesc m_analysis;
    ledger::Ledger m_ledger;                     // of the last search
    ledger::Period m_period;
    bool m_showParty = false;
    QList<ledger::SummaryRow> m_rows;
    LedgerDetailForm* m_detail = nullptr;
};
