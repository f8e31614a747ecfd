#pragma once
#include "pos/PosDialog.h"

class QLineEdit;

// "Pos 锁屏": covers the cash desk until the logged-in operator types the password. The caller
// only shows it; it closes itself on the right password and offers no cancel.
class TFrmPosLockS : public TPosDialog {
    Q_OBJECT
public:
    explicit TFrmPosLockS(QWidget* parent = nullptr);

    QLineEdit* Edit1 = nullptr;                 // the operator's code
    QLineEdit* Edit2 = nullptr;                 // the password

    void Edit2Enter();

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
};
