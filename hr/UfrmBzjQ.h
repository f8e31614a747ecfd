#pragma once
#include "hr/HrCodeChooser.h"

// Picks a certificate (the query reads its name through value()).
class TfrmBzjQ : public THrCodeChooser {
    Q_OBJECT
public:
    explicit TfrmBzjQ(QWidget* parent = nullptr) : THrCodeChooser(hr::CodeList::Certificate, parent) { setObjectName("frmBzjQ"); }
};
