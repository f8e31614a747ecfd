#pragma once
#include "basedata/BaseDataForm.h"
#include "basedata/Supplier.h"

class QComboBox;
class QDateEdit;
class QTreeWidget;

// Suppliers under their categories: the category tree, the suppliers of the chosen category
// and the fields of the current supplier.
class TfrmBaseSupplier : public TBaseDataForm {
    Q_OBJECT
public:
    explicit TfrmBaseSupplier(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4 = nullptr;   // name
    QLineEdit* DBEdit6 = nullptr;   // person in charge
    QDateEdit* wwDBDateTimePicker1 = nullptr;
    QComboBox* wwDBLookupCombo1 = nullptr;  // category
    QLineEdit* Edit1 = nullptr;     // the category's name
    QLineEdit* DBEdit5 = nullptr;   // telephone
    QLineEdit* DBEdit8 = nullptr;   // fax
    QLineEdit* DBEdit7 = nullptr;   // postcode
    QLineEdit* DBEdit2 = nullptr;   // bank
    QLineEdit* DBEdit9 = nullptr;   // account
    QLineEdit* DBEdit10 = nullptr;  // address
    QLineEdit* DBEdit11 = nullptr;  // remark
    QCheckBox* wwCheckBox1 = nullptr;   // disabled

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void LoadTree();
    void OpenSupplierCategories();
    void OpenSupplierLevels();
    void wwDBLookupCombo1DblClick();

protected:
    QString stateText(basedata::EditState s) const override;
    void applyState(bool browsing) override;
    void showCurrent() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QList<QLineEdit*> textEdits() const;
    QString selectedCategory() const;   // "#%#@" for the root or no node
    QString category() const;
    void loadList(const QString& code = {});
    void loadCategories();
    void setDate(const QDate& d);
    QDate date() const;
    QString m_crdate;
};
