#pragma once
#include "parties/MemberImport.h"
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// "Excel导入": loads members from a workbook into an editable grid, colours what cannot be
// imported (blue: empty, invalid, unknown code or repeated; red: already stored) and, when
// nothing blocks, hands the grid to its caller. It writes nothing itself.
class TfrmImPort_BaseCustomer : public QDialog {
    Q_OBJECT
public:
    explicit TfrmImPort_BaseCustomer(QWidget* parent = nullptr);

    // The member window's "Excel导入": the dialog, then the import of its clean rows in one
    // transaction with the outcome told. Returns the number of members imported.
    static int ImportMembers(QWidget* parent);

    quint8 Picked = 0;

    // The data rows as they stand in the grid, and the marks of the last check.
    QList<memberimport::Row> rows() const;
    const memberimport::Check& lastCheck() const { return m_check; }
    QColor cellColor(int row, int column) const;

    void BtnLoadClick();        // 加载Excel
    void BtnCheckClick();       // 检测 (hidden; loading presses it)
    void BtnOkClick();          // 确定
    // Fills the grid from a workbook; false with the reason shown.
    bool loadFile(const QString& path);

    QLineEdit* Edt_FilePath;
    QPushButton *BtnLoad, *BtnCheck, *BtnOk, *BtnExit;
    QTableWidget* AdvstGrid1;
    QLabel* PnlShow;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void setRows(const QList<memberimport::Row>& rows);
    void showMarks();
    void cellEdited(int row, int column);
    int dataRows() const;

    memberimport::Check m_check;
    bool m_filling = false;
};
