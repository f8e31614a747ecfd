#pragma once
#include "core/Record.h"
#include "families/template/TemplateTypes.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QList>
#include <QMap>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

// Set-meal templates (BaseSetMealMb): a named list of goods lines from which a party's set
// meal is filled, one row per line with the template's header repeated on every row. Parties
// copy a template; nothing refers to one.
namespace basedata::setmeals {

using Header = TemplateHeader;
using SaveRefusal = TemplateRefusal;

// One line of the window's grid: its texts and, behind the numeric cells, the values they show
// (stored or computed), which count instead of the text; a cell typed by hand has only its text,
// where empty or non-numeric counts as 0.
struct Line {
    QVariant ord;       // the saved row; null for a new line
    QString lineNo;     // the number the grid shows
    QString matno, matname, gg, colorid, zunit, unit;
    QString hsl, price, discount, num, zkmoney, almoney, cbprice;
    QString remark;
    QMap<QString, Fixed> values;    // by field: "hsl", "price", "discount", "num", "zkmoney", "almoney", "cbprice"
    Fixed number(const QString& field) const;
};
// The fields of a line that hold numbers.
const QStringList& numberFields();

enum Field { Code = TemplateCode, Name = TemplateName, Grid = TemplateGrid };

// A cell's number: empty or not a number is 0.
Fixed number(const QString& text);

// price × discount × quantity / 100, to the cent: the discounted amount and the amount.
Fixed lineAmount(Fixed price, Fixed discount, Fixed num);
// The price an edited amount yields; none when the discount or the quantity is 0.
std::optional<Fixed> priceForAmount(Fixed amount, Fixed discount, Fixed num);
// The quantity that keeps the quantity in base units under a new rate; none for a rate of 0.
std::optional<Fixed> numForRate(Fixed hsnum, Fixed hsl);

// The footer sums over the lines with a goods code; amounts are the stored (cent) amounts.
struct Totals {
    int lines = 0;
    Fixed num, hsnum, zkmoney, almoney;
};
Totals totals(const QList<Line>& lines);

// The goods of a code within the operator's category scope, with their base unit.
struct Goods {
    QString matno;      // as the goods item has it
    QString matname, gg, colorid, zunit;
    Fixed hsl, cgprice, xsprice;
};
std::optional<Goods> goods(const QString& matno);

db::Stmt listStatement();
// The lines of a template in the order they were written.
QList<QSqlRecord> lines(const QString& mbno);
// "001" on an empty table, else the next code after the greatest.
QString proposeCode();

// The other line (index) with the goods code, trimmed and without regard to case; with units
// (useCgUnit) only a line that also has the same unit counts. -1 when none.
int duplicateLine(const QList<Line>& lines, int line, bool useCgUnit);

// The checks of a save in the window's order; trims the header.
std::optional<SaveRefusal> checkSave(core::EditState state, Header& header, const QList<Line>& lines);
// Pending deletes first, then one statement per line in grid order (update, insert or, for an
// emptied saved line, delete). Amounts are stored to the cent.
QList<db::Stmt> saveStatements(const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes);
void save(const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes);

// Every row of the template and the "删除" log row.
QList<db::Stmt> deleteStatements(const QString& mbno);
void remove(const QString& mbno);

// The chooser: every template at first; once a filter is typed, those in use whose code and
// name contain the parts.
db::Stmt chooserStatement();
db::Stmt chooserStatement(const QString& code, const QString& name);

}
