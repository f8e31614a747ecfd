#pragma once
#include "warehouse/StockReports.h"
#include <QWidget>

class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

// "反结转操作": undoes the latest month-end carry-over of the chosen warehouse's period, for
// every warehouse carried over for exactly that period.
class TFrmJZ_NO : public QWidget {
    Q_OBJECT
public:
    explicit TFrmJZ_NO(QWidget* parent = nullptr);

    void EdtStoreNOChange();        // the name and the latest period of the code
    void EdtStoreNODblClick();      // the warehouse chooser
    void SpeedButtonsaveClick();    // 确定
    void SpeedButtonExitClick();    // 退出

    QLineEdit* EdtStoreNO;
    QLineEdit* EdtStorename;
    QDateEdit* DTPorderdate;
    QDateEdit* DTPorderDate2;
    QRadioButton* RadioGroup1;
    QToolButton* SpeedButtonsave;
    QToolButton* SpeedButtonExit;
    QLabel* StatusBar1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
};
