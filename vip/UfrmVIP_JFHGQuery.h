#pragma once
#include "families/query/QueryForm.h"

// "积分换购查询": points redemptions by criteria, the gifts of the one clicked, the redemption
// window at a double-clicked number.
class TfrmVIP_JFHGQuery : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmVIP_JFHGQuery(QWidget* parent = nullptr);

protected:
    db::Stmt statement() const override;
};
