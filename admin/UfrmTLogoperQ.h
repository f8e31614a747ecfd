#pragma once
#include "core/SqlFragment.h"
#include <QDate>
#include <QWidget>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class ResultGrid;

// The criteria of the operation-log query, as plain data.
struct LogoperCriteria {
    QDate from, to;          // invalid: no limit
    QString operatorCode;    // who made the change (T_Operlog.Emp_code)
    QString number;          // lsh: document number or record code
    QString formName;
    QString oper;
};

// The query of the log: base-data rows (no maker) as well as document rows, newest first;
// the maker's name joins on man as a left join.
struct LogoperQuery {
    static QString sql(const LogoperCriteria& c, db::Params& params);
};

// "操作日志查询": lists T_Operlog by date range, operator, number, window and operation.
class TfrmTLogoperQ : public QWidget {
    Q_OBJECT
public:
    explicit TfrmTLogoperQ(QWidget* parent = nullptr);

    LogoperCriteria criteria() const;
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
