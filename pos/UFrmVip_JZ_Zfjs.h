#pragma once
#include "pos/PosDialog.h"
#include "pos/Settlement.h"
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

// "结算窗体": the payment of one bill of either cash desk. How a caller uses it: see the top of
// pos/Settlement.h.
class TFrmVip_JZ_Zfjs : public TPosDialog {
    Q_OBJECT
public:
    explicit TFrmVip_JZ_Zfjs(QWidget* parent = nullptr);

    // ---- set by the caller before showing ----
    QString DrawerFlag = QStringLiteral("1");   // "1": a confirmed settlement asks for the drawer
    // Set on the confirmation when DrawerFlag is "1": the desk opens the drawer once the bill is
    // saved (pos::settle::openDrawerAfterSale), so a drawer fault never holds up the sale.
    bool DrawerWanted = false;
    QString PersonsFlag = QStringLiteral("1");  // "0": the persons field is hidden
    QString AvgJf, AvgJe, AvgJeJf, AvgJeJe;     // the card category's points ratios
    // The retail desk only: called with the dialog's card discount whenever a card is entered
    // or unloaded here; re-prices the desk's bill and returns its new total, which becomes the
    // amount due. Unset: the bill is never re-priced (checkout).
    std::function<Fixed(Fixed discount)> Reprice;
    // The serial port of the customer display (kept; nothing drives a display).
    QString CommName = QStringLiteral("COM1");
    int BaudRate = 2400;

    void setAmountDue(Fixed due);
    void setPersons(int persons);
    void setCard(const pos::settle::Card& card);
    void setPointsEditable(bool editable);

    // ---- read by the caller after showing, when Picked ----
    // "F8": print the receipt; empty: no receipt ("F4" while 不打印 is being confirmed; after a
    // refusal the next confirming key decides).
    QString PrintMark;
    Fixed amountDue() const;                    // may differ from the one given (re-pricing)
    pos::Tenders tenders() const;               // cash tendered, bank card, online, stored value,
                                                // points money and points, concession; voucher 0
    Fixed change() const;
    int persons() const;
    pos::settle::Card card() const;

    // ---- the edits ----
    QLineEdit* EdtYS = nullptr;                 // hidden amount due, shown in StaticText_YS
    QLabel* StaticText_YS = nullptr;
    QLineEdit* EdtZ_XJ = nullptr;               // cash
    QLineEdit* EdtZ_SK = nullptr;               // bank card
    QLineEdit* EdtZ_WY = nullptr;               // online
    QLineEdit* Edt_hyk = nullptr;               // stored value
    QLineEdit* EdtZ_FhJF = nullptr;             // points returned
    QLineEdit* EdtZ_JfFhJe = nullptr;           // their money
    QLineEdit* EdtZ_ML = nullptr;               // concession
    QLineEdit* EdtZ_DiY = nullptr;              // voucher, never shown
    QLabel* lblZ_ZH = nullptr;                  // change
    QLabel* Lbl_RenCi = nullptr;
    QLineEdit* Edt_RenCi = nullptr;
    QLineEdit* EdtCard_id = nullptr;
    QLineEdit* Edtcd_name = nullptr;
    QLineEdit* Edtcd_no = nullptr;
    QLineEdit* Edt_Tel = nullptr;
    QLineEdit* Edt_lb = nullptr;
    QLineEdit* Edt_lbna = nullptr;
    QLineEdit* Edt_vipDiscount = nullptr;
    QLineEdit* EdtCard_Ymoney = nullptr;
    QLineEdit* Edt_jf = nullptr;
    QLineEdit* Edt_cdstate = nullptr;
    QLineEdit* Edt_pwdFlag = nullptr;
    QLineEdit* Edt_CardPwd = nullptr;
    QLabel* StaticText_cd_name = nullptr;
    QPushButton* Button1 = nullptr;             // 确定(F12)
    QPushButton* BtnPrintNo = nullptr;          // 不打印(F4)
    QPushButton* BtnXFQcancle = nullptr;        // 取消(Esc)

    void Button1Click();
    void BtnPrintNoClick();
    void BtnXFQcancleClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    QLineEdit* tenderEdit(pos::settle::Tender t) const;
    // Leaving a tender edit: its check, then the change; false when the tender was refused. Any
    // other edit: only the change.
    bool tenderLeft(QLineEdit* edit);
    void recomputeChange();
    void pointsChanged();
    void unloadCard();
    void loadCard(const pos::settle::Card& card);
    void enterCard();
    // The card chooser, preset with a telephone fragment when one is given.
    void pickCard(const QString& tel);
    void repriceForCard();
    void refuseTender(QLineEdit* edit, const QString& message, bool warning = false);
    // Confirms the settlement, with or without a receipt; a refusal leaves the dialog open.
    void confirm(bool receipt);
    Fixed m_due;                                // the amount due as given, never read from EdtYS
    bool m_leaving = false;
    bool m_closing = false;
};
