#pragma once
#include "vip/CardStatusForm.h"

// Loss report and stop of an issued card.
class TfrmVip_GS : public TCardStatusForm {
    Q_OBJECT
public:
    explicit TfrmVip_GS(QWidget* parent = nullptr);

public slots:
    void LookUp();
    void SpeedButtonGsClick();
    void SpeedButtonTyClick();
};
