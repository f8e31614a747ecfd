#pragma once
#include "families/query/QueryForm.h"

// "操作日志查询": lists T_Operlog by date range, operator, number, window and operation.
class TfrmTLogoperQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmTLogoperQ(QWidget* parent = nullptr);
    static QueryDesc descriptor();

protected:
    db::Stmt statement() const override;
};
