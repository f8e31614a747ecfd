#pragma once
#include "core/SqlFragment.h"
#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

// The criteria of the card-making window: number, range, category, making days, discount and
// kind. After "查询" Picked is 1 and FindWhere holds the bound condition.
class TFrmVipzhika_Find : public QDialog {
    Q_OBJECT
public:
    explicit TFrmVipzhika_Find(QWidget* parent = nullptr);
    quint8 Picked = 0;
    SqlFragment FindWhere;

    QLineEdit* Edt_cardid = nullptr;
    QLineEdit* Edt_begin = nullptr;
    QLineEdit* Edt_end = nullptr;
    QLineEdit* Edt_lb = nullptr;
    QLabel* Lab_lbna = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;   // from; the minimum date stands for empty
    QDateEdit* DateTimePicker2 = nullptr;   // to
    QLineEdit* Edt_zk1 = nullptr;
    QLineEdit* Edt_zk2 = nullptr;
    QComboBox* Cmb_stype = nullptr;
    QPushButton* BitBtnClear = nullptr;
    QPushButton* BitBtnQuery = nullptr;
    QPushButton* BitBtnExit = nullptr;

public slots:
    virtual void BitBtnQueryClick();
    virtual void BitBtnClearClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};
