#include "platform/devices/LabelProgram.h"
#include "platform/db/NoLink.h"
#include "platform/db/PlainIni.h"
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

void checkRows(const LabelData& data)
{
    if (data.columns.isEmpty()) throw std::invalid_argument("label data: no columns");
    for (const QStringList& row : data.rows)
        if (row.size() != data.columns.size()) throw std::invalid_argument("label data: a row does not match the columns");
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
        for (const QStringList& row : data.rows) run(c, insert, row);
        if (!c.commit()) throw DeviceError(c.lastError().text());
    } catch (...) {
        c.rollback();
        throw;
    }
}

// A setting that names an existing file is the program, blanks and all; otherwise quotes group
// the words of a command line.
QStringList commandWords(const QString& commandLine)
{
    const QString line = commandLine.trimmed();
    return QFileInfo(line).isFile() ? QStringList{line} : QProcess::splitCommand(line);
}

QString quoted(QString value)
{
    value.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(u'\r', u'\n');
    value.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\"\"")).replace(u'\n', QLatin1String("\\n"));
    return u'"' + value + u'"';
}

// The last line the program wrote on its error channel: what it says went wrong.
QString lastLine(const QByteArray& output)
{
    const QStringList lines = QString::fromLocal8Bit(output).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString() : lines.last().trimmed();
}

// Runs the program to its end; false with the reason.
bool runToEnd(const QString& program, const QStringList& arguments, const QString& workingDirectory, int timeoutMs,
              QString* error)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingDirectory.isEmpty() && QDir(workingDirectory).exists()) p.setWorkingDirectory(workingDirectory);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted()) {
        if (error) *error = QStringLiteral("%1 无法启动: %2").arg(program, p.errorString());
        return false;
    }
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        if (error) *error = QStringLiteral("%1 没有在 %2 秒内结束").arg(program).arg(timeoutMs / 1000);
        return false;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString said = lastLine(p.readAllStandardError());
        if (error)
            *error = p.exitStatus() != QProcess::NormalExit
                ? QStringLiteral("%1 异常中止").arg(program)
                : QStringLiteral("%1 出错退出(%2)%3").arg(program).arg(p.exitCode()).arg(said.isEmpty() ? QString() : ": " + said);
        return false;
    }
    return true;
}

}

void writeLabelData(const QString& file, const LabelData& data)
{
    checkRows(data);
    const QString name = "qr_label_" + QUuid::createUuid().toString(QUuid::Id128);
    QString why;
    // SQLite opens files by name: it works on a copy beside the file, which then takes its
    // place; tables of the label program's own in the file stay.
    const bool written = nolink::writeThrough(file, [&](const QString& copy) {
        try {
            QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
            c.setDatabaseName(copy);
            c.setConnectOptions("QSQLITE_BUSY_TIMEOUT=5000");
            if (!c.open()) throw DeviceError(c.lastError().text());
            writeRows(c, data);
            c.close();
        } catch (...) {
            QSqlDatabase::removeDatabase(name);
            throw;
        }
        QSqlDatabase::removeDatabase(name);
        return true;
    }, &why, 0644, true);
    if (!written) throw DeviceError(why);
}

QByteArray mergeText(const LabelData& data)
{
    checkRows(data);
    QStringList lines{data.columns.join(u',')};
    for (const QStringList& row : data.rows) {
        QStringList cells;
        for (const QString& v : row) cells << quoted(v);
        lines << cells.join(u',');
    }
    return (lines.join(u'\n') + u'\n').toUtf8();
}

void writeMergeFile(const QString& file, const LabelData& data)
{
    const QByteArray text = mergeText(data);
    QString why;
    if (!nolink::replace(file, text, &why)) throw DeviceError(why);
}

LabelLaunch labelLaunch(const LabelJob& job)
{
    QStringList words = commandWords(job.commandLine);
    if (words.isEmpty()) return {};
    LabelLaunch l{.program = words.takeFirst(), .arguments = words};
    // A template named without a folder is looked for beside the data file.
    l.workingDirectory = QFileInfo(job.dataFile).absolutePath();
    if (job.mode == LabelMode::Design) {
        // The batch program only prints; its designer opens the template.
        static const QRegularExpression batch("-batch$");
        const QFileInfo program(l.program);
        if (batch.match(program.fileName()).hasMatch())
            l.program = (l.program.contains(u'/') ? program.path() + u'/' : QString()) + program.fileName().remove(batch);
        l.arguments = {job.templateFile};
        return l;
    }
    l.arguments << "--input=" + job.dataFile << "--output=" + job.outputFile << job.templateFile;
    return l;
}

bool runLabelProgram(const LabelJob& job, int timeoutMs, QString* error)
{
    const LabelLaunch l = labelLaunch(job);
    if (l.program.isEmpty()) {
        if (error) *error = QStringLiteral("没有设置标签程序");
        return false;
    }
    // The label program writes its output by name: never where a planted link points.
    if (const QString refused = nolink::refusal(job.outputFile); !refused.isEmpty()) {
        if (error) *error = refused;
        return false;
    }
    // A file left by an earlier job must not pass for this one's.
    if (QFileInfo::exists(job.outputFile) && !QFile::remove(job.outputFile)) {
        if (error) *error = QStringLiteral("%1 不能覆盖").arg(job.outputFile);
        return false;
    }
    if (!runToEnd(l.program, l.arguments, l.workingDirectory, timeoutMs, error)) return false;
    if (QFileInfo(job.outputFile).size() <= 0) {
        if (error) *error = QStringLiteral("%1 没有生成 %2").arg(l.program, job.outputFile);
        return false;
    }
    return true;
}

bool startLabelProgram(const LabelJob& job, QString* error)
{
    const LabelLaunch l = labelLaunch(job);
    if (l.program.isEmpty()) {
        if (error) *error = QStringLiteral("没有设置标签程序");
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

LabelSettings readLabelSettings(const QString& sysDataIni)
{
    LabelSettings s;
    const QString print = ini::PlainIni(sysDataIni).read("INPUTPORT", "DpPrint").trimmed();
    if (!print.isEmpty()) s.printCommand = print;
    return s;
}

bool printFile(const QString& commandLine, const QString& file, int timeoutMs, QString* error)
{
    QStringList words = commandWords(commandLine);
    if (words.isEmpty()) {
        if (error) *error = QStringLiteral("没有设置打印命令");
        return false;
    }
    const QString program = words.takeFirst();
    return runToEnd(program, words << file, QFileInfo(file).absolutePath(), timeoutMs, error);
}

}
