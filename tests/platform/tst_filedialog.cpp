#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/InstanceLock.h"
#include <QScopeGuard>
#include <QTemporaryDir>
#include <unistd.h>
#include "platform/db/Paths.h"
#include "platform/ui/Msg.h"
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <memory>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The POSIX locks this process holds on a file, as the kernel lists them.
QStringList locksOn(const QString& file)
{
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0) return {};
    // The kernel names a file by its device and inode: an inode number alone may belong to a
    // file on another device.
    const QString id = QStringLiteral("%1:%2:%3")
                           .arg(major(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(minor(st.st_dev), 2, 16, QLatin1Char('0'))
                           .arg(st.st_ino);
    const QString pid = QString::number(::getpid());
    QFile f("/proc/locks");
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList out;
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QStringList w = QString::fromLatin1(raw).split(' ', Qt::SkipEmptyParts);
        // "1: POSIX  ADVISORY  READ 1234 fd:01:5678 128 128"
        if (w.size() < 8 || w[1] != "POSIX" || w[4] != pid) continue;
        if (w[5] != id) continue;
        out << w[3] + ' ' + w[6] + '-' + w[7];
    }
    out.sort();
    return out;
}

// The locks held once they stay the same for a moment.
QStringList settledLocksOn(const QString& file)
{
    QStringList now = locksOn(file);
    for (int i = 0; i < 20; ++i) {
        QTest::qWait(50);
        QStringList again = locksOn(file);
        if (again == now) break;
        now = std::move(again);
    }
    return now;
}

// What of `before` is no longer held: closing a descriptor drops every lock of the file at once.
QStringList lost(const QStringList& before, const QStringList& after)
{
    QStringList out;
    for (const QString& l : before)
        if (!after.contains(l)) out << l;
    return out;
}

}

class TestFileDialog : public QObject {
    Q_OBJECT

