#pragma once
#include "families/import/SheetImportDialog.h"
#include "parties/MemberImport.h"

// "Excel导入": loads members from a workbook into an editable grid, colours what cannot be
// imported (blue: empty, invalid, unknown code or repeated; red: already stored) and, when
// nothing blocks, hands the grid to its caller.
class TfrmImPort_BaseCustomer : public SheetImportDialog {
    Q_OBJECT
public:
    explicit TfrmImPort_BaseCustomer(QWidget* parent = nullptr);

    // The member window's "Excel导入": the dialog, then the import of its clean rows in one
    // transaction with the outcome told. Returns the number of members imported.
    static int ImportMembers(QWidget* parent);

    const memberimport::Check& lastCheck() const { return m_check; }

protected:
    sheetimport::Marks checkRows(QList<sheetimport::Row>& rows) override;

private:
    memberimport::Check m_check;
};
