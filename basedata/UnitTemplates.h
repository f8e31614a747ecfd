#pragma once
#include "core/Record.h"
#include "families/template/TemplateTypes.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include <QList>
#include <QSqlRecord>
#include <QVariant>
#include <optional>

// Unit-group templates (BaseUnitMb): a named set of units, one row per unit with the template's
// header repeated on every row. The goods window copies a template; nothing refers to one.
namespace basedata::unittemplates {

using Header = TemplateHeader;
using SaveRefusal = TemplateRefusal;

// One line of a template as the window holds it.
struct Line {
    QVariant ord;       // the saved row; null for a new line
    QString unit;
    Fixed hsl;          // the rate to the base unit
    bool base = false;
};
// A stored row of lines() as a line.
Line lineOf(const QSqlRecord& row);

enum Field { Code = TemplateCode, Name = TemplateName, Grid = TemplateGrid };

// The list of templates: one row per code with its header.
db::Stmt listStatement();
// The lines of a template, in the order they were written.
QList<QSqlRecord> lines(const QString& mbno);

// "001" on an empty table, else the next code after the greatest.
QString proposeCode();

// The other line (index) that already holds the unit, trimmed and without regard to case; -1.
int lineWithUnit(const QList<Line>& lines, const QString& unit, int except);

// The checks of a save, in the window's order; trims the header.
std::optional<SaveRefusal> checkSave(core::EditState state, Header& header, const QList<Line>& lines);
// One statement per line in grid order (update, insert or, for an emptied saved line, delete),
// then the deletes of saved lines removed from the grid. An edit also writes the header into
// every row of the template, so that the list never shows a template twice.
QList<db::Stmt> saveStatements(core::EditState state, const Header& header, const QList<Line>& lines,
                               const QList<db::Stmt>& pendingDeletes);
void save(core::EditState state, const Header& header, const QList<Line>& lines, const QList<db::Stmt>& pendingDeletes);

// Every row of the template and the "删除" log row.
QList<db::Stmt> deleteStatements(const QString& mbno);
void remove(const QString& mbno);

// The chooser: every template at first; once a filter is typed, those in use whose code and
// name contain the parts.
db::Stmt chooserStatement();
db::Stmt chooserStatement(const QString& code, const QString& name);

}