    QString dbFile() const { return paths::programDir() + "/qirui.db"; }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        if (qrtest::onPostgres()) QSKIP("the embedded database's file only");
    }

    // Listing the database's folder must not read the database or its log: closing such a
    // descriptor would drop every SQLite lock this process holds on that file.
    void listingTheDatabaseFolderKeepsTheLocks()
    {
        db::execute("create table probe(x integer)");
        db::execute("insert into probe values(1)");
        // A transaction in progress holds its locks until it ends.
        {
            db::Transaction tx;
            QCOMPARE(db::scalar("select count(*) from probe").toInt(), 1);
            const QStringList dbLocks = settledLocksOn(dbFile());
            const QStringList shmLocks = settledLocksOn(dbFile() + "-shm");
            QVERIFY2(!(dbLocks + shmLocks).isEmpty(), "SQLite holds no lock: nothing to check");

            std::unique_ptr<QFileDialog> d(ui::fileDialog(false, "打开", paths::programDir(), "all (*)"));
            auto* model = d->findChild<QFileSystemModel*>();
            QVERIFY(model);
            QSignalSpy loaded(model, &QFileSystemModel::directoryLoaded);
            d->setViewMode(QFileDialog::Detail);
            d->show();
            QVERIFY(QTest::qWaitForWindowExposed(d.get()));
            QVERIFY(loaded.wait(5000) || loaded.count() > 0);
            // Icons and types are fetched in the background once the rows show.
            const QModelIndex root = model->index(paths::programDir());
            QVERIFY(model->rowCount(root) >= 3);
            for (int r = 0; r < model->rowCount(root); ++r) {
                model->fileIcon(model->index(r, 0, root));
                model->type(model->index(r, 0, root));
            }
            QTest::qWait(500);
            const QStringList dbNow = locksOn(dbFile()), shmNow = locksOn(dbFile() + "-shm");
            const QString seen = "held " + (dbLocks + shmLocks).join(", ") + "; now " + (dbNow + shmNow).join(", ");
            QVERIFY2(lost(dbLocks, dbNow).isEmpty() && lost(shmLocks, shmNow).isEmpty(), qPrintable(seen));
        }
    }

    // The dialogs start in the last folder used or the documents folder, never in the program
    // folder, and a proposed file keeps its name.
    void neverStartsInTheProgramFolder()
    {
        qrtest::ScriptedAnswerer a;
        const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        ui::openFileName("选择图片", QString(), "*.jpg");
        ui::openFileName("导入", paths::programDir(), "*.xlsx");
        ui::saveFileName("员工数据库", paths::programDir() + "/员工.db", "*.db");
        QCOMPARE(a.dialogDirs.size(), 3);
        for (const QString& dir : a.dialogDirs.mid(0, 2)) QVERIFY2(!dir.startsWith(paths::programDir()), qPrintable(dir));
        QVERIFY2(!a.dialogDirs[2].startsWith(paths::programDir()), qPrintable(a.dialogDirs[2]));
        QVERIFY(a.dialogDirs[2].endsWith("/员工.db"));
        if (!docs.isEmpty() && QFileInfo(docs).isDir()) QCOMPARE(a.dialogDirs[0], docs);
    }

    // A lock names a program that is running, or it is no lock: a program that ended when its
    // folder had become read-only leaves its lock file behind, and the next start takes it. The
    // programs run without the right to pass over file modes (root's too), so the read-only
    // folder alone keeps the file, whoever runs the test.
    void lockLeftBehindLocksNothing()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const auto mode = [&](QFileDevice::Permissions p) { return QFile::setPermissions(dir.path(), p); };
        const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
        const auto writable = qScopeGuard([&] { mode(readOnly | QFileDevice::WriteOwner); });
        const QString file = dir.filePath("qirui.db");
        QProcess first;
        first.start(QCoreApplication::applicationFilePath(), {"--claim-bound", file, "hold"});
        QVERIFY(first.waitForReadyRead(20000));
        QCOMPARE(first.readLine().trimmed(), QByteArray("held"));
        // The folder becomes read-only while the program runs: it cannot remove its lock file.
        QVERIFY(mode(readOnly));
        first.write("\n");
        QVERIFY(first.waitForFinished(20000));
        QCOMPARE(first.exitCode(), 0);
        QVERIFY2(QFile::exists(file + ".lock"), "the lock file went: the folder did not keep it");
        QProcess next;
        next.start(QCoreApplication::applicationFilePath(), {"--claim-bound", file});
        QVERIFY(next.waitForFinished(20000));
        QVERIFY2(next.exitCode() == 0, next.readAllStandardError().constData());
    }

    // A second program on the same embedded database is refused while the first holds it.
    void secondProgramOnTheSameFileIsRefused()
    {
        QString why;
        QVERIFY(db::claimDatabaseFile(dbFile(), &why));
        QVERIFY(db::claimDatabaseFile(dbFile(), &why));     // the same program again
        QProcess other;
        other.start(QCoreApplication::applicationFilePath(), {"--claim", dbFile()});
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 3);
        QVERIFY2(QString::fromUtf8(other.readAllStandardError()).contains("已被本机另一个程序"), "no reason given");
        db::releaseDatabaseFile();
        other.start(QCoreApplication::applicationFilePath(), {"--claim", dbFile()});
        QVERIFY(other.waitForFinished(20000));
        QCOMPARE(other.exitCode(), 0);
    }
};

// Drops the rights to pass over file modes from what this program may use (root holds them;
// anyone else has nothing to drop): its folder's mode then binds it as it binds any user.
bool dropModeOverride()
{
    __user_cap_header_struct header{.version = _LINUX_CAPABILITY_VERSION_3, .pid = 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        data[CAP_TO_INDEX(cap)].effective &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].permitted &= ~CAP_TO_MASK(cap);
        data[CAP_TO_INDEX(cap)].inheritable &= ~CAP_TO_MASK(cap);
    }
    return ::syscall(SYS_capset, &header, data) == 0;
}

// Run as "--claim-bound FILE [hold]": a program bound by file modes that takes the database
// file; with hold it keeps it until a line comes on its input, then ends as a program does.
int claimBound(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!dropModeOverride()) return 5;
    QString why;
    if (!db::claimDatabaseFile(QString::fromLocal8Bit(argv[2]), &why)) {
        fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 3;
    }
    if (argc == 4) {
        fprintf(stdout, "held\n");
        fflush(stdout);
        char line[8];
        if (!fgets(line, sizeof line, stdin)) return 6;
    }
    db::releaseDatabaseFile();
    return 0;
}

// Run as "--claim FILE": the second program, which tries to take the database file.
int main(int argc, char** argv)
{
    if (argc >= 3 && QByteArray(argv[1]) == "--claim-bound") return claimBound(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--claim") {
        QCoreApplication app(argc, argv);
        QString why;
        if (db::claimDatabaseFile(QString::fromLocal8Bit(argv[2]), &why)) return 0;
        fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 3;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestFileDialog t;
    return qrtest::runTests(argc, argv, &t);
}

#include "tst_filedialog.moc"
