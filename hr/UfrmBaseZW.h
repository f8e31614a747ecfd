#pragma once
#include "hr/HrCodeForm.h"

// Work types with their headcount, cadre mark and wage type: opened from the employee window's "维护" menu.
class TfrmBaseZW : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBaseZW(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::WorkType, parent) {}
};
