#pragma once
#include "admin/LogQuery.h"
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ResultGrid;

// "操作日志查询": lists T_Operlog by date range, operator, number, window and operation.
class TfrmTLogoperQ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTLogoperQ(QWidget* parent = nullptr);

    admin::LogCriteria criteria() const;
    void BtnQueryClick();       // 查询
    void BtnClearClick();       // 清空
    void BtnExportClick();      // 导出
    void EdtmanDblClick();      // the operator chooser

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void lookUpOperator();
    void loadOperations();

    QWidget* TopPanel;
    QLabel* PanelTop;
    QWidget* Panel1;
    QTabWidget* PageControl1;
    QLineEdit* Edtman;
    QLineEdit* Edtman_name;
    QDateEdit* DTPorderdate;
    QDateEdit* DTPorderDate2;
    QLineEdit* Edt_lsh;
    QLineEdit* Edtfrmname;
    QComboBox* wwCB_oper;
    ResultGrid* DBGridEh2;
    bool m_queried = false;
};
