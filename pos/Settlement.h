#pragma once
#include "pos/RetailBill.h"
#include "platform/db/Fixed.h"
#include <QString>
#include <optional>

// How a cash desk settles a bill through the payment dialog (TFrmVip_JZ_Zfjs):
//
//   TFrmVip_JZ_Zfjs dlg(this);                       // a fresh dialog for every settlement
//   dlg.DrawerFlag = openMoneyBox;                   // retail: OpenMoneyBox; checkout: leave "1"
//   dlg.PersonsFlag = renci;                         // retail: Renci; checkout: leave "1"
//   dlg.setAmountDue(total);                         // EdtYS, formatted ".00"
//   dlg.setPersons(persons);                         // Edt_RenCi
//   dlg.setCard(card);                               // the bill's card (an empty Card: none)
//   dlg.setPointsEditable(card.cdState == "0");      // EdtZ_FhJF; EdtZ_JfFhJe stays read-only
//   dlg.Reprice = [&](Fixed discount) { ... };       // retail only: re-price the bill with the
//                                                    // card discount, return the new total
//   ui::execDialog(&dlg);
//   if (dlg.Picked) {                                // nothing else counts when false
//       dlg.tenders(); dlg.change(); dlg.persons();  // what was paid and how
//       dlg.card();                                  // the card, which may have been changed
//       dlg.PrintMark == "F8";                       // a receipt is wanted
//       dlg.DrawerWanted;                            // once the bill is saved: openDrawerAfterSale
//   }
//
// The public edits carry the names the desks know (EdtYS, EdtCard_id, EdtZ_XJ ...) and may be
// filled and read directly as well. The dialog writes nothing to the database; it reads the
// card view and checks the card password; the desk opens the cash drawer (DrawerFlag "1") once
// the bill is saved (openDrawerAfterSale).
namespace pos::settle {

// A member card as the desks hold it: the texts of their card fields.
struct Card {
    QString cardId, cdNo, cdName, tel;
    QString lb, lbName;
    QString discount = QStringLiteral("100");   // the category's discount percent
    QString pwdFlag = QStringLiteral("0");      // "1": the card asks for its password
    QString cdState = QStringLiteral("0");      // "0": may return points as money; "1": may not
    QString balance = QStringLiteral("0");      // stored value
    QString points = QStringLiteral("0");
    QString avgJf = QStringLiteral("0");        // points earned per unit of money
    QString avgJe = QStringLiteral("0");        // empty: points buy nothing
    QString avgJeJf = QStringLiteral("0");      // avgJeJe money is worth avgJeJf points
    QString avgJeJe = QStringLiteral("0");

    // A card is loaded while it has a holder name.
    bool loaded() const { return !cdName.trimmed().isEmpty(); }
};

// The card with nothing loaded, as the dialog shows it after the card number was changed.
Card unloaded(const QString& cardId);

// A typed amount: trimmed; empty or "-" is 0; nullopt for anything that is not a number.
std::optional<Fixed> amountOf(const QString& text);

enum class Tender { Cash, BankCard, Online, StoredValue, Points, Concession, Voucher };

// The check of one tender when its edit is left; empty when it stands. A refused tender is
// emptied by the dialog.
QString checkTender(Tender which, Fixed value, Fixed due, const Card& card);

// Cash + bank card + online + stored value + concession + voucher + points money − due.
Fixed change(const Tenders& t, Fixed due);

// What a confirmed payment dialog leaves on the bill, the same at both desks: the tenders as
// taken (never on account), the change, the cash part (the amount due less every tender but
// cash, to the cent) and the points the sale earns: cash part, bank card, online and stored
// value at the card's rate (avgJf), whole.
struct Settled {
    Tenders tenders;
    Settlement settlement;
    Fixed xfjf;
};
Settled settled(Tenders tenders, Fixed change, Fixed due, const QString& pointsRate);
// A bill put on account: the whole amount due on account, no cash part and no points.
Settled onAccount(Fixed due);

// The money the returned points are worth: avgJeJe × points ÷ avgJeJf to the cent; 0 without a
// loaded card, with an empty avgJe or with an avgJeJf of 0.
Fixed pointsMoney(Fixed points, const Card& card);

// What stops a confirmation, with the edit that gets the focus.
struct Refusal {
    QString message;
    enum Field { Persons, Cash, BankCard, Online, StoredValue, Points, CardNo } field = Cash;
};

// Every check of the confirmation before the password: persons, every tender again, and the
// change (only when something is due). The card's balance and points are those of the card as
// the database holds it now when the stored value or points are used; such a card must still be
// issued.
std::optional<Refusal> checkConfirm(const Tenders& t, Fixed due, int persons, const Card& card);

// The password is asked when stored value or points are used and the card asks for one.
bool needsPassword(const Tenders& t, const Card& card);
// A cancelled prompt (nullopt) is a wrong password; a locked card leaves its words in refusal.
bool passwordAccepted(const Card& card, const std::optional<QString>& typed, QString* refusal = nullptr);

// ---- card look-up ----

// An issued card by its number; nullopt when there is none.
std::optional<Card> issuedCard(const QString& cardId);
// The look-up of a typed card number: the issued card of that number, else the issued cards
// whose telephone holds the text.
struct Lookup {
    enum Kind { None, One, Several } kind = None;
    Card card;                                  // with One
};
Lookup lookupCard(const QString& typed);

// Opens the cash drawer on the port of this desk's settings. Empty when it opened, else the
// reason.
QString openDrawer();
// A desk opens the drawer once the bill is saved: a drawer that cannot be opened never holds up
// a sale. Its failure is said once per run of the program, whatever the port, with how the
// desk's section of SysData.ini switches the drawer off (OpenMoneyBox=0).
void openDrawerAfterSale(const QString& section);
// The next failure is told again (a new session; tests).
void forgetDrawerNotice();

}
