#include "tests/common/TestHarness.h"
#include "platform/db/InstanceLock.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

// One program per program folder, also where the folder cannot hold a lock file of its own: a
// second start from a read-only folder is refused as from any other.
namespace {

// A folder nothing can be made in: read-only by its mode (an ordinary user) or by its file
// system (root writes through any mode). Empty when this machine offers none.
QString readOnlyFolder(QTemporaryDir& tmp)
{
    const auto writable = [](const QString& dir) {
        QFile probe(dir + "/probe");
        const bool ok = probe.open(QIODevice::WriteOnly);
        if (ok) probe.remove();
        return ok;
    };
    const QString dir = tmp.filePath("till");
    QDir().mkpath(dir);
    ::chmod(QFile::encodeName(dir).constData(), 0555);
    if (!writable(dir)) return dir;
    for (const QString& d : {QStringLiteral("/sys/kernel"), QStringLiteral("/proc/sys")})
        if (QFileInfo(d).isDir() && !writable(d)) return d;
    return {};
}

// A second program that tries to take the folder: 0 when it may run.
int secondStart(const QString& folder)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationFilePath(), {"--claim-folder", folder});
    if (!p.waitForFinished(30000)) return -1;
    return p.exitCode();
}

}

class TestFolderLock : public QObject {
    Q_OBJECT
private slots:
    void readOnlyFolderStillRunsOneProgram()
    {
        QTemporaryDir tmp;
        const QString folder = readOnlyFolder(tmp);
        if (folder.isEmpty()) QSKIP("no read-only folder on this machine");
        const auto writableAgain = qScopeGuard([&] { ::chmod(QFile::encodeName(tmp.filePath("till")).constData(), 0755); });
        QVERIFY(!QFile::exists(folder + "/qirui.lock"));
        QString why;
        QVERIFY2(db::claimProgramFolder(folder, &why), qPrintable(why));
        // The same folder by another path to it is the same folder.
        const QString link = tmp.filePath("again");
        QVERIFY(QFile::link(folder, link));
        QCOMPARE(secondStart(folder), 3);
        QCOMPARE(secondStart(link), 3);
        db::releaseProgramFolder();
        QCOMPARE(secondStart(folder), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--claim-folder") {
        QCoreApplication app(argc, argv);
        QString why;
        if (db::claimProgramFolder(QString::fromLocal8Bit(argv[2]), &why)) return 0;
        fprintf(stderr, "%s\n", why.toUtf8().constData());
        return 3;
    }
    QCoreApplication app(argc, argv);
    TestFolderLock t;
    return qrtest::runTests(argc, argv, &t);
}

#include "tst_folderlock.moc"
