#pragma once
#include "admin/Rights.h"
#include <QWidget>

class DeptOperatorList;
class QLabel;
class QPushButton;
class QTableWidget;

// "操作员按钮权限": the button rights of each entry an operator was granted, as ticks; defaults,
// copy and paste between operators; the save of the changed rows in one transaction.
class TfrmUser_TtnOper : public QWidget {
    Q_OBJECT
public:
    explicit TfrmUser_TtnOper(QWidget* parent = nullptr);

    DeptOperatorList* operators = nullptr;
    QTableWidget* stringGrid1 = nullptr;
    QPushButton* BitBtnDefault = nullptr;
    QPushButton* BitBtnSave = nullptr;
    QPushButton* BitBtnExit = nullptr;
    QLabel* Lbl_fx = nullptr;       // the Enter direction: "向右" or "向下"

    // The grid column of each right, by its position in PowerColumns(); -1: not shown (ReadNO).
    static int columnOf(int rightIndex);

    void showRights(const QString& code, const QString& source = {});
    void BitBtnDefaultClick();
    void BitBtnSaveClick();
    QString statusText() const;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void toggle(int row, int col);
    void switchDirection();
    QList<admin::rights::ButtonRow> shownRows() const;
    QList<admin::rights::ButtonRow> m_rows;
    QLabel* m_panel3 = nullptr;
};
