#pragma once
#include "hr/HrCodeForm.h"

// Education levels: opened from the employee window's "维护" menu.
class TfrmBasexueli : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBasexueli(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::Education, parent) {}
};
