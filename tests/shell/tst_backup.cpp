/*
 * Drives backup and restore through BackupRestoreDB, with 0 as its second argument to back up and
 * 1 to restore, while a ScriptedAnswerer supplies file names and answers and records what was
 * shown. The rows of T_Operlog are the evidence: a test backs them up, changes them, restores, and
 * compares what is left. Failing restores must leave the changed rows and a shared connection that
 * still writes. The PostgreSQL tests add a second session or a silent relay and measure how long
 * the operation waits.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/Relay.h"
#include "admin/Backup.h"
#include "core/UMyUtils.h"
#include "db/schema/Schema.h"
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSqlQuery>

class TestBackup : public QObject {
    Q_OBJECT

    QStringList rows()
    {
        QStringList out;
        // Expected lists follow code point order, not pinyin: 修 (4FEE), 删 (5220), 增 (589E), 审
        // (5BA1).
        db::Rows q = db::exec("select Oper from T_Operlog order by Oper");
        while (q.next()) out << q.value(0).toString();
        return out;
    }
    void addRow(const QString& oper)
    {
        // One parameter fills both Oper and lsh, so a row's text is also its number.
        db::execute("insert into T_Operlog(Emp_code, Oper, lsh) values('Admin', :o, :o)", {{"o", oper}});
    }
    QString dir() { return qrtest::programDir(); }

    // A backup of the rows 增加 / 修改 / 删除 in <dir>/<name>.Dat
    QString backupWithRows(qrtest::ScriptedAnswerer& a, const QString& name)
    {
        // The rows go into whichever database the shared connection has open, and are added again
        // on each call.
        for (const QString& o : {"增加", "修改", "删除"}) addRow(o);
        a.files << dir() + "/" + name;
        // An empty return means the backup failed; callers check it before they use the path.
        if (!BackupRestoreDB(core::session().ServerInfo.DbName, 0, 1)) return {};
        return dir() + "/" + name + ".Dat";
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        core::session().ServerInfo.DbName = db::settings().database;
    }

    void roundTrip()
    {
        qrtest::ScriptedAnswerer a;
        const QString file = backupWithRows(a, "round");
        QVERIFY(!file.isEmpty());
        QCOMPARE(a.lastText(), QString("备份数据成功"));
        QVERIFY(QFileInfo(file).size() > 0);
        // No partial file may stay beside the finished one.
        QVERIFY(!QFileInfo::exists(file + ".part"));

        // change the data after the backup
        db::execute("delete from T_Operlog where Oper = '修改'");
        // One row removed and one added, so the restore has to bring 修改 back and also drop 审核;
        // merging the backup into the present rows would leave four.
        addRow("审核");
        QCOMPARE(rows(), (QStringList{"删除", "增加", "审核"}));

        // Clears the backup's own messages, so that texts() holds just the restore's question and
        // its result. No answer is queued, and the restore goes ahead on the answerer's default.
        a.clear();
        a.files << file;
        QVERIFY(BackupRestoreDB(core::session().ServerInfo.DbName, 1, 1));
        QCOMPARE(a.texts(), (QStringList{"确认恢复数据库?", "恢复数据成功"}));
        QCOMPARE(rows(), (QStringList{"修改", "删除", "增加"}));
        // the name the backup carries stays in the file
        QVERIFY(!db::connection().tables().contains("qr_backup_source", Qt::CaseInsensitive));
        // the shared connection still works for writes
        addRow("之后");
        QCOMPARE(rows().size(), 4);
    }

    // A backup names the database it was taken from; a restore into another database is
    // refused with the names of both and changes nothing.
    void backupOfAnotherDatabaseIsRefused()
    {
        const db::ConnSettings here = db::settings();
        db::ConnSettings other = here;
        if (qrtest::onPostgres()) {
            other.database = here.database + "_other";
            // A database left by an interrupted run would make the CREATE fail.
            db::execute("DROP DATABASE IF EXISTS " + other.database);
            db::execute("CREATE DATABASE " + other.database);
        } else {
            other.database = dir() + "/other.db";
        }
        // From here the shared connection points at the second database, so the schema, the three
        // rows and the backup all belong to it until the first one is opened again.
        QVERIFY(db::open(other));
        schema::install();
        qrtest::ScriptedAnswerer a;
        const QString file = backupWithRows(a, "other");
        QVERIFY(!file.isEmpty());
        QVERIFY(db::open(here));
        addRow("当前");

        // On PostgreSQL the refusal names the databases themselves; otherwise the name expected
        // for other.db is the file's name without its extension.
        const QString otherName = qrtest::onPostgres() ? other.database : QString("other");
        const QString hereName = qrtest::onPostgres() ? here.database : QString("qirui");
        const QString refusal = "备份文件的逻辑名称:" + otherName + "\r与要还原的数据库逻辑名称" + hereName + "不一样";
        a.clear();
        a.files << file;
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 1, 0));
        QCOMPARE(a.texts(), QStringList{refusal});
        QCOMPARE(a.shown.last().caption, QString("提示框"));
        QCOMPARE(rows(), QStringList{"当前"});
        // Without the dialogs as well.
        QString error;
        QVERIFY(!backup::restoreFrom(file, &error));
        QCOMPARE(error, refusal);
        QCOMPARE(rows(), QStringList{"当前"});
        // Possible only because the shared connection went back to the first database: PostgreSQL
        // does not drop a database that is in use.
        if (qrtest::onPostgres()) db::execute("DROP DATABASE " + other.database);
    }

    // The file name gets ".Dat" unless it ends in ".dat" in any case; the proposal lies in Backup/.
    void fileNames()
    {
        qrtest::ScriptedAnswerer a;
        a.files << dir() + "/KEEP.DAT";
        QVERIFY(BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0));
        QVERIFY(QFileInfo::exists(dir() + "/KEEP.DAT"));
        QVERIFY(!QFileInfo::exists(dir() + "/KEEP.DAT.Dat"));
        // The folder is expected although the chosen file lies outside it.
        QVERIFY(QFileInfo(dir() + "/Backup").isDir());
    }

    void failedRestoreLeavesRows_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("not a backup") << "garbage";
        QTest::newRow("cut in half") << "truncated";
        QTest::newRow("end cut off") << "tail";
        QTest::newRow("missing") << "missing";
    }
    void failedRestoreLeavesRows()
    {
        QFETCH(QString, damage);
        qrtest::ScriptedAnswerer a;
        const QString good = backupWithRows(a, "good");
        QVERIFY(!good.isEmpty());
        db::execute("delete from T_Operlog");
        addRow("当前");
        const QString bad = dir() + "/bad.dat";
        // The row "missing" takes neither branch, so no file is written for it.
        if (damage == "garbage") {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(8192, 'x'));
        } else if (damage == "truncated" || damage == "tail") {
            QFile in(good);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray all = in.readAll();
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Losing only the last 40 bytes leaves the head of the file intact, so a check of its
            // beginning alone would let this one through.
            f.write(damage == "tail" ? all.left(all.size() - 40) : all.left(all.size() / 2));
        }
        a.clear();
        a.files << bad;
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 1, 0));
        const QString last = a.lastText();
        // Two wordings are accepted: the file turned down as absent or invalid, or the restore
        // reported as failed.
        QVERIFY2(last == "备份文件的不存在或失效" || last.startsWith("恢复数据失败"), qPrintable(last));
        QVERIFY(!a.texts().contains("恢复数据成功"));
        QCOMPARE(rows(), QStringList{"当前"});
        // A write after the failure shows that the shared connection is usable again: one row kept
        // plus this one makes two.
        addRow("之后");
        QCOMPARE(rows().size(), 2);
    }

    // Overwrite refused, cancelled dialogs and an unwritable place change nothing and report no success.
    void refusalsAndFailures()
    {
        qrtest::ScriptedAnswerer a;
        const QString existing = dir() + "/old.dat";
        {
            // The scope closes the file, so its bytes are on disk before the backup meets it.
            QFile f(existing);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("old backup");
        }
        a.files << existing;
        a.answers << ui::Answer::Cancel;
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0));
        QCOMPARE(a.lastText(), QString("该文件已经存在,是否覆盖与重写备份？"));
        QFile f(existing);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("old backup"));

        a.clear();
        // With no file name queued the scripted file dialog counts as cancelled, and neither
        // direction may then show a message.
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0));   // dialog cancelled
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 1, 0));
        QVERIFY(a.shown.isEmpty());

        a.files << dir() + "/no/such/folder/x.dat";
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0));
        QCOMPARE(a.lastText(), QString("备份数据失败"));
        QVERIFY(!QFileInfo::exists(dir() + "/no/such/folder/x.dat"));

        // the last question of a restore answered Cancel
        a.clear();
        const QString good = backupWithRows(a, "g");
        // Emptied after the backup, so a restore that ran in spite of Cancel would show up as
        // three rows.
        db::execute("delete from T_Operlog");
        a.clear();
        a.files << good;
        a.answers << ui::Answer::Cancel;
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 1, 0));
        QCOMPARE(a.texts(), QStringList{"确认恢复数据库?"});
        QVERIFY(rows().isEmpty());
    }

    // The backup on a server where a desk holds a table whole, or over a line that goes silent
    // while pg_dump reads the tables: the backup ends within the lock time-out (or, silent, the
    // bound of a silent line past it), writes no file and names the cause.
    void backupThatWaitsEndsInWords_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::newRow("a table held by another desk") << false;
        QTest::newRow("a silent line") << true;
    }
    void backupThatWaitsEndsInWords()
    {
        QFETCH(bool, silent);
        if (!qrtest::onPostgres()) QSKIP("pg_dump: PostgreSQL");
        // All of the shared connection's traffic passes through the relay; the lock time-out is
        // cut to 2 seconds to keep the wait short and measurable.
        qrtest::ThroughRelay line([](db::ConnSettings& s) { s.lockTimeout = 2; });
        QVERIFY(line.opened);
        qrtest::Relay& relay = line.relay;
        QSqlDatabase other = qrtest::ownConnection("holder");
        QVERIFY(other.isOpen());
        QSqlQuery hold(other);
        // The relay goes silent when it meets this text; heldAtText() below confirms that it did,
        // so the time measured is that of a silent line. In the other row ACCESS EXCLUSIVE
        // conflicts even with the ACCESS SHARE lock pg_dump takes to read a table.
        if (silent) relay.holdAt("synchronize_seqscans");
        else QVERIFY(hold.exec("BEGIN") && hold.exec("LOCK TABLE mat_kc IN ACCESS EXCLUSIVE MODE"));

        qrtest::ScriptedAnswerer a;
        const QString file = dir() + "/held.Dat";
        a.files << file;
        QElapsedTimer took;
        took.start();
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 0, 0));
        const qint64 ms = took.elapsed();
        // The lock is released ahead of the checks below, because a failing QVERIFY returns at
        // once. The handle is emptied before removeDatabase, which expects no live copy of the
        // connection.
        hold.exec("ROLLBACK");
        hold.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("holder");
        QVERIFY(!QFileInfo::exists(file));
        if (silent) {
            QVERIFY(relay.heldAtText());
            // The lower bound proves that it really waited, the upper that the wait is limited:
            // about 6 seconds here, as the message says, and about 2 for the held table.
            QVERIFY2(ms >= 5500 && ms < 9000, qPrintable(QString::number(ms)));
            QCOMPARE(a.lastText(), QStringLiteral("备份数据失败：数据库服务器6秒没有回答（网络中断或服务器停止响应），"
                                                  "没有写出备份文件，数据库没有改变。请检查网络后再备份。"));
        } else {
            QVERIFY2(ms >= 1500 && ms < 5000, qPrintable(QString::number(ms)));
            // The words, then the holder the server names, whom the owner may end.
            const QString said = a.lastText();
            QVERIFY2(said.startsWith(QStringLiteral("备份数据失败：另一台电脑正在使用表 mat_kc，等了2秒仍未放开，"
                                                    "没有写出备份文件，数据库没有改变。请稍后再备份。表 mat_kc 被数据库用户 ")),
                     qPrintable(said));
            QVERIFY2(said.endsWith(QStringLiteral("独占。可在服务器上结束那个进程(pg_terminate_backend)。")), qPrintable(said));
        }
    }

    // A restore on a server where a desk still reads a table in an open transaction: pg_restore
    // waits for it no longer than the lock time-out, the database stays as it was, and the words
    // name the table and its holder, whom the owner may end.
    void restoreThatWaitsEndsInWords()
    {
        if (!qrtest::onPostgres()) QSKIP("pg_restore: PostgreSQL");
        qrtest::ThroughRelay line([](db::ConnSettings& s) { s.lockTimeout = 2; });
        QVERIFY(line.opened);
        qrtest::ScriptedAnswerer a;
        const QString good = backupWithRows(a, "good");
        QVERIFY(!good.isEmpty());
        // The present row differs from the three in the backup, so even a partly applied restore
        // would be seen in the last check.
        db::execute("delete from T_Operlog");
        addRow("当前");
        QSqlDatabase other = qrtest::ownConnection("reader");
        QVERIFY(other.isOpen());
        QSqlQuery hold(other);
        // The weakest table lock, as a plain SELECT takes it. It lets other readers in but blocks
        // the ACCESS EXCLUSIVE lock that dropping a table needs.
        QVERIFY(hold.exec("BEGIN") && hold.exec("LOCK TABLE t_operlog IN ACCESS SHARE MODE"));

        a.clear();
        a.files << good;
        QElapsedTimer took;
        took.start();
        QVERIFY(!BackupRestoreDB(core::session().ServerInfo.DbName, 1, 0));
        const qint64 ms = took.elapsed();
        hold.exec("ROLLBACK");
        hold.finish();
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("reader");
        QVERIFY2(ms >= 1500 && ms < 8000, qPrintable(QString::number(ms)));
        const QString said = a.lastText();
        QVERIFY2(said.startsWith(QStringLiteral("恢复数据失败：另一台电脑正在使用表 t_operlog，等了2秒仍未放开，"
                                                "数据库保持原样，没有被改变。请稍后再恢复。表 t_operlog 被数据库用户 ")),
                 qPrintable(said));
        QVERIFY2(said.endsWith(QStringLiteral("占用。可在服务器上结束那个进程(pg_terminate_backend)。")), qPrintable(said));
        QCOMPARE(rows(), QStringList{"当前"});
    }

    void startupMakesFolder()
    {
        DoBackup(core::session().ServerInfo.DbName, 0, 1);
        QVERIFY(QFileInfo(dir() + "/Backup").isDir());
    }
};

QR_TEST_MAIN(TestBackup)
#include "tst_backup.moc"
