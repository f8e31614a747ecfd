#pragma once
#include "families/ledger/Ledger.h"
#include "families/query/QueryForm.h"
#include <functional>

// The detail of a ledger figure: its movements in order with the running balance, the last of
// which stands in the balance column's footer; exported as shown; a double click hands the row
// to the member (to open its document).
struct LedgerDetailDesc {
    QString caption;
    QString objectName;
    // Fields: "orderdate", "Lb", "Lsh", the ledger's figures, the balance field, "Remarks", "man_na".
    QList<GridColumn> columns;
    QString balanceField = QStringLiteral("Alm");
    QString countField;         // its footer shows the number of rows
    std::function<void(const ledger::DetailRow& row, QWidget* window)> open;
};

class LedgerDetailForm : public TQueryForm {
    Q_OBJECT
public:
    LedgerDetailForm(LedgerDetailDesc desc, QWidget* parent = nullptr);
    // Replaces the list.
    void LoadLedgerDetail(const QList<ledger::DetailRow>& rows);
    const QList<ledger::DetailRow>& rows() const { return m_rows; }

protected:
    void fill() override;

private:
    void rowDoubleClicked(int row);
    LedgerDetailDesc m_detail;
    QList<ledger::DetailRow> m_rows;
};
