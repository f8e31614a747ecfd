#pragma once
#include "platform/db/Fixed.h"
#include "platform/db/Db.h"
#include "platform/db/Once.h"
#include "core/InDoubt.h"
#include "pos/SaleTicket.h"
#include "pos/Settlement.h"
#include <QDialog>
#include <QList>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QLabel;
class QLineEdit;
class TFrmVip_JZ_Zfjs;
namespace pos {
struct Bill;
}
namespace pos::checkout {
struct Bill;
}
namespace pos::widgets {
class FooterLineGrid;
class HeldBillTree;
class TopStrip;
}

// What sets one cash desk apart from the other where they do the same things.
struct CashDeskKind {
    QString form;        // its objectName: rights, saved sizes and grid widths are kept under it
    QString caption;
    QString section;     // its switches in SysData.ini (the drawer among them)
    QString billTable;   // the bill's head table, where a doubted attempt's number is looked for
};

// The part both cash desks share: the widgets every desk has, the edit state, the member card
// as the desk holds it, the attempt of the bill on screen and what is done while its outcome is
// in doubt, the keys as a table, the questions of holding, cancelling and un-auditing a bill,
// the payment dialog's setup and the desk's saved size. A desk adds its bill, lines and layout.
class CashDesk : public QDialog {
    Q_OBJECT
public:
    ~CashDesk() override;

    static const QString kBrowse, kAdd, kEdit;
    QString EditMode;                       // kBrowse, kAdd or kEdit
    virtual bool audited() const = 0;

    pos::widgets::TopStrip* TopStrip = nullptr;
    pos::widgets::FooterLineGrid* AdvstGrid1 = nullptr;
    pos::widgets::HeldBillTree* TreeView1 = nullptr;
    QLineEdit* Edt_Card_id = nullptr;
    QLabel* StaticText_cd_name = nullptr;
    QLineEdit* Edtremark = nullptr;
    QLineEdit* Edt_zdiscount = nullptr;

    const pos::settle::Card& card() const { return m_card; }

protected:
    CashDesk(const CashDeskKind& kind, QWidget* parent);
    const CashDeskKind& kind() const { return m_kind; }

    // The lines and the tenders take no change: browsing, audited, the attempt in doubt, or the
    // bill saved with the next one not set up yet.
    bool locked() const { return EditMode == kBrowse || audited() || m_doubted || !m_savedNumber.isEmpty(); }
    bool editable() const { return !locked(); }
    // The bill may be settled or held: not audited and not in doubt (browsing an un-audited
    // bill included).
    bool settleable() const { return !audited() && !m_doubted; }

    // Called first by a desk's destructor: the grid outlives the bill's lines, an editor still
    // open commits into its own cells, and nothing of the desk answers it.
    void releaseGrid();

    // A database error ending one of the desk's own handlers is said, never passed on; the
    // desk shown without the server (its first bill unread) closes again.
    bool event(QEvent* e) override;

    // ---- keys ----
    // Every event of the application passes here while the desk filters them, after the rules of
    // the boxes (EventOrder.h); an action ended by a database error takes its key and shows its
    // message.
    bool eventFilter(QObject* o, QEvent* e) final;
    virtual bool filterEvent(QObject* o, QEvent* e) = 0;
    struct DeskKey {
        int key;
        Qt::KeyboardModifiers mods;
        std::function<bool()> run;          // false: the key goes on to the widget
        bool commits = true;                // what is still being typed is taken first (all but closing)
    };
    // An action that takes its key whatever it does.
    static std::function<bool()> taking(std::function<void()> f)
    {
        return [f] {
            f();
            return true;
        };
    }
    // The desk's keys; a key with Control, Alt or Shift matches only those.
    QList<DeskKey> m_keys;
    static Qt::KeyboardModifiers actionMods(Qt::KeyboardModifiers mods);
    bool pressKey(int key, Qt::KeyboardModifiers mods);
    // Before a desk key reads the bill, what is still being typed is taken through its own
    // rules, as Enter takes it: a figure in a cell's editor, and a discount typed into the
    // discount box and not yet taken. False when refused (said aloud): the key does nothing.
    bool commitTyped();
    // Every road that changes the bill's lines (a tile, a pick, a scan, a held or called-back
    // bill) passes here first: the figure still open in a cell is taken through the cell's own
    // rules, or refused aloud, and then the road does nothing. A tile takes no focus, so no
    // focus change commits the cell for it. The one road of every desk action that reads what
    // was typed (desk keys and buttons, settling).
    bool linesMayChange();
    // The discount box holds text other than the percentage the desk took last.
    virtual bool discountPending() const = 0;
    bool m_discountTaken = false;           // the discount box's Enter was taken by the desk
    // The card number box on the shared code rule (full-width read, anything else refused
    // aloud); typing into it (any edit by the cashier) calls typed.
    void cardBox(std::function<void()> typed);
    // Enter in the card number box: the card typed is read (or refused aloud).
    virtual void CardEnter() = 0;
    // The card the box shows is the one the bill is priced, held and settled with: a number
    // typed and not read yet (left by Tab or a click) is read now, as its Enter reads it. False
    // when it cannot be (said aloud by the reading), the box selected for another number.
    bool cardAsShown();

