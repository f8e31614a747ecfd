#pragma once
#include "hr/HrCodeChooser.h"

// Picks an employee state.
class TfrmBztQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBztQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::State, parent) { setObjectName("frmBztQ"); }
};
