#pragma once
#include "families/chooser/ListChooser.h"
#include "hr/HrCodes.h"

// The chooser of one HR code: code and name filters over the list's view. It takes no mode;
// when Picked is set, Edit1 holds the chosen code (empty when the list was empty) and value()
// reads the chosen row while the dialog lives.
class THrCodeChooser : public TListChooser {
    Q_OBJECT
public:
    THrCodeChooser(hr::CodeList list, QWidget* parent);
    QLineEdit* Edtcode;
    QLineEdit* Edtname;

protected:
    db::Stmt listStatement() const override;

private:
    hr::CodeList m_list;
};