    // ---- the bill on screen ----
    // Every road that drops the bill on screen for another (F5, a held bill taken by Ctrl+Q or
    // by a click in the held list, a bill called back, closing) passes here once what was still
    // being typed was taken: a bill in doubt is asked for at the server first, and unsaved lines
    // go only when the cashier agrees. True when the bill may go.
    bool mayDropBill();
    // The bill holds a line of goods or an item.
    virtual bool hasItemLines() const = 0;
    // A cashier allowed at several sites keeps the one chosen for the next bills of the window;
    // the first allowed site is the default until then, or when the chosen one is no longer allowed.
    QString siteForNewBill(const QStringList& allowed) const;
    // The cashier typed or picked this site for the bill on screen.
    void siteChosen(const QString& code) { m_chosenSite = code.trimmed(); }
    const QString& chosenSite() const { return m_chosenSite; }
    // A row of the bottom strip: a button named as the system names it, doing what its key does.
    struct StripButton {
        const char* name;
        QString label;
        int key;
        Qt::KeyboardModifiers mods = {};
    };

    // ---- the attempt in doubt ----
    // While it is in doubt the bill stays as it was tried: the retry (F2, F3, F8), F5 and
    // closing act; every other action key and Delete are refused aloud. True when the key was
    // taken.
    bool doubtKey(int key, Qt::KeyboardModifiers mods);
    virtual void retryDoubted() = 0;
    virtual void endDoubt() = 0;
    // The bill on screen as the desk keeps it while in doubt: its number (empty when new) and
    // what it holds, in the cashier's terms (the same sale typed again holds the same).
    virtual QString billNumber() const = 0;
    virtual QString billContent() const = 0;
    // The site the bill is sold at (its day's takings show money taken for it and never stored).
    virtual QString billSite() const = 0;
    // The try takes money (a settlement; a retail hold takes none).
    virtual bool billPaid() const { return true; }
    // The bill of the attempt in doubt as the desk noted it before it went out (the screen's
    // when no note was kept).
    core::doubt::DoubtedBill billTried() const;
    // The retry learned the outcome: the bill is no longer in doubt, here or beyond the window.
    void doubtSettled();
    // A bill's content as billContent gives it: code × quantity of each line, in code order
    // (the order of typing does not matter), and the amount due.
    static QString contentOf(QList<std::pair<QString, Fixed>> lines, Fixed due);
    // The doubted bill was found saved under number: what the customer is owed (the drawer,
    // the receipt).
    virtual void doubtedSaved(const QString& number) = 0;
    // The bill on screen is dropped while its attempt is in doubt: the server is asked first.
    bool dropDoubted();
    // A bill other than the one tried is about to be written: the desk's bill in doubt (from
    // this window, an earlier one or an earlier run) is asked for first.
    bool mayWriteAnother();
    // A held bill picked, a scan or a tile while in doubt is refused with the doubt's words, and
    // at a bill already saved (the next one not set up yet) with the saved bill's; true when
    // refused.
    bool refusedInDoubt() const;
    // At a saved bill whose next one is not set up yet, an action that would change, settle or
    // replace the bill is refused at once with its number (F5 begins the next bill).
    static bool changesTheBill(int key, Qt::KeyboardModifiers mods);
    bool refusedSaved() const;
    // An action that would change the lines or their prices, refused while locked(): aloud in
    // lockedWhy()'s words where it gives some (browsing a bill that is none of those, it goes
    // without a word). True when refused.
    bool refusedLocked() const;
    // The one account of why the bill takes no change now: the saved bill with its number, the
    // attempt in doubt, the audit; empty when none of them holds it.
    QString lockedWhy() const;
    static QString auditedWords();
    // The desk's one-line boxes that a lock of the bill makes read-only.
    virtual QList<QLineEdit*> entryBoxes() const = 0;
    // Those boxes, read-only, refuse a key, a paste, an erase or a whole scan once, with
    // lockedWhy(). Called once the desk has its boxes.
    void entryBoxesSayWhy();
    // The bill on screen is saved under number and the next one is not set up yet: its entry
    // boxes take no keys until leaveSavedBill gives back those that took them.
    void billSaved(const QString& number);
    void leaveSavedBill();
    // The boxes, check boxes and grid whose edits change the bill on screen: at a saved bill,
    // a key, paste, double-click or click that would change one of them is refused as the keys are.
    virtual QList<QWidget*> billInputs() const = 0;
    // The site the bill is sold at: while the bill holds lines, an edit of it is refused.
    virtual QLineEdit* siteBox() const = 0;
    // Whatever the cashier changes in those inputs (a box typed, pasted or erased, a check box
    // clicked) is a change of the bill: leaving it then asks, as for its lines. Called once the
    // desk has its inputs; a desk marks what comes by other roads (a date, a chooser) itself.
    void editsMarkTheBill();
    // The cashier changed the bill on screen by a road of the desk's own.
    void markChanged()
    {
        if (editable()) m_dirty = true;
    }
    bool editsAnInput(QWidget* w, QEvent* e) const;
    bool changeRefused(QObject* o, QEvent* e);
    // Throw of a write: an outcome lost with the attempt in doubt puts the desk in doubt, and
    // the bill is kept beyond the window until the server answers for it.
    bool outcomeLost(const db::DbError& e);
    // The error a retry ended with, in the words the cashier acts on: a retry that could not
    // reach the server leaves the outcome as unknown as it was.
    db::DbError retryError(const db::DbError& e, bool retried) const;
    QString doubtedNumber(const QString& key) const;
    // The retry saved the bill: its number is told.
    void sayRetrySaved(const QString& number) const;

