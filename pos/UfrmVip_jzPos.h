#pragma once
#include "pos/CashDesk.h"
#include "pos/CheckoutBill.h"
#include "pos/CheckoutEntry.h"
#include "pos/Settlement.h"
#include "platform/ui/TypedLines.h"
#include <memory>

class CheckoutTiles;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;

// "Vip结算": the cashier's desk for the service items of one site. Items come from the site's
// tiles; F2 settles through the payment dialog, F8 on account, each saving, auditing and
// printing in one road; F3 holds a bill, the held-bill list resumes it.
// Its work stands in files by job: UfrmVip_jzPos.cpp (the window, its columns and settings,
// showing and closing), _Layout, _Keys (keys and the states), _Bill (the bill on screen, its
// lines and tiles, hold, cancel, un-audit), _Settle (card, settlement, receipt).
class TfrmVip_jzPos : public CashDesk {
    Q_OBJECT
public:
    explicit TfrmVip_jzPos(QWidget* parent = nullptr);
    ~TfrmVip_jzPos() override;
    static const CashDeskKind& descriptor();

    // ---- settings of [FRMVIP_JZPOS] ----
    QString PrintExcel, A2, A3, commName, baudRate;
    // OpenMoneyBox of its section: "0" keeps the drawer shut (read when present, never written).
    QString openMoneyBox = QStringLiteral("1");

    const pos::checkout::Bill& bill() const { return m_bill; }
    bool audited() const override;

    // ---- components ----
    QLineEdit* Edt_shopid = nullptr;
    QLineEdit* Edt_shopName = nullptr;
    QCheckBox* ckb_zk = nullptr;            // 打折
    QLabel* Lbl_sh = nullptr;               // 已审
    CheckoutTiles* PageControl1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    // The status strip: number, date, maker, checker.
    QLabel* Edt_lsh = nullptr;
    QLabel* DTPOrderDate = nullptr;
    QLabel* Edtman_name = nullptr;
    QLabel* Edtcheckman_name = nullptr;

    // ---- commands (the keys and the bottom bar) ----
    void NewBill();                         // F5 and after every finished road
    void FocusToggle();                     // F1
    void SettlePay();                       // F2
    void SettleOnAccount();                 // F8
    void HoldBill();                        // F3
    void CancelHeld();                      // F4
    void CloseDesk();                       // F6, Esc
    void OpenSettings();                    // F7
    void PickList();                        // F10
    void CardWindow(const QString& className, const QString& title); // F9, F11
    void LockScreen();                      // Ctrl+L
    void ResumeFirst();                     // Ctrl+Q
    void Reprint(bool preview);             // Ctrl+P, Ctrl+B
    void UnAudit();                         // Alt+U
    void ResumeBill(const QString& lsh);    // a held-bill node
    bool LoadBill(const QString& lsh);
    void LoadHeldBills();
    // False (said, the lines as they were) when the prices it puts back leave the bill beyond its columns.
    bool ApplyTotalDiscount();
    void TileClick(const pos::checkout::Tile& tile);
    void CardEnter() override;              // Enter in the card number
    void CardChoose();                      // double-click in the card number

protected:
    void showEvent(QShowEvent* e) override;
    void reject() override;
    bool filterEvent(QObject* o, QEvent* e) override;
    void retryDoubted() override;
    void endDoubt() override;
    void doubtedSaved(const QString& number) override;
    QString billNumber() const override { return m_bill.lsh.trimmed(); }
    QString billSite() const override { return m_bill.counterNo.trimmed(); }
    QString billContent() const override;
    bool discountPending() const override;
    bool hasItemLines() const override;
    QList<QWidget*> billInputs() const override;
    QList<QLineEdit*> entryBoxes() const override { return {Edt_Card_id, Edtremark, Edt_zdiscount, Edt_shopid}; }
    QLineEdit* siteBox() const override { return Edt_shopid; }

private:
    // The columns of the bill's lines; a quantity that would leave the bill beyond its columns is refused.
    static ui::TypedLines<pos::checkout::Line>::Columns lineColumns(const QList<pos::checkout::Line>* bill);
    void buildUi();
    void bindKeys();
    void readSettings();
    void setBrowse(bool browse);
    void clearDocument();
    // The screen of an empty bill with the held bills given; nothing read from the server.
    void clearScreen(const QStringList& held);
    void showHeld(const QStringList& numbers);
    void showBill();                        // header fields and status strip from m_bill
    void showLines();                       // after m_bill's lines were replaced
    void collectBill();                     // m_bill from the screen
    void siteChanged();
    void quantityChanged();
    void setAudited(bool on);
    // 折扣% as its box shows it, passed by the box's own rule, becomes the desk's; what is no
    // percentage is refused aloud and the box shows the one taken before. False when refused.
    bool takePercent();
    bool checkBill();
    // False (and said) when the bill's site-day is posted: the audit would refuse the bill.
    bool dayOpen() const;
    bool settle();
    // The settlement's drawer and receipt once the bill is saved and audited, then a new bill.
    void afterSettled();
    void enterDoubt();
    void showCard(const pos::settle::Card& card);
    void resetCardFunds();
    pos::checkout::Totals currentTotals() const;
    void printTicket(bool preview);
    void selectHeld(const QString& lsh);
    void saveLayout();
    void showTotals();
    bool isAdmin() const;
    // A run of the bill's engine: a refusal or a database error is told, and false.
    static bool run(const std::function<pos::Result()>& f);

    pos::checkout::Bill m_bill;
    std::unique_ptr<ui::TypedLines<pos::checkout::Line>> m_lines;  // the grid's view of m_bill.lines
    QString m_tileSite;                     // the site whose tiles are shown
    bool m_loading = false;
    bool m_shown = false;
    Fixed m_percent = Fixed(100);           // 折扣% as last taken from its box
};
