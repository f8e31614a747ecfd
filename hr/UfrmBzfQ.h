#pragma once
#include "hr/HrCodeChooser.h"

// Picks a uniform size.
class TfrmBzfQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBzfQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::Uniform, parent) { setObjectName("frmBzfQ"); }
};
