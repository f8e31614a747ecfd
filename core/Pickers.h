#pragma once
#include "platform/db/Fixed.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;

// The choosers of other subsystems as typed pickers. The subsystem that keeps the rows
// provides each picker at start-up; a caller picks by the request's type, never by a chooser's
// class name or by reading its edits. With no picker provided a pick answers nothing.
namespace core {

// A confirmed pick: the code and, where the chooser shows one, the name.
struct Picked {
    QString code;
    QString name;
    QStringList codes;              // a pick of several: every code, in the order picked
    QStringList names;              // and their names, in the same order
};

// A node of a category tree: the deepest level offered (1: top level only) and a node left out
// together with everything below it.
struct TreePickRequest {
    int treeDepth = 3;
    QString skipCode;
};
// The chooser of a category tree, as a descriptor holds it: the code picked, or nothing.
using TreePicker = std::function<std::optional<QString>(const TreePickRequest& request, QWidget* parent)>;

// What can be picked, one type each.
struct GoodsPick {
    QString mode = QStringLiteral("all");   // the goods chooser's list mode
    QString storeNo;                        // the warehouse whose stock is shown
    QString text;                           // preset in the chooser's code field
};
// Several goods at once (codes): the goods of the operator's categories, in the warehouse's
// stock when it is given.
struct GoodsMultiPick {
    QString mode = QStringLiteral("Kc_matlb");
    QString storeNo;
    QString text;
    QString buyer;      // a member: "客户二次筛选" shown ticked, the goods he bought on audited notes
};
struct StorePick {
    bool activeOnly = false;        // only the warehouses in use (static '0')
};
struct SupplierPick {};
struct EmployeePick {
    enum class Key { OperatorCode, EmployeeCode, JobNumber };
    Key key = Key::OperatorCode;    // operators (dict_employee), or employees by code or by job number
};
// code: the card number, name: the holder's name
struct CardPick {
    bool lostAndStoppedToo = false; // lost and stopped cards listed as well
    QString tel;                    // the telephone the list starts narrowed to
};
struct SitePick {
    QString kinds = QStringLiteral("123");  // the site kinds listed ("1": shops only)
};
// Several sites of those kinds (codes, names), within the operator's sites.
struct SitesPick {
    QString kinds = QStringLiteral("123");
};
struct PartyPick {};                // any party: sites, members, settlement customers
struct MemberPick {};
struct SettlementCustomerPick {};
struct ReceiptCustomerPick {};      // members and settlement customers together
struct FeePick {};                  // a fee item (BaseFy)
struct OnAccountCustomerPick {};
struct AreaPick {
    int treeDepth = 3;
};
// Several areas: codes and names; code holds them as the chooser shows them, quoted and
// comma-separated. A statement binds codes, never that text.
struct AreasPick {};
struct PartyCategoryPick {
    int treeDepth = 3;
};
struct PartyCategoriesPick {};      // several party categories, as AreasPick
struct GoodsCategoriesPick {        // several goods categories, as AreasPick
    int treeDepth = 3;
};
struct ServiceCategoriesPick {      // several service-item categories, as AreasPick
    int treeDepth = 3;
};
struct SetMealTemplatePick {};
struct WeekdaysPick {};             // code: the day numbers ("2, 4", 星期日 1), name: their names
struct RemarkPick {};               // code: the remark's text
struct ItemNumberPick {             // code: an item number (货号)
    bool inUseOnly = true;          // only the numbers in use
};
struct ProductionNumberPick {};     // code: a production number (生管号), name: the row's item number
struct ServiceItemPick {};          // code: a service item's code
// Several gift records for the lines of a document: "all" every record, "counter" the gifts a
// site holds, "lp" its gifts without the fixed assets (every site's with no site given).
struct GiftsPick {
    QString mode = QStringLiteral("all");
    QString siteCode;
    QString codeFilter;             // typed into the code filter: the dialog opens on its matches
};
// A picked gift as its record holds it.
struct PickedGift {
    QString code;
    QString name;
    Fixed jf;                       // points of one gift
    Fixed dj;                       // unit price
};

// What a pick of that request gives: one code and name, or the rows of a multi-pick.
template <class Request>
struct PickResult {
    using type = Picked;
};
template <>
struct PickResult<GiftsPick> {
    using type = QList<PickedGift>;
};
template <class Request>
using PickResultOf = typename PickResult<Request>::type;

template <class Request>
using Picker = std::function<std::optional<PickResultOf<Request>>(const Request& request, QWidget* parent)>;

// Replaces the picker of that request type (an empty one withdraws it).
template <class Request>
bool providePicker(Picker<Request> picker);
// The picker provided for that request type; empty when none is.
template <class Request>
Picker<Request> providedPicker();
// The confirmed pick; nothing when the user cancelled, chose none or no picker exists.
template <class Request>
std::optional<PickResultOf<Request>> pick(const Request& request, QWidget* parent = nullptr);

#define QR_PICK_REQUESTS(X)                                                                                  \
    X(GoodsPick) X(GoodsMultiPick) X(StorePick) X(SupplierPick) X(EmployeePick) X(CardPick) X(SitePick) X(PartyPick)          \
    X(MemberPick) X(SettlementCustomerPick) X(ReceiptCustomerPick) X(FeePick) X(OnAccountCustomerPick)      \
    X(AreaPick) X(AreasPick) X(PartyCategoryPick) X(PartyCategoriesPick) X(SetMealTemplatePick) X(WeekdaysPick) \
    X(RemarkPick) X(GiftsPick) X(SitesPick) X(GoodsCategoriesPick) \
    X(ServiceCategoriesPick) X(ItemNumberPick) X(ProductionNumberPick) X(ServiceItemPick)

#define QR_PICK_EXTERN(R)                                                                                    \
    extern template bool providePicker<R>(Picker<R>);                                                        \
    extern template Picker<R> providedPicker<R>();                                                           \
    extern template std::optional<PickResultOf<R>> pick<R>(const R&, QWidget*);
QR_PICK_REQUESTS(QR_PICK_EXTERN)
#undef QR_PICK_EXTERN

}
