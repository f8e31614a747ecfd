#pragma once
#include "families/goodsdoc/DocForm.h"
#include "families/goodsdoc/DocLookups.h"
#include "families/goodsdoc/DocPrint.h"
#include "families/goodsdoc/DocType.h"
#include "core/Pickers.h"
#include <QMap>
#include <QVariant>

// The light documents: one header row (a deposit slip, a receipt, a payment voucher, a pause
// request) with optional fee lines, saved, edited by its maker or a holder of GaiDanNo, audited
// without moving stock. The life cycle is the document engine's; a member is a descriptor.
namespace lightdoc {

// A fee line: stored when it has a code and a name; the footer total is the header's fymoney.
struct FeeLine {
    qint64 ord = 0;
    QString fyno, fyname;
    Fixed je;
    QString remark;
    bool counts() const { return !fyno.trimmed().isEmpty() && !fyname.trimmed().isEmpty(); }
};
Fixed feeTotal(const QList<FeeLine>& lines);

// How a member's column is held and bound.
enum class Kind {
    Text,
    Money,                          // Fixed; typed text goes through the fixed-point parser
    Date,                           // QDate, "yyyy-mm-dd"
    Index,                          // a fixed list; the item's index stored as text
    Number                          // an integer the member computes (days)
};

struct LightDoc {
    QString lsh;
    qint64 ord = 0;
    QString flag;
    QString man, manName;
    QDateTime mandate;
    QString checkman, checkmanName;
    QDateTime checkdate;
    int isprint = 0;
    QMap<QString, QVariant> values; // the member's columns by name
    QList<FeeLine> lines;
    QList<qint64> removedOrds;

    bool audited() const { return flag.trimmed() == QLatin1String("1"); }
    QString text(const QString& c) const { return values.value(c).toString().trimmed(); }
    Fixed money(const QString& c) const { return values.value(c).value<Fixed>(); }
    QDate date(const QString& c) const { return values.value(c).toDate(); }
    void set(const QString& c, const QVariant& v) { values.insert(c, v); }
};

// A header field bound to a column of the row.
struct Field {
    QString column;
    Kind kind = Kind::Text;
    QString label, objectName;
    QStringList items;              // Index
    QString nameColumn, nameObjectName;     // a code with its name looked up beside it
    std::function<QString(const QString& code)> nameOf;
    bool typed = true;              // false: filled by the window or the member, never typed
    bool filledByCode = false;      // bank and account: taken from the code field before it
    // The chooser a double-click on the code opens while adding or editing.
    std::function<std::optional<core::Picked>(QWidget* parent)> pick;
    // A code dropped down from these rows (code, name), read when the window is shown and by 刷新.
    std::function<QList<QStringList>()> rows;
    bool noMinus = false;           // Money: the minus key is dropped
};

struct Desc {
    QString caption, className, formName;   // formName: the rights key
    QString table, feeTable, mark, numberKey;
    QString dateColumn = QStringLiteral("orderdate");
    QString feeParty;               // a header column the fee lines also carry (the supplier)
    QList<Field> fields;
    QList<goodsdoc::Column> fixedOnInsert;  // member columns the first save writes as constants
    QList<goodsdoc::Required<LightDoc>> required;
    std::function<std::optional<goodsdoc::Problem>(const LightDoc&)> check;   // after required
    std::function<void(LightDoc&)> complete;  // what the member derives before a save
    std::function<void(LightDoc&)> partyEntered;  // a party found while editing: what it proposes
    goodsdoc::Lock lock;
    std::function<QString(const goodsdoc::Desk&, const LightDoc&)> post, unpost;
    bool logMakerName = true;
    // The settlement method's bank and account: filled when the code is chosen.
    std::function<std::pair<QString, QString>(const QString& code)> bankOf;
    QString queryWindow;
    goodsdoc::PrintLayout print;
    QString printTitle, draftTitle;
    // A grid beside the header: rows about the document's party (same-day slips, history).
    QString sideTitle;
    QList<GridColumn> sideColumns;
    std::function<QList<QSqlRecord>(const LightDoc&)> sideRows;
    bool sideByDate = false;        // the side rows are the party's of the date: a new date refills them
    QStringList addDates;           // further dates 增加 sets to the server's day
    QString status;                 // the status bar's second panel; empty: no status bar
};

// The family over one member: save, audit, un-audit, delete, load, the edit rule, browsing.
class Family {
public:
    explicit Family(Desc d);
    const Desc& desc() const { return m_desc; }

    goodsdoc::Result save(LightDoc& doc) const;
    goodsdoc::Result audit(const QString& lsh) const;
    goodsdoc::Result audit(QSqlDatabase c, const QString& lsh, const goodsdoc::Auditor& a) const;
    goodsdoc::Result unAudit(const QString& lsh) const;
    goodsdoc::Result unAudit(QSqlDatabase c, const QString& lsh) const;
    goodsdoc::Result remove(const QString& lsh) const;
    std::optional<LightDoc> load(const QString& lsh) const;

    // Why the operator may not edit the stored document; empty when he may (its maker, or a
    // holder of GaiDanNo on the member's window).
    QString editRefusal(const QString& lsh, const QString& empCode) const;
    // 最前 ... 最后 among the member's documents; empty when there is none.
    QString neighbour(goodsdoc::Step step, qint64 ord) const;
    // The header fields of a print, its title by the audit.
    goodsdoc::PrintSheet printSheet(const LightDoc& doc) const;

private:
    Desc m_desc;
    std::unique_ptr<goodsdoc::Engine<LightDoc>> m_engine;
};

// A typed amount: empty is 0; nullopt for text that is no number.
std::optional<Fixed> amountOf(const QString& text);

// Look-ups every member shares: the settlement method's name, bank and account; a fee item's name.
QString payName(const QString& code);
std::pair<QString, QString> payBank(const QString& code);
QString feeName(const QString& code);

// Money received from or paid to a party: a ledger row of mark '0' with fee lines, a type
// (收款/付款, 预付款, 定金) and the print on the sheet "客户到款".
struct MoneyReceipt {
    QString caption, className, formName;
    QString table, feeTable, numberKey;
    QString feeParty;
    QString partyColumn, partyNameColumn, partyLabel;
    std::function<QString(const QString& code)> partyName;
    std::function<std::optional<core::Picked>(QWidget* parent)> partyPick;
    QString partyMissing = QStringLiteral("客户不能为空!");
    QString amountLabel = QStringLiteral("到款金额：");
    QString dateMissing = QStringLiteral("到款日期不能为空!");
    QStringList types;
    QString printTitle, draftTitle;
    QString printParty, printAmount, printDate;
    QString queryWindow;
};
Desc moneyReceipt(const MoneyReceipt& r);

}
