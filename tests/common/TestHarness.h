#pragma once
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include <QApplication>
#include <QDialog>
#include <QList>
#include <QTest>
#include <functional>

// Shared fixtures of the tests: a fresh database per test on the engine of the round
// (SQLite, or PostgreSQL when QR_TEST_PG names a server), a fresh program folder, and a
// scripted answerer for every message box and modal dialog.
namespace qrtest {

QString adminPassword();
bool onPostgres();

// A new empty database made by the schema installer, opened as the shared connection,
// and a new program folder (bin/ INI files, data.dat).
void freshDatabase();
// The rows of every table of the current database, as sorted "table=count" lines: what an
// action left, to compare before and after.
QStringList tableRowCounts();
// One database for each test function, not for each row, for suites whose rows only open and try
// windows: begin() in init() makes a fresh database (freshDatabase) at a function's first row, and
// again after a row that left some table's rows otherwise than it found them (end() in cleanup()),
// so that no row sees rows another left.
class DatabasePerFunction {
public:
    void begin();
    void end();
    int made() const { return m_made; }

private:
    QString m_for;
    QStringList m_found;
    bool m_keep = false;
    int m_made = 0;
};
// Closes the shared connection and, on PostgreSQL, drops the database of the last
// freshDatabase(): for programs that end without runTests (the benchmarks).
void dropFreshDatabase();
// The same with the shop that seed writes: empty, or the database's message when seed failed.
QString freshDatabaseWith(const std::function<void()>& seed);
// The program folder of the current test.
QString programDir();
// A connection of its own to the current test database, as another desk has: named `name`,
// used and removed by the thread that opened it. Check isOpen().
QSqlDatabase ownConnection(const QString& name);
// Whether the shared connection sees at once a row another program commits: false while a
// statement left open holds it on an older snapshot (SQLite).
bool othersCommitIsSeen();
// Several desks at once: work(desk, connection) on a thread per desk, each with a connection of
// its own; returns when all are done, with the number of desks that could not connect.
int runDesks(int desks, const std::function<void(int desk, QSqlDatabase& connection)>& work);
// The rows of a query as text, a line per row with its cells joined by "|": numbers to two
// places, text trimmed, NULL empty. For comparing what an action left before and after.
QStringList rowsText(const QString& sql);
QStringList rowsText(const QString& sql, const db::Params& params);
// What a write said of a figure: write returns the refusal its action reports, empty when done;
// a DbError of the figure kind gives its message, one of another kind "not a figure: " and its.
QString figureRefusal(const std::function<QString()>& write);
// The refusal says a figure is beyond its column, and on SQLite (its triggers) names the column.
bool refusesBeyondColumn(const QString& said, const QString& column);

// Answers message boxes and dialogs as told, and records what was shown.
class ScriptedAnswerer : public ui::Answerer {
public:
    ScriptedAnswerer();
    ~ScriptedAnswerer() override;

    QList<ui::Shown> shown;
    QList<ui::Answer> answers;                          // used in order; then Yes / OK
    QList<std::function<int(QDialog*)>> dialogs;        // used in order; then Rejected
    QList<std::optional<QString>> inputs;               // nullopt: cancel
    QStringList files;                                  // used in order; then cancelled
    QStringList dialogTitles;
    QStringList dialogDirs;                             // where each file dialog started
    int endedWith = -1;

    ui::Answer message(const ui::Shown& s) override;
    bool input(const QString& caption, const QString& prompt, QString& value, bool masked) override;
    QString fileName(bool save, const QString& caption, const QString& dir, const QString& filter) override;
    int dialog(QDialog* d) override;
    void endProgram(int code) override;

    QStringList texts() const;
    QString lastText() const;
    void clear();
};

// As ScriptedAnswerer, but each message runs the events first, as a message box's own loop does
// while the clerk reads it; answered (once) runs after that loop, as the answer is given.
class LoopingAnswerer : public ScriptedAnswerer {
public:
    std::function<void()> answered;
    int loops = 5;   // passes over the events; 0: none, as ScriptedAnswerer
    ui::Answer message(const ui::Shown& s) override;
};

// A widget of the window by its objectName; fails the test when it is missing.
template <class T>
T* find(QObject* root, const QString& name)
{
    T* w = root->findChild<T*>(name);
    if (!w) qWarning("widget %s not found", qPrintable(name));
    return w;
}

// Types the text into the focused widget as keys.
void typeInto(QWidget* w, const QString& text);

int runTests(int argc, char** argv, QObject* test);

} // namespace qrtest

#define QR_TEST_MAIN(TestClass)                                   \
    int main(int argc, char** argv)                               \
    {                                                             \
        qputenv("QT_QPA_PLATFORM", "offscreen");                  \
        qputenv("QR_FAST_PWHASH", "1");                           \
        QApplication app(argc, argv);                             \
        TestClass tc;                                             \
        return qrtest::runTests(argc, argv, &tc);                 \
    }

#define FIND(Type, var, root, name)                               \
    Type* var = qrtest::find<Type>(root, name);                   \
    QVERIFY2(var, "missing widget " name)
