#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include "pos/CashDesk.h"
#include "pos/PosSettings.h"
#include "pos/RetailBill.h"
#include "pos/Settlement.h"
#include "pos/StockStrip.h"
#include "platform/ui/TypedLines.h"
#include <memory>

class QDateEdit;
class QKeyEvent;
class QLabel;
class QLineEdit;

// "Pos零售": the cashier's retail window, built for the keyboard. A bill is entered by card,
// barcode and the line grid; F2 settles it, F8 puts it on account, F3 holds it; held bills are
// listed at the right and taken back by a click or Ctrl+Q. The window holds its bill as a value:
// the grid shows the bill's lines, the header fields show and edit the bill's own fields.
// Its work stands in files by job: UfrmMat_XchuPos.cpp (the window, its columns, showing and
// closing), _Layout, _Keys (keys and the states), _Bill (the bill on screen, hold, cancel,
// un-audit), _Lines (line entry, barcode, discounts), _Settle (card, settlement, receipt).
class TfrmMat_XchuPos : public CashDesk {
    Q_OBJECT
public:
    explicit TfrmMat_XchuPos(QWidget* parent = nullptr);
    ~TfrmMat_XchuPos() override;
    static const CashDeskKind& descriptor();

    // ---- state ----
    pos::settings::RetailDesk DeskSettings;
    pos::settings::ReceiptHeader Receipt;
    QString SdfsFlag;
    bool UseCgUnit = false;
    Fixed TotalQty, TotalAmount, TotalGross;
    bool audited() const override;
    // The bill on screen and the loaded bill's print count.
    const pos::Bill& bill() const { return m_bill; }
    int printCount() const { return m_printCount; }

    // ---- regions ----
    QWidget* RzPnl_Right = nullptr;
    pos::widgets::StockStrip* Sg2 = nullptr;
    QLabel* StaticText8 = nullptr;          // total quantity
    QLabel* StaticText9 = nullptr;          // "已审"
    QLabel* Lbl_cust = nullptr;

    // ---- header and entry fields ----
    QLineEdit* Edt_lsh = nullptr;
    QDateEdit* DTPOrderDate = nullptr;
    QLineEdit* Edt_Custno = nullptr;
    QLineEdit* Edt_Custname = nullptr;
    QLineEdit* Edt_storeno = nullptr;
    QLineEdit* Edt_storename = nullptr;
    QLineEdit* Edtman = nullptr;
    QLineEdit* Edtman_name = nullptr;
    QLineEdit* Edtmandate = nullptr;
    QLineEdit* EdtBarcode = nullptr;

    // ---- routines ----
    void NewBill();
    void LoadBill(const QString& number);
    void LoadHeldBills();
    bool EditBill();
    void SetBrowseState();
    void SetEditState();
    void ClearDocument();
    void CalcTotals();
    void ApplyTotalDiscount();
    // What follows a cell the cashier typed into: a goods code is looked up, the totals follow.
    void AdvstGrid1SetEditText(int row, const QString& field);
    void AdvstGrid1ClickCell(int row);
    void AddGoodsLines();
    bool FindGoodsByBarcode(const QString& text, QString& matNo, QString& unit);
    // The goods' base-unit line within the operator's goods categories; otherwise says why no
    // line is made (outside the categories, or no base unit) and gives nothing.
    std::optional<pos::BillLine> saleLine(const QString& matNo);
    // Why a code of goods typed into the grid gives no line (empty: it gives one, or names no
    // goods); the cell refuses it.
    QString codeRefusal(const QString& typed) const;
    void EdtBarcodeEnter();
    void CardEnter() override;
    void CardTyped();                       // an edit that unloads a shown card
    void DeleteLine();
    bool CheckBill();
    // With audited, the audit follows in the same transaction and its result lands there.
    bool SaveBill(pos::Result* audited = nullptr);

