#pragma once
#include "hr/HrCodeForm.h"

// Posts (职务): opened from the employee window's "维护" menu.
class TfrmBaseDoc : public THrCodeForm {
    Q_OBJECT
public:
    explicit TfrmBaseDoc(QWidget* parent = nullptr) : THrCodeForm(hr::CodeList::Post, parent) {}
};
