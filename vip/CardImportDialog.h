#pragma once
#include "families/import/SheetImportDialog.h"
#include "vip/CardImport.h"

// The import dialog both card sheets share: every row is checked and marked on its card cell
// (red: cannot be imported, blue: a card of an earlier row) with its reason beside it, and "确定"
// takes the grid as it stands; a grid with no importable row is refused before anything is
// written.
class CardImportDialog : public SheetImportDialog {
    Q_OBJECT
public:
    const vip::cardimport::Check& lastCheck() const { return m_check; }
    // The colour of a row's card cell: invalid for an importable row.
    QColor cardColor(int row) const { return cellColor(row, m_keyColumn); }

protected:
    CardImportDialog(const vip::cardimport::Sheet& sheet, const QString& caption, const QString& objectName,
                     QWidget* parent);
    sheetimport::Marks checkRows(QList<sheetimport::Row>& rows) override;

private:
    const vip::cardimport::Sheet& m_kind;
    const int m_keyColumn;
    vip::cardimport::Check m_check;
};
