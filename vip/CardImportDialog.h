#pragma once
#include "vip/CardImport.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// The dialog both card sheets share: "加载Excel" reads an .xlsx or .xls into the grid, every row
// is checked and marked (red: cannot be imported, blue: a card of an earlier row) with its reason
// beside it, and "确定" hands the rows to the caller after checking them once more as they stand.
// It writes nothing itself.
class CardImportDialog : public QDialog {
    Q_OBJECT
public:
    quint8 Picked = 0;

    QList<vip::cardimport::Row> rows() const;
    const vip::cardimport::Check& lastCheck() const { return m_check; }
    // The colour of a row's card cell: invalid for an importable row.
    QColor cardColor(int row) const;
    QString reason(int row) const;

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
    CardImportDialog(const vip::cardimport::Sheet& sheet, const QString& caption, const QString& objectName,
                     QWidget* parent);
    // Checks the rows; may fill the columns the check reads from the database.
    virtual vip::cardimport::Check checkRows(QList<vip::cardimport::Row>& rows) const = 0;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setRows(const QList<vip::cardimport::Row>& rows);
    void runCheck();
    void cellEdited(int row, int column);
    int dataRows() const;
    int gridColumn(int column) const { return column + 1; }

    const vip::cardimport::Sheet& m_sheet;
    vip::cardimport::Check m_check;
    bool m_filling = false;
};
