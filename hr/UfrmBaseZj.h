#pragma once
#include "hr/HrCodeForm.h"

// Certificates an employee may hold: opened from the employee window's "维护" menu.
class TfrmBaseZj : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBaseZj(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::Certificate, parent) {}
};
