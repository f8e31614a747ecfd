#pragma once
#include "families/codetable/CodeTableForm.h"
#include "hr/HrCodes.h"

class QComboBox;

// The maintenance window of one HR code list: the code-table window over basecode, kept to the
// list's rows. The work types also show 干部 (ckb2) and 工资类型 (ComboBox1).
class THrCodeForm : public TCodeTableForm {
    Q_OBJECT
public:
    THrCodeForm(hr::CodeList list, QWidget* parent);

    QCheckBox* ckb2 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    using TCodeTableForm::CheckBox1;

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonSaveClick() override;

protected:
    void showCurrent() override;
    void applyState(bool browsing) override;

private:
    QLineEdit* field(const QString& column) const;
    hr::CodeList m_list;
};
