#pragma once
#include "pos/PosDialog.h"
#include "platform/db/Fixed.h"

class QLabel;
class QLineEdit;
class QPushButton;

// "挂账客户": the whole bill on account to an active customer of baseCounter_gz, with the
// customer's debt before and after this bill. The caller sets PersonsFlag, Edt_RenCi and EdtYS
// (or setAmountDue / setPersons); after showing, when Picked, it reads Edt_gzno, Edt_gzname,
// Edt_qljqk, Edt_ljqk, Edt_RenCi and PrintMark ("F8" receipt, "F4" none).
class TfrmVip_Jz_Gz : public TPosDialog {
    Q_OBJECT
public:
    explicit TfrmVip_Jz_Gz(QWidget* parent = nullptr);

    QString PrintMark;
    QString PersonsFlag = QStringLiteral("1");  // "0" hides the persons

    void setAmountDue(Fixed due);
    void setPersons(int persons);
    int persons() const;
    // The customer's debt before this bill and with it, as computed (not as shown).
    Fixed debtBefore() const { return m_debt; }
    Fixed debtAfter() const { return m_debt + m_due; }

    QLineEdit* EdtYS = nullptr;
    QLineEdit* Edt_gzno = nullptr;
    QLineEdit* Edt_gzname = nullptr;
    QLineEdit* Edt_qljqk = nullptr;             // debt before this bill
    QLineEdit* Edt_ljqk = nullptr;              // debt with this bill
    QLabel* Lbl_renci = nullptr;
    QLineEdit* Edt_RenCi = nullptr;
    QPushButton* BBtn_OK = nullptr;
    QPushButton* BBtn_printNO = nullptr;
    QPushButton* BBtn_Cancle = nullptr;

    void BBtn_OKClick();
    void BBtn_printNOClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    Fixed m_due, m_debt;
    void codeChanged();
    void confirm(const QString& mark);
};
