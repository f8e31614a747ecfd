#pragma once
#include "hr/HrCodeChooser.h"

// Picks a work type.
class TfrmBzwQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBzwQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::WorkType, parent) { setObjectName("frmBzwQ"); }
};
