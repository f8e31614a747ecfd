#pragma once
#include "core/Record.h"
#include "families/template/TemplateTypes.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QList>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

// Set-meal templates (BaseSetMealMb): a named list of goods lines from which a party's set
// meal is filled, one row per line with the template's header repeated on every row. Parties
// copy a template; nothing refers to one.
namespace basedata::setmeals {

using Header = TemplateHeader;
using SaveRefusal = TemplateRefusal;

// One line of a template as the window holds it.
struct Line {
    QVariant ord;       // the saved row; null for a new line
    QString matno, matname, gg, colorid, zunit, unit;
    Fixed hsl, price, discount, num, zkmoney, almoney, cbprice;
    QString remark;

    bool hasCode() const { return !matno.trimmed().isEmpty(); }
    bool hasGoods() const { return !matname.trimmed().isEmpty(); }   // filled from a goods item
    Fixed hsnum() const { return hsl * num; }
};
// A stored row of lines() as a line.
Line lineOf(const QSqlRecord& row);

enum Field { Code = TemplateCode, Name = TemplateName, Grid = TemplateGrid };

// A typed number: empty or not a number is 0.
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

// The line's goods filled in (unit, rate 1, prices; a line that had none gets the discount 100)
// and its amounts computed again.
void takeGoods(Line& line, const Goods& goods);
// The goods of a code that found none emptied; the code, unit and typed numbers stay.
void dropGoods(Line& line);
// The discounted amount (and the amount) from price, discount and quantity, to the cent.
void recompute(Line& line);
// An amount typed: the price that gives it, the amounts to the cent. False when the discount
// is 0 and no price gives it: the line keeps its own amount, computed again.
bool takeAmount(Line& line);
// Whether the line, worked out again after a figure was typed (its amount, when amountTyped),
// fits the columns that store it.
bool fitsColumns(const Line& line, bool amountTyped);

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
