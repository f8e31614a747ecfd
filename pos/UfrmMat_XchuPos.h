#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Fixed.h"
#include "pos/PosSettings.h"
#include "pos/RetailBill.h"
#include <QDialog>
#include <QHash>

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
namespace pos::settle {
struct Card;
}

// "Pos零售": the cashier's retail window, built for the keyboard. A bill is entered by card,
// barcode and the line grid; F2 settles it, F8 puts it on account, F3 holds it; held bills are
// listed at the right and taken back by a click or Ctrl+Q.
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
    // The fields the cashier does not see (card extras, settlement, on-account, print count...).
    QLineEdit* field(const QString& objectName) const;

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
    // The line-entry step for a cell the window or the cashier set.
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
    void setCell(int row, const QString& field, const QString& text);
    QString cell(int row, const QString& field) const;
    // The typed value behind a numeric cell (0 when none).
    Fixed cellNumber(int row, const QString& field) const;
    void setNumber(int row, const QString& field, Fixed value);
    void setNumberShown(int row, const QString& field, Fixed value, const QString& text);
    // Takes the text the cashier typed into a numeric cell as its value, once; a text that is no
    // number is refused with a message and leaves the cell empty.
    bool takeTyped(int row, const QString& field);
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
    void showCard(const pos::settle::Card& card);
    void takeCard(const pos::settle::Card& card);
    pos::Bill billFromScreen() const;
    // The line of a grid row as typed values, and every row's line (empty rows included).
    pos::BillLine lineAt(int row) const;
    QList<pos::BillLine> linesByRow() const;
    bool dropUnsaved();
    void afterSettlement(bool printWanted);
    void printReceipt(bool preview);
    void setCardExtrasFromDialog(const pos::settle::Card& card);
    void resetCardExtras();
    void windowLayout(int mode);

    // The bill's money the cashier does not see, typed.
    struct Money {
        Fixed fkMoney, yhMoney;
        Fixed kyje, kyjf, xfjf;
        pos::Tenders tenders;
        pos::Settlement settlement;
        Fixed gzQljqk, gzLjqk;
    };
    Money m_money;
    // The settlement or hold of the bill on screen: kept while its outcome is unknown.
    db::Attempt m_attempt;
    Fixed m_discount = Fixed(100);
    Fixed m_onHand;                         // stock of the goods the stock line shows, base units
    QHash<QString, QLineEdit*> m_fields;
    SqlFragment m_goodsScope;
    bool m_filling = false;
    bool m_dirty = false;
    bool m_closing = false;
    bool m_sitesEditable = false;
    int m_printCount = 0;
};
