#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include "platform/devices/LabelProgram.h"
#include <QList>
#include <optional>

// Hang tags: the goods and the number of tags of a print job go to the exchange file dp.db
// beside the program (table DP_data), the label program is started on it with the chosen label
// template, and the last tag printed per goods item is kept in DP_data_bak.
namespace basedata::hangtags {

// A goods item as a tag shows it.
struct Goods {
    QString matno;      // as the goods item has it
    QString matname, gg, colorid, unit, yy, season;
    QString price;      // the sales price as "0.####"
};

// The item of that code within the operator's category scope.
std::optional<Goods> goods(const QString& matno);

// One line of the window's grid, as shown.
struct TagLine {
    int line = -1;      // the grid line
    QString matno, matname, gg, colorid, unit, yy, season, price, num;
};

// The lines that print: with a code and a quantity other than 0, in grid order.
QList<TagLine> printable(const QList<TagLine>& lines);

// The exchange file and its rows.
QString dataFile();
devices::LabelData labelData(const QList<TagLine>& printable);

// Per goods code the tag just printed replaces the one before.
QList<db::Stmt> historyStatements(const QList<TagLine>& printable);

// What a print job came to. A message that is not empty is for the operator.
struct Outcome {
    enum Kind {
        NoTemplate,     // nothing done
        MissingName,    // line: the first printable line whose code found no goods
        FileFailed,     // dp.db could not be written; nothing started
        Emptied,        // no printable line: dp.db emptied, nothing started
        NotStarted,     // dp.db written, the label program could not be started; no history
        HistoryFailed,  // printed, but the history could not be written
        Printed
    };
    Kind kind = NoTemplate;
    int line = -1;
    QString message;
};

// Print or preview: the checks, dp.db in one transaction, the label program on the template
// (from the command line of the settings), and the history only once the program was started.
Outcome print(const QList<TagLine>& lines, const QString& templateFile, devices::LabelMode mode);

// The label program on the template alone; the message when it could not be started.
std::optional<QString> design(const QString& templateFile);

// The label templates (DP_Bq).
db::Stmt labelsStatement();
enum LabelField { LabelName = 0, LabelFile = 1 };
std::optional<core::Refusal> checkLabel(const QString& name, const QString& file);
// A new label when ord is empty, else the label of that key. Throws db::DbError.
void saveLabel(const QString& ord, const QString& name, const QString& file);
void deleteLabel(const QString& ord);

}