    // ---- holding, cancelling, un-auditing ----
    // Before a hold: a bill without lines is refused, else the cashier confirms.
    bool holdConfirmed(bool noLines) const;
    bool cancelConfirmed() const;
    void sayCancelled() const;
    // The operator's "反审核" right (the refusal said); admin by the desk's own test.
    bool mayUnAudit(bool admin) const;
    bool unAuditConfirmed(const QString& boxCaption) const;
    void sayUnAudited() const;
    // The drawer after a sale, by the desk's section.
    void openDrawer() const;

    // ---- the card's funds ----
    // The card's password, state, balance, points and ratios from another reading.
    static void takeFunds(pos::settle::Card& to, const pos::settle::Card& from);
    // The payment dialog for due, the card's funds and ratios as given; the persons field, the
    // drawer and the port of the customer display as the desk's switches say.
    struct PaymentLine {
        QString drawer, commName;
        int baud = 2400;
    };
    static void preparePayment(TFrmVip_JZ_Zfjs& dlg, const PaymentLine& line, int persons, Fixed due,
                               const pos::settle::Card& card);
    // A confirmed payment dialog on the bill: the persons, the tenders, change, cash part and
    // points as settled (done), no account; the drawer and the receipt as the cashier asked.
    void takePayment(pos::Bill& bill, const TFrmVip_JZ_Zfjs& dlg, const pos::settle::Settled& done);
    void takePayment(pos::checkout::Bill& bill, const TFrmVip_JZ_Zfjs& dlg, const pos::settle::Settled& done);
    // F8: the on-account dialog for due, persons shown as personsFlag says. Confirmed, the bill
    // holds the account, the persons, the debt before and after and a settlement that takes no
    // money now; the drawer stays shut and the receipt is as the cashier asked. False when not.
    bool askOnAccount(pos::Bill& bill, Fixed due, const QString& personsFlag);
    bool askOnAccount(pos::checkout::Bill& bill, Fixed due, const QString& personsFlag = QStringLiteral("1"));

    // ---- the receipt ----
    // How the desk's receipt is printed: printExcel of its section, the receipt's look.
    static pos::TicketOptions ticketOptions(const QString& printExcel);
    static QString printMode(bool preview);

    // ---- the desk on the screen ----
    // The header panel, white under its fields.
    static void paintWhite(QWidget* panel);
    // A size kept under the form: the saved one (never below floor), or fallback when none is.
    int savedSize(const QString& key, int floor, int fallback) const;
    void saveSize(const QString& key, int value) const;
    // Never beyond the screen: a size saved on a larger one would cut the keys strip.
    void fitOnScreen(int w, int h);
    // F7: SysData.ini opened by the program the desktop associates with it.
    void openSettingsFile() const;
    // Ctrl+L.
    void lockScreen();

    db::Attempt m_attempt;                  // the write of the bill on screen, kept while its outcome is unknown
    pos::settle::Card m_card;               // the card as the desk holds it
    bool m_dirty = false;                   // lines changed since the last load or save
    bool m_doubted = false;                 // the bill on screen is the one whose attempt is in doubt
    bool m_printWanted = false;             // the settlement asked for its receipt
    bool m_drawerWanted = false;            // the settlement was confirmed in the payment dialog
    // The bill on screen was saved under this number and the next one is not set up yet (the
    // server went away after the save): an error met meanwhile names the saved bill and never
    // calls it undone; F5, Esc and closing drop it without asking. Cleared by the next bill.
    QString m_savedNumber;
    // An error met while m_savedNumber is set, said in those words; false when it is not set.
    bool saySavedBillOn(const db::DbError& e) const;

private:
    CashDeskKind m_kind;
    QList<QPointer<QLineEdit>> m_heldBySave;   // the entry boxes the saved bill made read-only
    QString m_chosenSite;
};
