#include "tests/common/TestHarness.h"
#include "db/schema/Schema.h"
#include "platform/db/DataDat.h"
#include "platform/db/Paths.h"
#include "shell/UFrmMain.h"
#include "shell/Ufrm_Spalsh.h"
#include "core/UMyUtils.h"
#include "core/InDoubt.h"
#include "platform/db/InstanceLock.h"
#include "shell/Startup.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

using qrtest::ScriptedAnswerer;

class TestStartup : public QObject {
    Q_OBJECT

    void writeDataDatForThisDatabase()
    {
        QVERIFY(datadat::write(datadat::filePath(), db::settings()));
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
    }

    // The splash opens from its centre: a small centred part at first, more as the opening
    // runs, the whole window once it is over.
    void splashOpensFromItsCentre()
    {
        Tfrm_Spalsh s;
        s.show();
        const QRect first = s.mask().boundingRect();
        QVERIFY(!first.isEmpty());
        QVERIFY(first.width() < s.width() / 4);
        QVERIFY((first.center() - s.rect().center()).manhattanLength() <= 1);
        QTest::qWait(Tfrm_Spalsh::kOpeningMs / 2);
        const QRect half = s.mask().boundingRect();
        QVERIFY(half.width() > first.width() && half.width() < s.width());
        QVERIFY((half.center() - s.rect().center()).manhattanLength() <= 1);
        QTRY_VERIFY_WITH_TIMEOUT(s.mask().isEmpty(), Tfrm_Spalsh::kOpeningMs * 2);
    }

    void missingConnectionFile()
    {
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(a.texts(), QStringList({"没有找到Data.dat配置文件", "无法连接服务器,请检查下网络或者配置！"}));
        QCOMPARE(a.shown[0].caption, QString("提示框"));
        QCOMPARE(a.shown[1].caption, QString("提示"));
    }

    void damagedConnectionFile()
    {
        writeDataDatForThisDatabase();
        {
            QSettings ini(datadat::filePath(), QSettings::IniFormat);
            ini.remove("Data/Password");   // an empty value does not unscramble
        }
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(a.texts(), QStringList({"Data.dat配置文件出错", "无法连接服务器,请检查下网络或者配置！"}));
    }

    // Only the first run of the embedded database creates it; a data.dat naming a file
    // that is not there is a failed connection, and no file appears.
    void missingDatabaseFileIsNotCreated_data()
    {
        QTest::addColumn<bool>("absolute");
        QTest::newRow("relative to the program") << false;
        QTest::newRow("absolute") << true;
    }
    void missingDatabaseFileIsNotCreated()
    {
        QFETCH(bool, absolute);
        db::ConnSettings s;
        s.driver = "QSQLITE";
        s.database = absolute ? qrtest::programDir() + "/gone.db" : QStringLiteral("gone.db");
        QVERIFY(datadat::write(datadat::filePath(), s));
        const QString file = datadat::resolveSqliteFile(s.database);
        QVERIFY(!QFileInfo::exists(file));
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(a.texts(), QStringList{"无法连接服务器,请检查下网络或者配置！"});
        QVERIFY(!QFileInfo::exists(file));
    }

