#pragma once
#include "families/frame/RecordFrame.h"
#include "hr/EmployeeGrids.h"
#include <QByteArray>
#include <QMap>

class QComboBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class ResultGrid;

// The employee file (caption "员工维护"): the department tree, the employees in service of the
// chosen branch and the card of the current one with its attribute page, four record lists and
// photo. A save writes the employee, its record lists, its photo and, for an edited employee,
// the name and department of the operator account of the same code in one transaction.
class TfrmBaseEmployee : public TRecordFrame {
    Q_OBJECT
public:
    explicit TfrmBaseEmployee(QWidget* parent = nullptr);

    QTreeWidget* TreeView1 = nullptr;
    ResultGrid* DBGridEh1 = nullptr;
    QLineEdit *Edt_Ord, *Edt_photo, *Edt_code, *Edt_gh, *Edt_name, *Edt_cardid, *Edt_deptno, *Edt_deptname, *Edt_zc,
        *Edt_zcna, *Edt_zw, *Edt_zwna, *Edt_zf, *Edt_zfna, *Edt_htnum, *Edt_Ht, *Edt_zt, *Edt_ztna, *Edt_bankhao,
        *Edt_xueli, *Edt_xlna, *Edt_mandate, *Edt_tel, *Edt_remark, *Edt_minzu, *Edt_Height, *Edt_weight, *Edt_tjr,
        *Edt_qq, *Edt_address, *Edt_htel, *Edt_haddress;
    // Dates that may be empty: the program's date boxes.
    QDateEdit *Edt_Rzdate, *Edt_htbdate, *Edt_htedate, *Edt_birthday;
    QComboBox* Edt_sex = nullptr;
    QPlainTextEdit* Edt_lljj = nullptr;
    QLabel* Image2 = nullptr;           // the photo
    QWidget* Panel_photo = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QMenu* PopupMenu2 = nullptr;        // "维护"
    hr::RecordGrids grids;
    using TRecordFrame::CheckBox1;

    void LoadTree();
    void ShowItem(const QString& ord);
    void ClearItem();
    // A picture file for the employee (add and edit only): shown at once, stored with the save.
    bool setPhotoFile(const QString& file);
    void Image2DblClick();

public slots:
    void SpeedButtonAddClick() override;
    void SpeedButtonEditClick() override;
    void SpeedButtonSaveClick() override;
    void SpeedButtonCancelClick() override;
    void SpeedButtonDeleteClick() override;
    void SpeedButtonRefreshClick() override;
    void SpeedButtonFirstClick() override;
    void SpeedButtonUpClick() override;
    void SpeedButtonNextClick() override;
    void SpeedButtonLastClick() override;
    void SpeedButtonExcelClick() override;

protected:
    void applyState(bool browsing) override;
    QWidget* fieldWidget(int field) const override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLineEdit* edit(const QString& objectName);
    QWidget* line(const QString& label, QWidget* field, QWidget* beside = nullptr);
    void treeSelected(QTreeWidgetItem* node);
    void reopenList(const QString& locateField, const QString& value);
    void showPhoto(const QString& name);
    void pickCode(QLineEdit* field);
    void contractChanged();
    void certificateTyped(int line, const QString& field);
    void pickCertificates(int line);
    hr::emp::Card card() const;
    void openMaintenance(const QString& windowClass);

    QMap<QString, QWidget*> m_fields;   // card column -> field
    QList<QWidget*> m_writable;         // fields writable while adding or editing
    QString m_listDept;                 // the branch the list shows
    bool m_following = true;            // the card follows the list
    QByteArray m_newPhoto;              // a picture chosen since the add or edit began
    bool m_inCertificate = false;
};
