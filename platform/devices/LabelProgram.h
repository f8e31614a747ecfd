#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The outside label program (glabels' batch program by default): it reads the rows to print
// from a CSV merge source, lays them on a label template and writes the labels into a PDF,
// which then goes to the printer or to the desktop's viewer. The rows are also kept in an
// SQLite exchange file for other programs.
namespace devices {

class DeviceError : public std::runtime_error {
public:
    explicit DeviceError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// One table of an exchange file: text columns, the rows in the columns' order.
struct LabelData {
    QString table;
    QStringList columns;
    QList<QStringList> rows;
};

// Replaces the table's rows with data.rows in one transaction, on a connection of its own (never
// the program's shared one); creates the file and the table when missing. Values are bound, so
// every character arrives as it was given. Names must be plain SQL names (std::invalid_argument
// otherwise). Throws DeviceError when the file cannot be written; it then keeps its old rows.
void writeLabelData(const QString& file, const LabelData& data);

// The merge source as glabels reads it ("Text/Comma/Line1Keys"): the column names on the first
// line, then a line per row, every value quoted; a backslash and a line break are written as
// its escapes "\\" and "\n", a quote doubled. Rows that do not match the columns:
// std::invalid_argument.
QByteArray mergeText(const LabelData& data);
// Writes it whole or not at all (the old file stays); DeviceError when it cannot.
void writeMergeFile(const QString& file, const LabelData& data);

enum class LabelMode {
    Print,      // the labels into a PDF that then goes to the printer
    Preview,    // the same PDF, shown by the desktop's viewer
    Design      // the template alone, opened in the label designer
};

struct LabelJob {
    QString commandLine;    // the setting: a program path (blanks allowed) or a command line
    LabelMode mode = LabelMode::Print;
    QString templateFile;
    QString dataFile;       // the merge source; its folder is the working directory
    QString outputFile;     // the PDF the program writes (not for Design)
};

struct LabelLaunch {
    QString program;        // empty: no command configured
    QStringList arguments;
    QString workingDirectory;
};

// What is started, in the data file's folder: the command line's words (a setting that names an
// existing file is the program itself), then
//   Print, Preview  --input=<data file> --output=<output file> <template>
//   Design          <template>, with the program alone; a batch program named "...-batch"
//                   gives way to its designer ("glabels-3-batch": "glabels-3").
LabelLaunch labelLaunch(const LabelJob& job);

// Runs Print or Preview to the end (at most timeoutMs): true when the program ended well and
// wrote a non-empty output file (an older one is removed first). Else false with the reason.
bool runLabelProgram(const LabelJob& job, int timeoutMs, QString* error);

// Starts the designer (Design) detached, never through a shell, and does not wait for it. False
// with the reason in *error when it could not be started.
bool startLabelProgram(const LabelJob& job, QString* error = nullptr);

// The label settings of this computer, [INPUTPORT] of SysData.ini: DpPrint is the command that
// sends the label PDF to the printer, the file appended (default "lp": the default printer).
struct LabelSettings {
    QString printCommand = QStringLiteral("lp");
};
LabelSettings readLabelSettings(const QString& sysDataIni);

// Runs the print command on the file and waits for it: false with the reason when it could not
// be started, did not end in time or ended with an error.
bool printFile(const QString& commandLine, const QString& file, int timeoutMs, QString* error);

}