    void connectionFileKeepsValuesScrambledAndPrivate()
    {
        writeDataDatForThisDatabase();
        QFile f(datadat::filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        QVERIFY(!text.contains(db::settings().database));
        QCOMPARE(f.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
        db::ConnSettings back;
        QCOMPARE(datadat::read(datadat::filePath(), "Data", &back), datadat::Status::Ok);
        QCOMPARE(back.database, db::settings().database);
        QCOMPARE(back.driver, db::settings().driver);
    }

    // What a start may change: the views (rebuilt under new identities) and the version rows.
    static QString schemaStamp()
    {
        QString views = qrtest::onPostgres()
            ? db::scalar("select string_agg(c.relname || ':' || c.oid, ',' order by c.relname) from pg_class c "
                         "join pg_namespace n on n.oid = c.relnamespace "
                         "where c.relkind = 'v' and n.nspname = current_schema()").toString()
            : db::scalar("PRAGMA schema_version").toString();
        QStringList versions;
        for (const QSqlRecord& r : db::records("select version from qr_schema order by version"))
            versions << r.value(0).toString();
        return views + " / " + versions.join(',');
    }

    // A desk whose program knows the database's version starts without changing anything.
    void currentDeskChangesNothing()
    {
        writeDataDatForThisDatabase();
        const QString before = schemaStamp();
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(main.FormCreate());
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(schemaStamp(), before);
    }

    // An older database is brought up to date once: missing views come back, one version row
    // is added, and the next start changes nothing.
    void olderDatabaseIsUpgradedOnce()
    {
        writeDataDatForThisDatabase();
        const int current = schema::currentVersion();
        db::execute("delete from qr_schema");
        db::execute("insert into qr_schema(version) values(:v)", {{"v", current - 1}});
        db::execute("drop view v_Modules");
        // A database of the version before lacks the tables that came with this one.
        db::execute("drop table mat_kc");
        ScriptedAnswerer a;
        {
            TFrmMain main;
            QVERIFY(main.FormCreate());
        }
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(schema::installedVersion(), current);
        QCOMPARE(db::scalar("select count(*) from mat_kc").toInt(), 0);
        QCOMPARE(db::scalar("select count(*) from qr_schema where version = :v", {{"v", current}}).toInt(), 1);
        QVERIFY(db::scalar("select count(*) from v_Modules").toInt() > 0);
        const QString upgraded = schemaStamp();
        TFrmMain again;
        QVERIFY(again.FormCreate());
        QCOMPARE(schemaStamp(), upgraded);
    }

    // A program older than the database refuses to start and leaves the database alone.
    void olderProgramIsRefused()
    {
        writeDataDatForThisDatabase();
        const int newer = schema::currentVersion() + 1;
        db::execute("insert into qr_schema(version) values(:v)", {{"v", newer}});
        const QString before = schemaStamp();
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(!main.FormCreate());
        QCOMPARE(a.texts(), QStringList{QString("数据库的版本(%1)比本程序的版本(%2)新,请先把本机的程序升级到新版本！")
                                            .arg(newer).arg(schema::currentVersion())});
        QCOMPARE(a.shown[0].caption, QString("错误"));
        QCOMPARE(schemaStamp(), before);
        // The installer of the older program refuses too.
        QVERIFY_THROWS_EXCEPTION(schema::NewerSchema, schema::install());
        QCOMPARE(schemaStamp(), before);
    }

    void goodStartFixesSettings()
    {
        writeDataDatForThisDatabase();
        db::execute("update Base_sdset set istrue='0' where code='sdfs'");
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(main.FormCreate());
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(core::session().SysSet.PriceFmt, QString("0.####"));
        QCOMPARE(core::session().SysSet.MoneyFmt, QString("0.00"));
        QCOMPARE(core::session().SysSet.MoneyDec, 2);
        QCOMPARE(core::session().SysSet.NumFmt, QString("0.####"));
        QCOMPARE(core::session().SysSet.FormTopHeight, 0);
        QCOMPARE(core::session().Switches.CustLabel, QString("客  户："));
        QCOMPARE(core::session().Switches.SdsetFlags, QString("0010"));
        QCOMPARE(core::session().Switches.SdfsFlag, QString("0"));
        QCOMPARE(core::session().SysSet.InitDay, 30);
        QVERIFY(qAbs(core::session().ServerTime.secsTo(QDateTime::currentDateTime())) < 5);
        QSettings ini(paths::inBin("SysData.ini"), QSettings::IniFormat);
        QCOMPARE(ini.value("INPUTPORT/InitDay").toString(), QString("30"));
        QVERIFY(!ini.value("INPUTPORT/DpPath").toString().isEmpty());
    }

    void sysDataInitDay_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("expected");
        QTest::newRow("zero keeps 30") << "0" << 30;
        QTest::newRow("text keeps 30") << "abc" << 30;
        QTest::newRow("negative is taken") << "-5" << -5;
        QTest::newRow("number") << " 12 " << 12;
    }

    void sysDataInitDay()
    {
        QFETCH(QString, stored);
        QFETCH(int, expected);
        writeDataDatForThisDatabase();
        {
            QSettings ini(paths::inBin("SysData.ini"), QSettings::IniFormat);
            ini.setValue("INPUTPORT/InitDay", stored);
            ini.setValue("INPUTPORT/DpPath", "  ");
        }
        TFrmMain main;
        QVERIFY(main.FormCreate());
        QCOMPARE(core::session().SysSet.InitDay, expected);
        QCOMPARE(core::session().SysSet.DpPath, TSysSet().DpPath);
    }

    // SysData.ini is a plain INI: the section is found whatever its case, a path keeps its
    // commas, and what is written back carries no quotes.
    void sysDataIniIsPlain()
    {
        const QString file = paths::inBin("SysData.ini");
        auto text = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
        };
        auto put = [&](const QString& t) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(t.toUtf8());
        };

        // No file: the values in force are written, the path as it stands.
        core::session().SysSet.InitDay = 30;
        ReadSysDataIni();
        QCOMPARE(text(), QString("[INPUTPORT]\nInitDay=30\nDpPath=" + TSysSet().DpPath + "\n"));

        const QString path = "/opt/labels/glabels-batch --opt=a,b;c";
        put("[InputPort]\nInitDay= 12\nDpPath=" + path + "\n");
        ReadSysDataIni();
        QCOMPARE(core::session().SysSet.InitDay, 12);
        QCOMPARE(core::session().SysSet.DpPath, path);
        QCOMPARE(text(), QString("[InputPort]\nInitDay= 12\nDpPath=" + path + "\n"));   // nothing added

