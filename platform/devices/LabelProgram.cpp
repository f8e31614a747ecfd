#include "platform/devices/LabelProgram.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace devices {

namespace {

const QString& plainName(const QString& name)
{
    static const QRegularExpression re("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!re.match(name).hasMatch()) throw std::invalid_argument("label data: not a plain SQL name");
    return name;
}

void run(QSqlDatabase& c, const QString& sql, const QStringList& values = {})
{
    QSqlQuery q(c);
    if (!q.prepare(sql)) throw DeviceError(q.lastError().text());
    for (const QString& v : values) q.addBindValue(v.isNull() ? QStringLiteral("") : v);
    if (!q.exec()) throw DeviceError(q.lastError().text());
}

void writeRows(QSqlDatabase& c, const LabelData& data)
{
    QStringList defs, marks;
    for (const QString& col : data.columns) {
        defs << plainName(col) + " TEXT";
        marks << QStringLiteral("?");
    }
    const QString table = plainName(data.table);
    if (!c.transaction()) throw DeviceError(c.lastError().text());
    try {
        run(c, "CREATE TABLE IF NOT EXISTS " + table + " (" + defs.join(", ") + ")");
        run(c, "DELETE FROM " + table);
        const QString insert = "INSERT INTO " + table + "(" + data.columns.join(',') + ") VALUES(" + marks.join(',') + ")";
        for (const QStringList& row : data.rows) {
            if (row.size() != data.columns.size()) throw std::invalid_argument("label data: a row does not match the columns");
            run(c, insert, row);
        }
        if (!c.commit()) throw DeviceError(c.lastError().text());
    } catch (...) {
        c.rollback();
        throw;
    }
}

}

void writeLabelData(const QString& file, const LabelData& data)
{
    if (data.columns.isEmpty()) throw std::invalid_argument("label data: no columns");
    const QString name = "qr_label_" + QUuid::createUuid().toString(QUuid::Id128);
    try {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
        c.setDatabaseName(file);
        c.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
        if (!c.open()) throw DeviceError(c.lastError().text());
        writeRows(c, data);
        c.close();
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

LabelLaunch labelLaunch(const LabelJob& job)
{
    const QString line = job.commandLine.trimmed();
    // A configured path with blanks in it names the program; quotes group the words of a line.
    QStringList words = QFileInfo(line).isFile() ? QStringList{line} : QProcess::splitCommand(line);
    if (words.isEmpty()) return {};
    LabelLaunch l{.program = words.takeFirst(), .arguments = words};
    // A template named without a folder is looked for beside the data file.
    l.workingDirectory = QFileInfo(job.dataFile).absolutePath();
    switch (job.mode) {
    case LabelMode::Print: l.arguments << "--input=" + job.dataFile; break;
    case LabelMode::Preview:
        l.arguments << "--input=" + job.dataFile << "--output=" + QDir(l.workingDirectory).filePath("dp_preview.pdf");
        break;
    case LabelMode::Design: break;
    }
    l.arguments << job.templateFile;
    return l;
}

bool startLabelProgram(const LabelJob& job, QString* error)
{
    const LabelLaunch l = labelLaunch(job);
    if (l.program.isEmpty()) {
        if (error) *error = QStringLiteral("no label program is configured");
        return false;
    }
    QProcess p;
    p.setProgram(l.program);
    p.setArguments(l.arguments);
    if (QDir(l.workingDirectory).exists()) p.setWorkingDirectory(l.workingDirectory);
    p.setStandardInputFile(QProcess::nullDevice());
    if (p.startDetached()) return true;
    if (error) *error = p.errorString().isEmpty() ? l.program : l.program + ": " + p.errorString();
    return false;
}

}
