#pragma once
#include "hr/HrCodeForm.h"

// Uniform sizes: opened from the employee window's "维护" menu.
class TfrmBaseZF : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBaseZF(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::Uniform, parent) {}
};
