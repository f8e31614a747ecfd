#pragma once
#include "families/record/CategoryRecordForm.h"
#include "basedata/Supplier.h"

// Suppliers under their categories; a double click in the category field opens its chooser.
class TfrmBaseSupplier : public TCategoryRecordForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplier(QWidget* parent = nullptr);
    static CategoryRecordDesc descriptor();

    QLineEdit* DBEdit5 = nullptr;   // telephone
    QLineEdit* DBEdit8 = nullptr;   // fax
    QLineEdit* DBEdit7 = nullptr;   // postcode
    QLineEdit* DBEdit2 = nullptr;   // bank
    QLineEdit* DBEdit9 = nullptr;   // account
    QLineEdit* DBEdit10 = nullptr;  // address
    QLineEdit* DBEdit11 = nullptr;  // remark

public slots:
    void OpenSupplierCategories();
    void OpenSupplierLevels();
    void wwDBLookupCombo1DblClick();

protected:
    std::optional<core::Refusal> saveRecord(QString& code) override;
    bool categoryDoubleClicked() override;
};
