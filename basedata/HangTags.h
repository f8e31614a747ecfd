#pragma once
#include "core/Record.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/devices/LabelProgram.h"
#include <QList>
#include <optional>

// Hang tags: the goods and the number of tags of a print job go to the exchange file dp.db
// beside the program (table DP_data) and to the label program's merge source dp.csv (a row per
// tag); the label program lays them on the chosen label template into a PDF, which goes to the
// printer (or the desktop's viewer), and only then is the last tag printed per goods item kept in
// DP_data_bak.
namespace basedata::hangtags {

// A goods item as a tag shows it.
struct Goods {
    QString matno;      // as the goods item has it
    QString matname, gg, colorid, unit, yy, season;
    Fixed price;        // the sales price
};

// The item of that code within the operator's category scope.
std::optional<Goods> goods(const QString& matno);

// One line of a print job as the window holds it.
struct TagLine {
    int line = -1;      // the grid line
    QString matno, matname, gg, colorid, unit, yy, season;
    Fixed price;
    Fixed num;          // the number of tags
};

// The lines that print: with a code and a quantity other than 0, in grid order.
QList<TagLine> printable(const QList<TagLine>& lines);

// The exchange file and its rows, a row per line.
QString dataFile();
devices::LabelData labelData(const QList<TagLine>& printable);
// The label program's merge source beside it: each line's row as many times as it has tags.
QString mergeFile();
devices::LabelData mergeData(const QList<TagLine>& printable);
// The PDF the label program writes for the mode.
QString outputFile(devices::LabelMode mode);

// Per goods code the tag just printed replaces the one before.
QList<db::Stmt> historyStatements(const QList<TagLine>& printable);

// What a print job came to. A message that is not empty is for the operator.
struct Outcome {
    enum Kind {
        NoTemplate,     // nothing done
        MissingName,    // line: the first printable line whose code found no goods
        FileFailed,     // dp.db or dp.csv could not be written; nothing started
        Emptied,        // no printable line: dp.db and dp.csv emptied, nothing started
        NotStarted,     // the label program could not make the labels; no history
        NotPrinted,     // the labels could not be printed or shown; no history
        HistoryFailed,  // printed, but the history could not be written
        Printed
    };
    Kind kind = NoTemplate;
    int line = -1;
    QString message;
};

// Print or preview: the checks, dp.db in one transaction and dp.csv, the label program on the
// template (the command line of the settings) to its end, its PDF to the print command of the
// settings (Print) or to the desktop's viewer (Preview), and the history only once that worked.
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
