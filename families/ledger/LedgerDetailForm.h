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
    // Fields: "orderdate", "Lb", "Lsh", the ledger's figures, the balance field, "Remarks",
    // "man_na", "counterno" and "countername" (the row's party).
    QList<GridColumn> columns;
    QString balanceField = QStringLiteral("Alm");
    QString countField;         // its footer shows the number of rows
    // The document window a double click opens at the row's number, by the row's kind.
    QMap<QString, QString> windowOfKind;
};

namespace ledger {
// A money column of a ledger grid, summed in the footer.
GridColumn moneyColumn(const QString& field, const QString& title, int width, const QString& format = "#.##",
                       bool visible = true);
}

class LedgerDetailForm : public TQueryForm {
    Q_OBJECT
public:
    LedgerDetailForm(LedgerDetailDesc desc, QWidget* parent = nullptr);
    // Replaces the list; the caption names the party whose ledger it is (none: the caption alone).
    void LoadLedgerDetail(const QList<ledger::DetailRow>& rows, const QString& party = {});
    const QList<ledger::DetailRow>& rows() const { return m_rows; }
    void DBGridEh2DblClick(int row);
    // Shows or hides a column for the next lists too.
    void setFieldVisible(const QString& field, bool visible);

    // The detail window of that class for a drill-down from owner: held when it is still open,
    // else the host's one or, without a host, a window of its own that closes with owner.
    static LedgerDetailForm* showFor(const QString& className, QWidget* owner, LedgerDetailForm*& held);

protected:
    void fill() override;

private:
    LedgerDetailDesc m_detail;
    QList<ledger::DetailRow> m_rows;
};
