#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class ResultGrid;

// The modal chooser of an operator (dict_employee) or an employee (BaseEmployee). The caller
// sets ChooseMode ("employee", "employee_gh" or empty for operators) and AllEmployees ("1": also
// departed employees), shows it through ui::execDialog and, when Picked is set, reads the
// trimmed Edit1 (empty: no choice).
class TfrmBUserQ : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString ChooseMode MEMBER ChooseMode)
public:
    explicit TfrmBUserQ(QWidget* parent = nullptr);

    QString ChooseMode;
    QString AllEmployees;
    quint8 Picked = 0;
    QLineEdit* Edit1 = nullptr;

    // The code the caller reads: the trimmed Edit1 when Picked, else empty.
    QString pickedCode() const;

    void FormShow();
    // Lists the rows that match the filters (and the clicked department while it holds).
    void OpenList();
    void TreeView1Click(QTreeWidgetItem* node);
    void BitBtn5Click();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    bool employeeMode() const;
    void filtersChanged();

    QTreeWidget* TreeView1;
    QLineEdit* Edtcode;
    QLineEdit* Edtname;
    QLineEdit* Edtgh;
    QLabel* LabelGh;
    ResultGrid* wwDBGrid1;
    QPushButton* BitBtn5;
    QPushButton* BitBtn6;
    QString m_dept;          // the clicked department; empty: all departments
    bool m_deptFilter = false;
};
