#pragma once
#include "families/codetable/CodeTableForm.h"

// Card categories: the code-table window with the rates, upgrade points and months of a
// category; the money per point is computed by the save.
class TfrmVip_LB : public TCodeTableForm {
    Q_OBJECT
public:
    explicit TfrmVip_LB(QWidget* parent = nullptr);

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonSaveClick() override;
};
