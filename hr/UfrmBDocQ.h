#pragma once
#include "hr/HrCodeChooser.h"

// Picks a post.
class TfrmBDocQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBDocQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::Post, parent) { setObjectName("frmBDocQ"); }
};
