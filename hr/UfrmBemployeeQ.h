#pragma once
#include "families/query/QueryForm.h"

class EmployeeCard;
class QAction;
class QCheckBox;
class QComboBox;
class QMenu;

// The employee query (caption "员工查询"): the employees in service that meet the criteria, the
// card of the current one with its record and history pages, and the reports of the pop-up
// menu: detail workbook, roster, certificate report, database export, résumé, list export.
class TfrmBemployeeQ : public TQueryForm {
    Q_OBJECT
public:
    explicit TfrmBemployeeQ(QWidget* parent = nullptr);

    EmployeeCard* card = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *N1, *N2, *N3, *N4, *N5, *mdb1;
    QDateEdit *DTPorderdate, *DTPorderDate2, *DTPmandate, *DTPmandate2, *DTP_htbDate, *DTP_htbDate2, *DTP_hteDate,
        *DTP_hteDate2, *dtp_zjEdate;
    QLineEdit *Edtman, *Edtman_name, *Edtgh, *Edtcode, *Edtname, *Edtcardid, *EdtDeptno, *Edtdeptname, *Edtzw, *Edtzwna,
        *Edtht, *Edtzt, *Edtztna, *Edtzjna, *Edtzc, *Edtzcna, *Edtzf, *Edtzfna;
    QComboBox* Edtsex = nullptr;
    QCheckBox* ckb3 = nullptr;

    // The criterion of the last search, for the certificate report.
    QString CertTitle, CertMissing, CertName;

    void Search();
    // The reports write their file (the path given, or a new filled copy) and show it; the path
    // written, empty when nothing was.
    QString ToolButton3Click(const QString& path = {});   // 员工详细信息
    QString N3Click(const QString& path = {});            // 员工花名册
    QString N2Click(const QString& path = {});            // 证件
    QString N4Click(const QString& path = {});            // 员工个人简历
    void mdb1Click();                                     // 员工数据库

protected:
    db::Stmt statement() const override;
    void clearCriteria() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString finish(const QString& path, bool ok, const QString& error, const QString& caption, const QString& failText);
    void followList();
    mutable db::Stmt m_last;
};
