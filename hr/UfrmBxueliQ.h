#pragma once
#include "hr/HrCodeChooser.h"

// Picks an education level.
class TfrmBxueliQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBxueliQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::Education, parent) { setObjectName("frmBxueliQ"); }
};
