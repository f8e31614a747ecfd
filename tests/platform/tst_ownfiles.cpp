#include "tests/common/TestHarness.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/NoLink.h"
#include "platform/db/Password.h"
#include "platform/db/PlainIni.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
int modeOf(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}
}

// What the program writes in its folders is the user's own: no planted link is followed, the
// embedded database and its lock are for this account alone, documents for print wait in a
// folder no other account can enter.
class TestOwnFiles : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString at(const QString& name) const { return m_dir.filePath(name); }

private slots:
    void init()
    {
        for (const QString& n : QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
            QFile::remove(at(n));
    }

    // A link at the name, to a file or dangling: refused with the file's name, the target
    // untouched or not made; a plain file is replaced whole and keeps its mode.
    void writesRefuseALink()
    {
        const QString victim = at("victim.txt");
        put(victim, "mine");
        QVERIFY(QFile::link(victim, at("Sys_set.ini")));
        ini::PlainIni ini(at("Sys_set.ini"));
        ini.write("Main", "Key", "1");
        QVERIFY(!ini.save());
        QCOMPARE(contents(victim), QByteArray("mine"));

        QString why;
        QVERIFY(QFile::link(at("nothing-yet"), at("indoubt.ini")));
        QVERIFY(!nolink::replace(at("indoubt.ini"), "[Desks]\nList=\n", &why, true));
        QVERIFY(!QFileInfo::exists(at("nothing-yet")));
        QVERIFY2(why.contains("indoubt.ini") && why.contains(QStringLiteral("符号链接")), qPrintable(why));

        // the connection file: its password never goes where a link points
        QVERIFY(QFile::link(at("elsewhere.dat"), at("data.dat")));
        db::ConnSettings s;
        s.driver = "QPSQL";
        s.host = "db1";
        s.password = "Secret#1";
        QVERIFY(!datadat::write(at("data.dat"), s));
        QVERIFY(!QFileInfo::exists(at("elsewhere.dat")));

        put(at("plain.ini"), "old");
        ::chmod(QFile::encodeName(at("plain.ini")).constData(), 0640);
        QVERIFY(nolink::replace(at("plain.ini"), "new", &why));
        QCOMPARE(contents(at("plain.ini")), QByteArray("new"));
        QCOMPARE(modeOf(at("plain.ini")), 0640);
        // no temporary is left behind, whichever way it went
        QCOMPARE(QDir(m_dir.path()).entryList({".*.XXXXXX", ".*"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // Two temporaries beside the same name never share a name and are made 0600.
    void temporariesAreUnpredictable()
    {
        const QString a = nolink::temporaryBeside(at("export.xlsx")), b = nolink::temporaryBeside(at("export.xlsx"));
        QVERIFY(!a.isEmpty() && !b.isEmpty() && a != b);
        QCOMPARE(modeOf(a), 0600);
    }

    // The workbook goes into a plain name; a dangling link at the name is refused and nothing
    // appears at its target.
    void exportRefusesALink()
    {
        GridSnapshot grid;
        grid.columns = {GridColumnInfo{.field = "name", .title = QStringLiteral("名称")}};
        grid.rows = {{QStringLiteral("可乐")}};
        QString why;
        QVERIFY(QFile::link(at("target.xlsx"), at("list.xlsx")));
        QVERIFY(!office::writeGridXlsx(at("list.xlsx"), grid, "t", 0, &why));
        QVERIFY2(why.contains("list.xlsx"), qPrintable(why));
        QVERIFY(!QFileInfo::exists(at("target.xlsx")));
        QVERIFY2(office::writeGridXlsx(at("plain.xlsx"), grid, "t", 0, &why), qPrintable(why));
        QVERIFY(QFileInfo(at("plain.xlsx")).size() > 0);
        QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).filter(".XXXXXX").size(), 0);
    }

    // The program folder's lock: a link there stops the start, naming the file, and the
    // target keeps its text.
    void folderLockRefusesALink()
    {
        put(at("victim.txt"), "mine");
        QVERIFY(QFile::link(at("victim.txt"), at("qirui.lock")));
        QString why;
        QVERIFY(!db::claimProgramFolder(m_dir.path(), &why));
        QVERIFY2(why.contains("qirui.lock"), qPrintable(why));
        QCOMPARE(contents(at("victim.txt")), QByteArray("mine"));
        QFile::remove(at("qirui.lock"));
        QVERIFY(db::claimProgramFolder(m_dir.path(), &why));
        QCOMPARE(modeOf(at("qirui.lock")), 0600);
        db::releaseProgramFolder();
    }

    // A new embedded database, its write-ahead log and its lock: 0600 whatever the umask lets.
    void embeddedDatabaseIsPrivate()
    {
        const mode_t before = ::umask(022);
        const QString file = at("shop.db");
        QString why;
        QVERIFY2(db::claimDatabaseFile(file, &why), qPrintable(why));
        db::ConnSettings s;
        s.driver = "QSQLITE";
        s.database = file;
        QVERIFY(db::open(s, &why));
        db::execute("PRAGMA journal_mode=WAL");
        db::execute("create table t (a integer)");
        db::execute("insert into t values (1)");
        ::umask(before);
        QCOMPARE(modeOf(file), 0600);
        QCOMPARE(modeOf(file + "-wal"), 0600);
        QCOMPARE(modeOf(file + ".lock"), 0600);
        db::close();
        db::releaseDatabaseFile();
    }

    // Filled documents: a folder of this account's alone, never a shared one another account
    // made beforehand.
    void printFolderIsOwnAndPrivate()
    {
        const QString runtime = at("run");
        QDir().mkpath(runtime);
        ::chmod(QFile::encodeName(runtime).constData(), 0777);   // not private: not used
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        const QString p = office::filledCopyPath(QStringLiteral("销售单"));
        const QString folder = QFileInfo(p).absolutePath();
        QVERIFY2(!folder.startsWith(runtime), qPrintable(p));
        QVERIFY(folder != QDir::tempPath() + "/qirui-print");
        QCOMPARE(modeOf(folder), 0700);
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_uid, ::getuid());
        qunsetenv("XDG_RUNTIME_DIR");
    }

    // A hash made again from the stored one's salt equals it exactly for the right password.
    void hashFromTheSalt()
    {
        const QString stored = pwd::hash(QStringLiteral("收银9.99"));
        const QString salt = pwd::saltPart(stored);
        QVERIFY(stored.startsWith(salt) && salt.endsWith('$'));
        QCOMPARE(pwd::hashWithSalt(salt, QStringLiteral("收银9.99")), stored);
        QVERIFY(pwd::hashWithSalt(salt, QStringLiteral("收银9.98")) != stored);
        QCOMPARE(pwd::hashWithSalt(QStringLiteral("$argon2id$v=19$m=x,t=1,p=1$abc$"), "a"), QString());
        QCOMPARE(pwd::saltPart(QStringLiteral("123")), QString());
    }
};

QR_TEST_MAIN(TestOwnFiles)
#include "tst_ownfiles.moc"