        // A quoted value, as other programs write a path with blanks.
        ResetUnitStart();
        put("[inputport]\nDpPath=\"/opt/my labels/print\"\n");
        ReadSysDataIni();
        QCOMPARE(core::session().SysSet.DpPath, QString("/opt/my labels/print"));
        QCOMPARE(core::session().SysSet.InitDay, TSysSet().InitDay);
    }

    void getDisplayFormat_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("fmt");
        QTest::newRow("0") << 0 << false << true << "0";
        QTest::newRow("1") << 1 << false << true << "0.#";
        QTest::newRow("4") << 4 << false << true << "0.####";
        QTest::newRow("2 thousands") << 2 << true << true << "#,0.##";
        QTest::newRow("-1 unchanged") << -1 << false << false << "keep";
    }

    void getDisplayFormat()
    {
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(bool, ok);
        QFETCH(QString, fmt);
        QString out = "keep";
        QCOMPARE(GetDisplayFormat(decimals, out, '0', thousands), ok);
        QCOMPARE(out, fmt);
    }

    void getSdset()
    {
        QString out;
        GetSdset("1", out);
        QCOMPARE(out, QString("1010"));
        db::execute("delete from Base_sdset where code in ('tmfs','sdfs')");
        db::execute("update Base_sdset set istrue='1' where code='slkz'");
        GetSdset("1", out);
        QCOMPARE(out, QString("0011"));
        db::execute("delete from Base_sdset");
        GetSdset("1", out);
        QVERIFY(out.isEmpty());
    }

    // One program per program folder, on either engine: a second start from the folder of a
    // running program is refused and names it; once that one has ended, the folder is free.
    void secondProgramInOneFolderIsRefused()
    {
        writeDataDatForThisDatabase();
        const auto start = [] {
            QProcess other;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("QR_CHILD_DIR", qrtest::programDir());
            other.setProcessEnvironment(env);
            other.start(QCoreApplication::applicationFilePath(), {"--start"});
            other.waitForFinished(60000);
            return std::pair{other.exitCode(), QString::fromUtf8(other.readAllStandardError())};
        };
        {
            ScriptedAnswerer a;
            TFrmMain main;
            QVERIFY(main.FormCreate());
            const auto [code, said] = start();
            QCOMPARE(code, 1);
            QVERIFY2(said.contains(QStringLiteral("程序目录 %1 中已有另一个程序(进程 %2)在运行")
                                       .arg(QDir(qrtest::programDir()).absolutePath())
                                       .arg(QCoreApplication::applicationPid())),
                     qPrintable(said));
        }
        db::releaseProgramFolder();
        db::releaseDatabaseFile();
        const auto [code, said] = start();
        QVERIFY2(code == 0, qPrintable(said));
    }

    // A file of bills in doubt that cannot be written is said at the start, naming it: a folder
    // at its name, or a file damaged past reading (said so, and left as it is).
    void unwritableDoubtFileIsSaidAtStart_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("a folder") << false;
        QTest::newRow("damaged") << true;
    }
    void unwritableDoubtFileIsSaidAtStart()
    {
        QFETCH(bool, damaged);
        writeDataDatForThisDatabase();
        const QByteArray torn("\0QRSLOT1 torn by a power cut", 28);
        if (damaged) {
            QFile f(core::doubt::journalFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(torn) == torn.size());
        } else {
            QVERIFY(QDir().mkpath(core::doubt::journalFile()));
        }
        ScriptedAnswerer a;
        TFrmMain main;
        QVERIFY(main.FormCreate());
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.lastText().contains(core::doubt::journalFile()), qPrintable(a.lastText()));
        if (!damaged) return;
        QVERIFY2(a.lastText().contains(QStringLiteral("已损坏")), qPrintable(a.lastText()));
        QFile f(core::doubt::journalFile());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), torn);
    }

    void serverClockAdvancesOneSecondATick()
    {
        core::session().ServerTime = QDateTime(QDate(2026, 1, 1), QTime(23, 59, 59));
        ServerClock::instance().tick();
        QCOMPARE(core::session().ServerTime, QDateTime(QDate(2026, 1, 2), QTime(0, 0, 0)));
    }
};

// Run as "--start": a second program started from the test's folder (QR_CHILD_DIR).
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QR_FAST_PWHASH", "1");
    QApplication app(argc, argv);
    if (argc == 2 && QByteArray(argv[1]) == "--start") {
        paths::setProgramDir(qEnvironmentVariable("QR_CHILD_DIR"));
        return shell::checkStart();
    }
    TestStartup tc;
    return qrtest::runTests(argc, argv, &tc);
}
#include "tst_startup.moc"
