#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

// The outside label program: the rows it prints come in an SQLite exchange file, and it runs as a
// process of its own on the command line the settings give (glabels batch by default).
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

enum class LabelMode {
    Print,      // the rows of the data file on the label template
    Preview,    // the same into a PDF beside the data file (dp_preview.pdf)
    Design      // the template alone, to be edited
};

struct LabelJob {
    QString commandLine;    // the setting: a program path (blanks allowed) or a command line
    LabelMode mode = LabelMode::Print;
    QString templateFile;
    QString dataFile;       // Design passes only its folder, as the working directory
};

struct LabelLaunch {
    QString program;        // empty: no command configured
    QStringList arguments;
    QString workingDirectory;
};

// What is started: the command line's words (a setting that names an existing file is the
// program itself), then
//   Print    --input=<data file> <template>
//   Preview  --input=<data file> --output=<data folder>/dp_preview.pdf <template>
//   Design   <template>
// in the data file's folder.
LabelLaunch labelLaunch(const LabelJob& job);

// Starts the program detached, never through a shell, and does not wait for it. False with the
// reason in *error when it could not be started.
bool startLabelProgram(const LabelJob& job, QString* error = nullptr);

}
