#pragma once
#include "families/import/SheetImport.h"
#include <QColor>
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The import dialog of every sheet: "加载Excel" reads an .xlsx or .xls into the grid and checks
// it, marked cells turn red or blue (with the row's reason beside it where the member numbers its
// rows), the clerk corrects the grid, and "确定" checks it once more as it stands before handing
// it to the member's writer. It writes nothing itself.
class SheetImportDialog : public QDialog {
    Q_OBJECT
public:
    quint8 Picked = 0;

    // The data rows as they stand in the grid, and the marks of the last check.
    QList<sheetimport::Row> rows() const;
    const sheetimport::Marks& marks() const { return m_marks; }
    // The colour of a data cell after the last check: invalid for an unmarked one.
    QColor cellColor(int row, int column) const;
    QString reason(int row) const { return m_marks.reasons.value(row); }

    void BtnLoadClick();        // 加载Excel
    void BtnCheckClick();       // 检测 (hidden; loading presses it)
    void BtnOkClick();          // 确定
    // Fills the grid from a workbook and checks it; false with the reason shown.
    bool loadFile(const QString& path);

    QLineEdit* Edt_FilePath = nullptr;
    QPushButton *BtnLoad = nullptr, *BtnCheck = nullptr, *BtnOk = nullptr, *BtnExit = nullptr;
    QTableWidget* AdvstGrid1 = nullptr;
    QLabel* PnlShow = nullptr;

protected:
    SheetImportDialog(const sheetimport::Sheet& sheet, QWidget* parent);
    // The member's check; it may fill the cells it reads from the database.
    virtual sheetimport::Marks checkRows(QList<sheetimport::Row>& rows) = 0;
    // Shows the dialog and, when its rows are picked, runs the writer under the wait cursor and
    // says what it did, or the error that undid it. Returns the number of rows written.
    int importPicked(const std::function<sheetimport::Written()>& write);
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setRows(const QList<sheetimport::Row>& rows);
    // False with the error said.
    bool runCheck();
    // The rows checked and the grid marked, without the panel; the failure in words, else empty.
    QString checkGrid();
    void cellEdited(int row, int column);
    int dataRows() const;
    sheetimport::Row rowAt(int row) const;
    int gridColumn(int column) const { return m_sheet.numbered ? column + 1 : column; }

    const sheetimport::Sheet m_sheet;
    sheetimport::Marks m_marks;
    bool m_filling = false;
};
