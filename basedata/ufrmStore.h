#pragma once
#include "basedata/BaseDataForm.h"
#include "basedata/Store.h"

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// Warehouses under their types: the type tree, the warehouses of the chosen type and the fields
// of the current warehouse.
class TfrmStore : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmStore(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4;     // name
    QLineEdit* DBEdit6;     // person in charge
    QDateEdit* wwDBDateTimePicker1;
    QComboBox* wwDBLookupCombo1;
    QLineEdit* Edit1;       // the type's name
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* DBEdit5;     // address
    QLineEdit* DBEdit8;     // remark
    QCheckBox* wwCheckBox1; // disabled

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void LoadTree();
    void OpenStoreTypes();

protected:
    void applyState(bool browsing) override;
    void showCurrent() override;

private:
    QString selectedType() const;       // "#%#@" for the root or no node
    void loadList(const QString& code = {});
    void loadTypes();
    void setDate(const QDate& d);
    QDate date() const;
    QString m_crdate;
};
