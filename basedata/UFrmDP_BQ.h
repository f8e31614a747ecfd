#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;
class ResultGrid;

// The label templates of the hang tags: a name for the operator and the template file of the
// label program. A double click on a label picks it: Edit1 returns its template file.
class TFrmDP_BQ : public QDialog {
    Q_OBJECT
public:
    explicit TFrmDP_BQ(QWidget* parent = nullptr);

    quint8 Picked = 0;
    QLineEdit* Edt_qdname = nullptr;    // label name
    QLineEdit* Edt_wjmc = nullptr;      // template file
    QLineEdit* Edt_ord = nullptr;       // the chosen label's key; not shown
    QLineEdit* Edit1 = nullptr;         // the result; not shown
    QPushButton* Btn_add = nullptr;     // "增加", or "修改" while a label is chosen
    QPushButton* Btn_clear = nullptr;
    QPushButton* Button1 = nullptr;
    ResultGrid* strgrid2 = nullptr;

public slots:
    void Btn_addClick();
    void Btn_clearClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // 增加 (right 1) for a new label, 修改 (right 2) for the chosen one; the button follows.
    void showMode(bool editing);
    bool may(int position) const;
    void loadLabels();
    bool takeRow(int row);
    void deleteRow(int row);
};
