#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include "pos/PosSettings.h"
#include "pos/RetailBill.h"
#include "pos/Settlement.h"
#include "platform/ui/TypedLines.h"
#include <QDialog>
#include <memory>

class QDateEdit;
class QLabel;
class QLineEdit;
class QSplitter;
class QTableWidget;
class QToolButton;
class QTreeWidgetItem;
namespace pos::widgets {
class FooterLineGrid;
class HeldBillTree;
class TopStrip;
}

// "Pos零售": the cashier's retail window, built for the keyboard. A bill is entered by card,
// barcode and the line grid; F2 settles it, F8 puts it on account, F3 holds it; held bills are
// listed at the right and taken back by a click or Ctrl+Q. The window holds its bill as a value:
// the grid shows the bill's lines, the header fields show and edit the bill's own fields.
class TfrmMat_XchuPos : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMat_XchuPos(QWidget* parent = nullptr);
    ~TfrmMat_XchuPos() override;

    // ---- state ----
    QString EditMode;                       // "浏览", "增加" or "修改"
    pos::settings::RetailDesk DeskSettings;
    pos::settings::ReceiptHeader Receipt;
    QString SdfsFlag;
    bool UseCgUnit = false;
    Fixed TotalQty, TotalAmount, TotalGross;
    bool audited() const;
    // The bill on screen, the card as the desk holds it, and the loaded bill's print count.
    const pos::Bill& bill() const { return m_bill; }
    const pos::settle::Card& card() const { return m_card; }
    int printCount() const { return m_printCount; }

    // ---- regions ----
    pos::widgets::TopStrip* TopStrip = nullptr;
    pos::widgets::FooterLineGrid* AdvstGrid1 = nullptr;
    pos::widgets::HeldBillTree* TreeView1 = nullptr;
    QWidget* RzPnl_Right = nullptr;
    QTableWidget* Sg2 = nullptr;
    QLabel* StaticText8 = nullptr;          // total quantity
    QLabel* StaticText9 = nullptr;          // "已审"
    QLabel* StaticText_cd_name = nullptr;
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
    QLineEdit* Edtremark = nullptr;
    QLineEdit* EdtBarcode = nullptr;
    QLineEdit* Edt_Card_id = nullptr;
    QLineEdit* Edt_zdiscount = nullptr;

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
    void EdtBarcodeEnter();
    void CardEnter();
    void CardTyped();                       // a key that unloads a shown card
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
    void UnAudit();                         // Alt+U
    void Reprint(bool preview);             // Ctrl+P, Ctrl+B
    void CallBackBill();                    // F10
    // F9, F11, F12: title is the key's label, told when the window is not built.
    void OpenStandalone(const QString& className, const QString& title, const QString& matNo = {});

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    bool filterEvent(QObject* o, QEvent* e);
    void buildUi();
    QWidget* buildHeader();
    QWidget* buildEntryStrip();
    QWidget* buildKeyStrip();
    bool handleKey(QKeyEvent* k);
    bool gridKey(QKeyEvent* k);
    // The goods of the code on a line, looked up; false when the code was refused.
    bool lookUpGoods(int row);
    void linesChanged();
    void showHeader();
    bool editable() const;
    void applyDiscount(Fixed discount, const QList<int>& keep);
    // A card's discount re-prices the bill only when it differs from the bill's; lines whose
    // discount was typed apart keep it unless the cashier agrees.
    void repriceForCard(Fixed cardDiscount);
    int lastRow() const;
    void appendRow();
    // The whole sale's discount, typed; the field shows it.
    Fixed wholeDiscount() const;
    void setWholeDiscount(Fixed discount);
    void takeWholeDiscount(const QString& typed);
    void setSite(const QString& code);
    void unloadCard();
    // The card's number and holder on the bill and on screen.
    void showCard(const pos::settle::Card& card);
    void takeCard(const pos::settle::Card& card);
    bool dropUnsaved();
    void afterSettlement(bool printWanted);
    // While the bill's attempt is in doubt the bill stays as it was tried: only the retry (F2,
    // F8, F3 as tried), F5 and closing act; every other action key is refused.
    bool doubtKey(QKeyEvent* k);
    void enterDoubt(bool settling);
    void endDoubt();
    bool dropDoubted();
    void printReceipt(bool preview);
    // The card's funds and terms as the settlement reads them (balance, points, password ...).
    void takeCardFunds(const pos::settle::Card& card);
    void resetCardFunds();
    void windowLayout(int mode);

    pos::Bill m_bill;
    pos::settle::Card m_card;               // the card as the desk holds it
    std::unique_ptr<ui::TypedLines<pos::BillLine>> m_lines;
    // The settlement or hold of the bill on screen: kept while its outcome is unknown.
    db::Attempt m_attempt;
    Fixed m_discount = Fixed(100);
    Fixed m_onHand;                         // stock of the goods the stock line shows, base units
    SqlFragment m_goodsScope;
    bool m_filling = false;
    bool m_dirty = false;
    bool m_closing = false;
    bool m_sitesEditable = false;
    int m_printCount = 0;
    // The bill on screen is the one whose attempt is in doubt; how it was tried.
    bool m_doubted = false;
    bool m_doubtSettles = false;
    bool m_printWanted = false;
    bool m_drawerWanted = false;            // the settlement was confirmed in the payment dialog
};