    // ---- keys ----
    void Settle();                          // F2
    void SettleOnAccount();                 // F8
    void HoldBill();                        // F3
    void CancelHeldBill();                  // F4
    void ChangeQuantity();                  // F1
    void TakeHeldBill();                    // Ctrl+Q
    void TakeHeld(const QString& number);   // a held bill, by Ctrl+Q or a click in the held list
    void UnAudit();                         // Alt+U
    void Reprint(bool preview);             // Ctrl+P, Ctrl+B
    void CallBackBill();                    // F10
    // F9, F11, F12: title is the key's label, told when the window is not built.
    void OpenStandalone(const QString& className, const QString& title, const QString& matNo = {});

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;
    bool filterEvent(QObject* o, QEvent* e) override;
    void retryDoubted() override;
    void endDoubt() override;
    void doubtedSaved(const QString& number) override;
    QString billNumber() const override { return m_bill.lsh.trimmed(); }
    QString billSite() const override { return m_bill.custNo.trimmed(); }
    bool billPaid() const override { return m_settling; }
    QString billContent() const override;
    bool hasItemLines() const override;
    QList<QWidget*> billInputs() const override;
    QList<QLineEdit*> entryBoxes() const override { return {EdtBarcode, Edtremark, Edt_zdiscount, Edt_Card_id, Edt_Custno}; }
    QLineEdit* siteBox() const override { return Edt_Custno; }

private:
    // The columns of the bill's lines; a figure that would leave the bill beyond its columns is refused.
    static ui::TypedLines<pos::BillLine>::Columns lineColumns(bool cg, const QList<pos::BillLine>* bill,
                                                              std::function<QString(const QString&)> refusedCode = {});
    void buildUi();
    QWidget* buildHeader();
    QWidget* buildEntryStrip();
    QWidget* buildKeyStrip();
    void bindKeys();
    bool handleKey(QKeyEvent* k);
    bool gridKey(QKeyEvent* k);
    // True when Enter did its work there (the cursor stays where it was led).
    bool gridEnter(int row, const QString& field, bool fromEditor);
    // After goods found by the code just typed the name, unit and price take no keys: Enter or
    // Tab leads on to the count, where the count typed next lands (its first key opens it).
    bool countAfterCode(int row);
    // The goods of the code on a line, looked up; false when the code was refused.
    bool lookUpGoods(int row);
    void linesChanged();
    void showHeader();
    // The screen of an empty bill; nothing read from the server.
    void clearScreen();
    // False (said, the lines as they were) when the amounts it raises leave the bill beyond its columns.
    bool applyDiscount(Fixed discount, const QList<int>& keep);
    // A card's discount re-prices the bill only when it differs from the bill's; lines whose
    // discount was typed apart keep it unless the cashier agrees.
    void repriceForCard(Fixed cardDiscount);
    int lastRow() const;
    void appendRow();
    // The whole sale's discount, typed; the field shows it.
    Fixed wholeDiscount() const;
    void setWholeDiscount(Fixed discount);
    // The percentage the box shows (empty: 100); none when the text is no percentage.
    std::optional<Fixed> typedWholeDiscount() const;
    bool discountPending() const override;
    // The discount the box shows, passed by its own rule at Enter or when left, becomes the
    // bill's (always: again, as Enter does); false when it is none.
    bool confirmWholeDiscount(bool always);
    void setSite(const QString& code);
    void unloadCard();
    // The card's number and holder on the bill and on screen.
    void showCard(const pos::settle::Card& card);
    void takeCard(const pos::settle::Card& card);
    void afterSettlement(bool printWanted);
    // The month of the audit day still open for the bill's warehouse; else said.
    bool monthOpen() const;
    void enterDoubt(bool settling);
    void printReceipt(bool preview);
    // The card's funds and terms as the settlement reads them (balance, points, password ...).
    void takeCardFunds(const pos::settle::Card& card);
    void resetCardFunds();
    void windowLayout(int mode);
    void closing();

    pos::Bill m_bill;
    std::unique_ptr<ui::TypedLines<pos::BillLine>> m_lines;
    Fixed m_discount = Fixed(100);
    Fixed m_discountApplied = Fixed(100);   // the whole-sale discount last applied to the lines
    SqlFragment m_goodsScope;
    bool m_filling = false;
    bool m_closing = false;
    bool m_sitesEditable = false;
    int m_codeFoundAt = -1;                 // the line whose code the last commit found goods for
    int m_printCount = 0;
    // How the doubted attempt was tried: a settlement (else a hold).
    bool m_doubtSettles = false;
    bool m_settling = false;                // the save under way settles the bill (not a hold)
};
