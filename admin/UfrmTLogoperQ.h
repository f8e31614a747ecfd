#pragma once
#include "admin/LogQuery.h"
#include "families/query/QueryForm.h"

class QComboBox;

// "操作日志查询": lists T_Operlog by date range, operator, number, window and operation.
class TfrmTLogoperQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmTLogoperQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

    admin::LogCriteria criteria() const;
    void EdtmanDblClick();      // the operator chooser

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
    void showEvent(QShowEvent* e) override;

private:
    void lookUpOperator();
    void loadOperations();

    QLineEdit* Edtman;
    QLineEdit* Edtman_name;
    QDateEdit* DTPorderdate;
    QDateEdit* DTPorderDate2;
    QLineEdit* Edt_lsh;
    QLineEdit* Edtfrmname;
    QComboBox* wwCB_oper;
};
