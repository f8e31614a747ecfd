#pragma once
#include "hr/HrCodeForm.h"

// Employee states: opened from the employee window's "维护" menu.
class TfrmBaseZt : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBaseZt(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::State, parent) {}
};
