#pragma once
#include <QObject>
#include <QString>

class QAction;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class ResultGrid;

// The left side of the two rights windows: the department tree (every department for "Admin",
// otherwise the operator's own) and the operators of the chosen department, with the grid's
// pop-up copy and paste of one operator's rights onto others.
class DeptOperatorList : public QObject {
    Q_OBJECT
public:
    DeptOperatorList(QWidget* owner, const QString& copyText, const QString& pasteText);

    QTreeWidget* TreeView1 = nullptr;
    ResultGrid* DBGridEh1 = nullptr;
    QAction* copyAction = nullptr;
    QAction* pasteAction = nullptr;

    // Fills the department tree for the logged-in operator; no department chosen yet.
    void fill();
    // The chosen operator's code, empty when the list is empty.
    QString currentOperator() const;
    // The operator remembered by copy, empty when none.
    QString copied() const { return m_copied; }
    void chooseDepartment(QTreeWidgetItem* node);

signals:
    // After every move in the operator list (empty: none).
    void operatorChosen(const QString& code);
    // Paste: show the rights of source for the chosen operator.
    void pasteRequested(const QString& source);

private:
    QString m_copied;
};

// The frame of a rights window: the title strip, the department tree and the operator list on
// the left, the window's own part above its buttons "保存" and "退出" on the right, and a status
// line below. " 退出 " closes the window.
struct RightsLayout {
    QVBoxLayout* part = nullptr;        // where the window puts its own widgets
    QHBoxLayout* buttons = nullptr;     // a stretch, then "保存" and "退出"
    QPushButton* save = nullptr;        // BitBtnSave
    QPushButton* exit = nullptr;        // BitBtnExit
    QLabel* status = nullptr;
};
RightsLayout layOutRightsWindow(QWidget* form, const QString& caption, DeptOperatorList* list, int partShare);
