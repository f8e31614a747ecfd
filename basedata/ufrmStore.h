#pragma once
#include "families/record/CategoryRecordForm.h"
#include "basedata/Store.h"

class QRadioButton;

// Warehouses under their types; a warehouse holds finished goods or raw material.
class TfrmStore : public TCategoryRecordForm {
    Q_OBJECT
public:
    explicit TfrmStore(QWidget* parent = nullptr);
    static CategoryRecordDesc descriptor();

    QRadioButton* RadioButton1 = nullptr;   // finished goods
    QRadioButton* RadioButton2 = nullptr;   // raw material
    QLineEdit* DBEdit5 = nullptr;   // address
    QLineEdit* DBEdit8 = nullptr;   // remark

public slots:
    void SpeedButtonAddClick() override;
    void OpenStoreTypes();

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;
    std::optional<core::Refusal> saveRecord(QString& code) override;
};
