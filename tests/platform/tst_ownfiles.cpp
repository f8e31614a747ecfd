#include <QElapsedTimer>
#include "tests/common/TestHarness.h"
#include "tests/common/Kills.h"
#include "platform/db/DataDat.h"
#include "platform/db/Db.h"
#include "platform/db/InstanceLock.h"
#include "platform/db/NoLink.h"
#include "platform/db/Password.h"
#include "platform/db/PlainIni.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/office/SheetWriter.h"
#include "platform/db/Paths.h"
#include "platform/devices/CashDrawer.h"
#include "platform/devices/LabelProgram.h"
#include "platform/devices/TextReceipt.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Pictures.h"
#include "core/InDoubt.h"
#include "admin/Backup.h"
#include "hr/EmployeeReports.h"
#include <QLabel>
#include <QPixmap>
#include <QStandardItemModel>
#include <QTableView>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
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

// What writers that only log their refusal left in the log.
QStringList& logged()
{
    static QStringList lines;
    return lines;
}
void keepWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg) logged() << text;
}

// One writer of the program: writes its file and gives the reason it was refused (empty when
// it wrote).
struct Writer {
    const char* name;
    QString file;   // below the program folder
    std::function<QString()> write;
};

template <typename F>
QString thrown(F f)
{
    try {
        f();
        return {};
    } catch (const devices::DeviceError& e) {
        return e.message();
    }
}

QString ownLog(const std::function<bool()>& write)
{
    logged().clear();
    const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
    const bool ok = write();
    qInstallMessageHandler(before);
    return ok ? QString() : logged().join('\n');
}

QList<Writer> writers()
{
    auto in = [](const QString& name) { return paths::inProgram(name); };
    devices::LabelData tags{.table = "DP_data", .columns = {"code", "price"}, .rows = {{"0001", "9.99"}}};
    devices::Receipt receipt;
    receipt.lines = {{.cells = {QStringLiteral("可乐 9.99")}}};
    GridSnapshot grid;
    grid.columns = {GridColumnInfo{.field = "name", .title = QStringLiteral("名称")}};
    grid.rows = {{QStringLiteral("可乐")}};
    return {
        {"bin/SysData.ini", "bin/SysData.ini", [in] {
             ini::PlainIni ini(in("bin/SysData.ini"));
             ini.write("INPUTPORT", "TicketPdf", "r.pdf");
             QString why;
             return ini.save(&why) ? QString() : why;
         }},
        {"form layout", "bin/FormLayout.ini", [] {
             return ownLog([] {
                 QString v = "1";
                 return FormLayoutValue("Form1", "Left", v, 1);
             });
         }},
        {"column widths", "bin/Gridswidth.ini", [] {
             return ownLog([] {
                 QStandardItemModel model(1, 2);
                 QTableView grid;
                 grid.setModel(&model);
                 return GridColWidths(&grid, 4, "goods") == 1;
             });
         }},
        {"indoubt.ini", "indoubt.ini", [] {
             return ownLog([] { return core::doubt::keepDoubted("Pos", {.key = "k1", .number = "XS1", .content = "1"}); });
         }},
        {"data.dat", "data.dat", [in] {
             db::ConnSettings s;
             s.driver = "QPSQL";
             s.host = "db1";
             s.password = "Secret#1";
             QString why;
             return datadat::write(in("data.dat"), s, &why) ? QString() : why;
         }},
        {"dp.csv", "dp.csv", [in, tags] { return thrown([&] { devices::writeMergeFile(in("dp.csv"), tags); }); }},
        {"dp.db", "dp.db", [in, tags] { return thrown([&] { devices::writeLabelData(in("dp.db"), tags); }); }},
        {"label PDF", "dp_print.pdf", [in] {
             // a label program that writes where --output says
             const QString program = in("labels.sh");
             QFile f(program);
             if (!f.exists() && f.open(QIODevice::WriteOnly)) {
                 f.write("#!/bin/sh\nfor a; do case \"$a\" in --output=*) echo labels > \"${a#--output=}\";; esac; done\n");
                 f.close();
                 f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
             }
             QString why;
             const devices::LabelJob job{.commandLine = program, .templateFile = "t", .dataFile = in("dp.csv"),
                                         .outputFile = in("dp_print.pdf")};
             return devices::runLabelProgram(job, 10000, &why) ? QString() : why;
         }},
        {"picture", "Pictrue/goods/0001.jpg", [] {
             QLabel image;
             QPixmap p(8, 8);
             p.fill(Qt::red);
             image.setPixmap(p);
             QString why;
             return LoadSavePicture(&image, 1, "goods/0001.jpg", 0, 75, &why) ? QString() : why;
         }},
        {"receipt PDF", "ticket.pdf", [in, receipt] {
             return thrown([&] { devices::TextPrinter({.pdfFile = in("ticket.pdf")}).print(receipt); });
         }},
        {"grid export", "list.xlsx", [in, grid] {
             QString why;
             return office::writeGridXlsx(in("list.xlsx"), grid, "t", 0, &why) ? QString() : why;
         }},
        {"rows export", "rows.xlsx", [in] {
             QString why;
             return office::writeRowsXlsx(in("rows.xlsx"), {{QVariant(1.5)}}, &why) ? QString() : why;
         }},
        {"filled template", "filled.xlsx", [in] {
             const QString source = in("source.xlsx");
             office::writeRowsXlsx(source, {{QStringLiteral("表")}});
             office::XlsxTemplate t;
             if (!t.open(source, "Sheet1")) return t.error() + " (template)";
             return t.save(in("filled.xlsx")) ? QString() : t.error();
         }},
        {"employee workbook", "staff.xlsx", [in, grid] {
             QString why;
             return hr::reports::writeDetailWorkbook(in("staff.xlsx"), "x", {{.name = "s", .grid = grid}}, &why) ? QString()
                                                                                                              : why;
         }},
        {"employee export", "staff.db", [in] {
             QString why;
             return hr::reports::exportEmployee(in("staff.db"), "0001", &why) ? QString() : why;
         }},
        {"backup", "Backup/shop.bak", [in] {
             QDir().mkpath(in("Backup"));
             QString why;
             return backup::backupTo(in("Backup/shop.bak"), &why) ? QString() : why;
         }},
    };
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

    // Every writer of the program, a link planted at its name (to a file of the user's, and
    // dangling) and at the program's folder on its way: refused, the refusal names the file,
    // the file pointed at keeps its text or is not made. Without a link each writes.
    void everyWriterRefusesAPlantedLink_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<QString>("plant");
        for (int i = 0; i < int(writers().size()); ++i) {
            const QString file = writers()[i].file;
            QTest::newRow(qPrintable(QString(writers()[i].name) + ", at the name")) << i << "name";
            QTest::newRow(qPrintable(QString(writers()[i].name) + ", dangling")) << i << "dangling";
            if (file.contains('/')) QTest::newRow(qPrintable(QString(writers()[i].name) + ", at its folder")) << i << "folder";
        }
    }
    void everyWriterRefusesAPlantedLink()
    {
        QFETCH(int, writer);
        QFETCH(QString, plant);
        qrtest::freshDatabase();
        const Writer w = writers()[writer];
        const QString file = paths::inProgram(w.file);
        const QString folder = QFileInfo(file).absolutePath();
        QTemporaryDir outside;
        const QString victim = outside.filePath("victim");
        put(victim, "mine");
        if (plant == "folder") {
            // the program's own folder is a link to a folder of the user's
            const QString own = paths::inProgram(w.file.section('/', 0, 0));
            QDir(own).removeRecursively();
            QDir().mkpath(outside.filePath("theirs/" + QFileInfo(w.file).path().section('/', 1)));
            put(outside.filePath("theirs/" + w.file.section('/', 1)), "mine");
            QVERIFY(QFile::link(outside.filePath("theirs"), own));
        } else {
            QDir().mkpath(folder);
            QFile::remove(file);
            QVERIFY(QFile::link(plant == "name" ? victim : outside.filePath("nothing-yet"), file));
        }
        const QString why = w.write();
        QVERIFY2(why.contains(QDir::toNativeSeparators(file)), qPrintable(why));
        QVERIFY2(why.contains(QStringLiteral("符号链接")), qPrintable(why));
        QCOMPARE(contents(victim), QByteArray("mine"));
        QVERIFY(!QFileInfo::exists(outside.filePath("nothing-yet")));
        if (plant == "folder") QCOMPARE(contents(outside.filePath("theirs/" + w.file.section('/', 1))), QByteArray("mine"));
        QCOMPARE(QDir(outside.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                 plant == "folder" ? 2 : 1);

        // the link gone, the same writer writes
        QFile::remove(plant == "folder" ? paths::inProgram(w.file.section('/', 0, 0)) : file);
        QDir().mkpath(folder);
        const QString written = w.write();
        QVERIFY2(written.isEmpty(), qPrintable(written));
        QVERIFY(QFileInfo(file).isFile() && QFileInfo(file).size() > 0);
        QCOMPARE(QDir(folder).entryList({".*"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // Every way to write a file by name stands only where the one writer hands it its
    // temporary (or, for locks and the database, opens without following a link): a writer
    // added elsewhere fails here until it goes through the writer and is listed.
    void noWriterGoesAroundTheOne()
    {
        struct Way {
            const char* pattern;
            QStringList where;
        };
        const QList<Way> ways{
            {"QSaveFile|QPdfWriter|QFile::copy|QFile::rename|QDir::rename|QImageWriter", {}},
            {"QSettings", {"platform/db/DataDat.cpp"}},
            {"workbook_new\\s*\\(", {"platform/office/ExcelExport.cpp", "platform/office/SheetWriter.cpp", "hr/EmployeeReports.cpp"}},
            {"zip_open\\s*\\(",
             {"platform/office/ExcelExport.cpp", "platform/office/XlsxTemplate.cpp", "platform/office/XlsxReader.cpp",
              "hr/XlsxPicture.cpp"}},
            {"setOutputFileName", {"platform/devices/TextReceipt.cpp"}},
            {"sqlite3_open", {"admin/Backup.cpp"}},
            {"addDatabase\\s*\\(", {"platform/db/Db.cpp", "platform/devices/LabelProgram.cpp", "hr/EmployeeReports.cpp"}},
            {"QIODevice::(WriteOnly|ReadWrite|Append)",
             {"platform/ui/Pictures.cpp", "hr/UfrmBaseEmployee.cpp", "hr/UfrmBemployeeQ.cpp"}},   // a descriptor; buffers
            {"O_CREAT|O_WRONLY|O_RDWR|O_APPEND",
             {"platform/db/NoLink.cpp", "platform/db/Db.cpp", "platform/db/InstanceLock.cpp", "platform/devices/CashDrawer.cpp"}},
            {"\\bfopen\\s*\\(|std::ofstream|[^_a-z]rename\\s*\\(|renameat", {"platform/db/NoLink.cpp"}},
        };
        const QDir root(QStringLiteral(QR_SOURCE_ROOT));
        QStringList stray;
        for (const char* top : {"platform", "db", "core", "families", "basedata", "parties", "vip", "pos", "sales", "purchasing",
                                "warehouse", "gifts", "hr", "admin", "shell", "app"}) {
            QDirIterator it(root.filePath(top), {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString file = root.relativeFilePath(it.next());
                if (file.startsWith("core/pinyin/gen_")) continue;   // a build step, not the program
                const QString text = QString::fromUtf8(contents(it.filePath()));
                for (const Way& w : ways) {
                    const QRegularExpression re(QString::fromLatin1(w.pattern));
                    for (const QString& line : text.split('\n'))
                        if (!line.trimmed().startsWith("//") && re.match(line).hasMatch() && !w.where.contains(file))
                            stray << file + ": " + line.trimmed();
                }
            }
        }
        QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));
    }

    // The drawer's port: a device, or a file that holds only earlier pulses (a port captured
    // to a file); a link to a file or a file holding anything else is left as it is.
    void drawerPortIsADevice()
    {
        QTemporaryDir dir;
        const QString victim = dir.filePath("victim"), port = dir.filePath("lp0"), other = dir.filePath("notes");
        put(victim, "");
        put(other, "mine");
        QVERIFY(QFile::link(victim, port));
        auto refusal = [](const QString& p) {
            try {
                devices::kickCashDrawer(p);
                return QString();
            } catch (const devices::DeviceError& e) {
                return e.message();
            }
        };
        QString why = refusal(port);
        QVERIFY2(why.contains(port) && why.contains(QStringLiteral("符号链接")), qPrintable(why));
        QCOMPARE(contents(victim), QByteArray());
        why = refusal(other);
        QVERIFY2(why.contains(other) && why.contains(QStringLiteral("不是设备")), qPrintable(why));
        QCOMPARE(contents(other), QByteArray("mine"));
        QCOMPARE(refusal("/dev/null"), QString());
        QVERIFY(QFile::link("/dev/null", dir.filePath("drawer")));   // a device reached through a link
        QCOMPARE(refusal(dir.filePath("drawer")), QString());
    }

    // A receipt file named in the settings is a PDF and replaces only an earlier receipt.
    void receiptFileReplacesOnlyAReceipt()
    {
        QTemporaryDir dir;
        const QString mine = dir.filePath("notes.pdf");
        put(mine, "mine");
        devices::Receipt r;
        r.lines = {{.cells = {QStringLiteral("可乐 9.99")}}};
        try {
            devices::TextPrinter({.pdfFile = mine}).print(r);
            QFAIL("a file of the user's was replaced");
        } catch (const devices::DeviceError& e) {
            QVERIFY2(e.message().contains(mine), qPrintable(e.message()));
        }
        QCOMPARE(contents(mine), QByteArray("mine"));
        QVERIFY_THROWS_EXCEPTION(devices::DeviceError, devices::TextPrinter({.pdfFile = dir.filePath(".profile")}).print(r));
        QVERIFY(!QFileInfo::exists(dir.filePath(".profile")));
        const QString pdf = dir.filePath("r.pdf");
        devices::TextPrinter({.pdfFile = pdf}).print(r);
        devices::TextPrinter({.pdfFile = pdf}).print(r);
        QVERIFY(contents(pdf).startsWith("%PDF-"));
    }

    // A note rewritten in place: a write torn by a kill or power cut (bytes of a slot garbled)
    // leaves the other slot read, and the next write goes over the torn one, never over the
    // slot read; both torn is refused aloud and the file left as it is; plain text, as an
    // earlier version wrote it, is read as it stands and made into slots at the next write.
    void twoSlotNoteSurvivesATornWrite_data()
    {
        QTest::addColumn<bool>("plain");
        // A slot: a mark (8 bytes), its number (8), the data's length (4), a checksum (32), the data.
        QTest::addColumn<QList<int>>("inFirst");    // bytes garbled in the slot of "first"
        QTest::addColumn<QList<int>>("inSecond");   // … and of "second", the newer
        QTest::addColumn<int>("state");
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<QByteArray>("afterThird");   // the same bytes garbled again after "third"
        const int inSlots = nolink::SlotRead::Slots;
        QTest::newRow("nothing torn") << false << QList<int>{} << QList<int>{} << inSlots << QByteArray("second") << QByteArray("third");
        QTest::newRow("newer slot's data torn") << false << QList<int>{} << QList<int>{54} << inSlots << QByteArray("first") << QByteArray("first");
        QTest::newRow("newer slot's number torn") << false << QList<int>{} << QList<int>{9} << inSlots << QByteArray("first") << QByteArray("first");
        QTest::newRow("newer slot's mark torn") << false << QList<int>{} << QList<int>{0} << inSlots << QByteArray("first") << QByteArray("first");
        QTest::newRow("older slot torn") << false << QList<int>{56} << QList<int>{} << inSlots << QByteArray("second") << QByteArray("second");
        QTest::newRow("both torn") << false << QList<int>{54} << QList<int>{17} << int(nolink::SlotRead::Torn) << QByteArray() << QByteArray();
        QTest::newRow("plain text") << true << QList<int>{} << QList<int>{} << int(nolink::SlotRead::Plain)
                                    << QByteArray("[Desks]\nList=\n") << QByteArray("third");
    }
    void twoSlotNoteSurvivesATornWrite()
    {
        QFETCH(bool, plain);
        QFETCH(QList<int>, inFirst);
        QFETCH(QList<int>, inSecond);
        QFETCH(int, state);
        QFETCH(QByteArray, read);
        QFETCH(QByteArray, afterThird);
        const QString note = at("note.ini");
        QString why;
        if (plain) put(note, "[Desks]\nList=\n");
        else QVERIFY(nolink::writeSlot(note, "first") && nolink::writeSlot(note, "second"));
        const auto garble = [&] {
            QByteArray bytes = contents(note);
            for (const int at : inFirst) bytes[at] = char(bytes[at] ^ 0x5a);
            for (const int at : inSecond) bytes[bytes.size() / 2 + at] = char(bytes[bytes.size() / 2 + at] ^ 0x5a);
            put(note, bytes);
        };
        garble();
        const QByteArray before = contents(note);
        QCOMPARE(int(nolink::readSlots(note).state), state);
        QCOMPARE(nolink::readSlots(note).data, read);
        if (state == nolink::SlotRead::Torn) {
            QVERIFY(!nolink::writeSlot(note, "third", &why));
            QVERIFY2(why.contains(QDir::toNativeSeparators(note)) && why.contains(QStringLiteral("已损坏")), qPrintable(why));
            QCOMPARE(contents(note), before);
            QCOMPARE(ini::PlainIni(note).read("Desks", "List", "none"), QString("none"));
            return;
        }
        QVERIFY2(nolink::writeSlot(note, "third", &why), qPrintable(why));
        QCOMPARE(nolink::readSlots(note).data, QByteArray("third"));
        if (plain) QCOMPARE(int(nolink::readSlots(note).state), int(nolink::SlotRead::Slots));
        garble();
        QCOMPARE(nolink::readSlots(note).data, afterThird);
        QCOMPARE(QDir(m_dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).size(), 0);
    }

    // A note may be written without its flush where losing it is harmless (a bill's crossing-out
    // once it is known saved). Until a flushed note follows, the slot of the last flushed note is
    // never written over, so a cut that tears the newest write (or loses the unflushed ones)
    // leaves that note, not an unflushed one or nothing. Each write: its text, and * when flushed.
    void unflushedNoteLeavesTheFlushedOneStanding_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QByteArray>("afterCut");
        QTest::addColumn<int>("flushes");   // by the writes after the first, which makes the file
        QTest::newRow("all flushed") << QStringList{"first*", "second*", "third*"} << QByteArray("second") << 2;
        QTest::newRow("not flushed last") << QStringList{"first*", "second"} << QByteArray("first") << 0;
        QTest::newRow("one not flushed between") << QStringList{"first*", "second", "third*"} << QByteArray("first") << 1;
        QTest::newRow("two not flushed between") << QStringList{"first*", "second", "second again", "third*"}
                                                 << QByteArray("first") << 1;
        QTest::newRow("flushed, not flushed, flushed twice")
            << QStringList{"first*", "second", "third*", "fourth*"} << QByteArray("third") << 2;
    }
    void unflushedNoteLeavesTheFlushedOneStanding()
    {
        QFETCH(QStringList, writes);
        QFETCH(QByteArray, afterCut);
        QFETCH(int, flushes);
        const QString note = at("note.ini");
        quint64 before = 0;
        for (const QString& w : writes) {
            const bool flush = w.endsWith('*');
            QString why;
            QVERIFY2(nolink::writeSlot(note, w.chopped(flush ? 1 : 0).toUtf8(), &why, 0600, flush), qPrintable(why));
            if (w == writes.first()) before = nolink::slotFlushes();
        }
        QCOMPARE(int(nolink::slotFlushes() - before), flushes);
        QCOMPARE(nolink::readSlots(note).data, writes.last().remove('*').toUtf8());
        QVERIFY(qrtest::tearNewerSlot(note));
        QCOMPARE(nolink::readSlots(note).data, afterCut);
        // Torn since this program wrote it: what stands is flushed before a note goes beside it.
        const quint64 cut = nolink::slotFlushes();
        QVERIFY(nolink::writeSlot(note, "after", nullptr, 0600, false));
        QCOMPARE(int(nolink::slotFlushes() - cut), 1);
        QVERIFY(qrtest::tearNewerSlot(note));
        QCOMPARE(nolink::readSlots(note).data, afterCut);
    }

    // A note's flush left to the worker: the caller goes on at once, the next write of the file
    // waits until the flush is answered (held here), and its outcome is kept until asked. A failed
    // flush leaves the newest slot unknown: flushed before the next write goes beside it.
    void flushBehindHoldsTheNextWrite_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("flushes");   // by the unflushed write after it
        QTest::newRow("flushed") << false << 0;
        QTest::newRow("flush failed") << true << 1;
    }
    void flushBehindHoldsTheNextWrite()
    {
        QFETCH(bool, fails);
        QFETCH(int, flushes);
        const QString note = at("note.ini");
        QVERIFY(nolink::writeSlot(note, "first"));
        std::atomic<bool> letGo{false};
        QByteArray seen;
        nolink::fault::aroundNextFlush({}, [&] {
            QThread::msleep(200);
            seen = nolink::readSlots(note).data;
            letGo = true;
            return !fails;
        });
        const quint64 before = nolink::slotFlushes();
        QVERIFY(nolink::writeSlotBehind(note, "second"));
        QVERIFY(!letGo);
        QCOMPARE(int(nolink::slotFlushes() - before), 1);
        QVERIFY(nolink::writeSlot(note, "third", nullptr, 0600, false));
        QVERIFY(letGo);
        QCOMPARE(seen, QByteArray("second"));
        QCOMPARE(int(nolink::slotFlushes() - before), 1 + flushes);
        QString why;
        QCOMPARE(nolink::flushBehind(&why), !fails);
        if (fails) QVERIFY2(why.contains(QDir::toNativeSeparators(note)), qPrintable(why));
        QVERIFY(nolink::flushBehind());
        QVERIFY(qrtest::tearNewerSlot(note));
        QCOMPARE(nolink::readSlots(note).data, QByteArray("second"));
    }

    // Writes left behind go in the order given, the caller waiting for none of them: a flushed
    // note held on its way, then an unflushed one. Whatever reads the note next finds the last one,
    // and the flushed one standing under it. An unflushed one that is refused says so among the
    // warnings; flushBehind() answers for the flushed note alone.
    void writesBehindKeepTheirOrder_data()
    {
        QTest::addColumn<bool>("planted");   // a link at the name before the unflushed one
        QTest::newRow("both written") << false;
        QTest::newRow("the unflushed one refused") << true;
    }
    void writesBehindKeepTheirOrder()
    {
        QFETCH(bool, planted);
        const QString note = at("note.ini");
        QVERIFY(nolink::writeSlot(note, "first"));
        std::atomic<bool> letGo{false};
        nolink::fault::aroundNextFlush({}, [&] {
            QThread::msleep(200);
            if (planted) {
                QFile::rename(note, at("moved.ini"));
                QFile::link(at("moved.ini"), note);
            }
            letGo = true;
            return true;
        });
        logged().clear();
        const QtMessageHandler before = qInstallMessageHandler(keepWarnings);
        QVERIFY(nolink::writeSlotBehind(note, "second"));
        QVERIFY(nolink::writeSlotBehind(note, "third", 0600, false));
        QVERIFY(!letGo);
        QVERIFY(nolink::flushBehind());
        qInstallMessageHandler(before);
        QVERIFY(letGo);
        if (planted) {
            QVERIFY2(logged().join('\n').contains(QStringLiteral("符号链接")), qPrintable(logged().join('\n')));
            QCOMPARE(nolink::readSlots(at("moved.ini")).data, QByteArray("second"));
            return;
        }
        QVERIFY(logged().isEmpty());
        QCOMPARE(nolink::readSlots(note).data, QByteArray("third"));
        QVERIFY(qrtest::tearNewerSlot(note));
        QCOMPARE(nolink::readSlots(note).data, QByteArray("second"));
    }

    // A note larger than its slot makes the file anew, whole; the next one goes in place.
    void twoSlotNoteGrows()
    {
        const QString note = at("note.ini");
        QVERIFY(nolink::writeSlot(note, "small"));
        const QByteArray large(20000, 'x');
        QVERIFY(nolink::writeSlot(note, large));
        QCOMPARE(nolink::readSlots(note).data, large);
        const qint64 size = QFileInfo(note).size();
        QVERIFY(size >= 2 * large.size());
        QVERIFY(nolink::writeSlot(note, "small again"));
        QCOMPARE(nolink::readSlots(note).data, QByteArray("small again"));
        QCOMPARE(QFileInfo(note).size(), size);
        QCOMPARE(modeOf(note), 0600);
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

    // The clerk is told why an export was refused, with the file; nothing is opened.
    void exportMessageSaysTheLink()
    {
        GridSnapshot grid;
        grid.columns = {GridColumnInfo{.field = "name", .title = QStringLiteral("名称")}};
        grid.rows = {{QStringLiteral("可乐")}};
        QVERIFY(QFile::link(at("target.xlsx"), at("list.xlsx")));
        bool opened = false;
        office::setOpenHook([&](const QString&) { return opened = true; });
        qrtest::ScriptedAnswerer answers;
        DBGridToExcel(grid, "t", 0, at("list.xlsx"));
        office::setOpenHook({});
        QCOMPARE(answers.texts().size(), 1);
        const QString said = answers.texts().constFirst();
        QVERIFY2(said.startsWith(QStringLiteral("导出excel失败")) && said.contains(at("list.xlsx"))
                     && said.contains(QStringLiteral("符号链接")),
                 qPrintable(said));
        QVERIFY(!opened);
        QVERIFY(!QFileInfo::exists(at("target.xlsx")));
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

    // A stored string checks its password and makes no answer to a challenge; strings of the
    // earlier form (the key itself) still check theirs; a string asking a desk for more work
    // than one check may take is refused at once.
    void storedStringsCheckButProveNothing_data()
    {
        QTest::addColumn<QString>("limits");
        QTest::addColumn<bool>("derived");
        QTest::newRow("least") << "m=8,t=1,p=1" << true;
        QTest::newRow("a gigabyte") << "m=1048576,t=1,p=1" << false;
        QTest::newRow("all memory") << "m=4294967295,t=1,p=1" << false;
        QTest::newRow("many passes") << "m=8,t=100000,p=1" << false;
        QTest::newRow("no passes") << "m=8,t=0,p=1" << false;
        QTest::newRow("lanes") << "m=8,t=1,p=4" << false;
    }
    void storedStringsCheckButProveNothing()
    {
        QFETCH(QString, limits);
        QFETCH(bool, derived);
        const QString stored = pwd::hash(QStringLiteral("收银9.99"));
        QVERIFY(pwd::verify(stored, QStringLiteral("收银9.99")));
        QVERIFY(!pwd::verify(stored, QStringLiteral("收银9.98")));
        // what follows the salt is no key: an answer made from it is not the password's
        const QByteArray nonce = QByteArray(32, 'n');
        QByteArray key = pwd::derivedKey(pwd::saltPart(stored), QStringLiteral("收银9.99"));
        const QByteArray tail = QByteArray::fromHex(stored.section('$', -1).toLatin1());
        QCOMPARE(tail.size(), 32);
        QVERIFY(pwd::proof(tail, nonce) != pwd::proof(key, nonce));
        QVERIFY(!stored.contains(QString::fromLatin1(key.toBase64(QByteArray::OmitTrailingEquals))));
        // the earlier form
        const QString earlier = pwd::saltPart(stored) + QString::fromLatin1(key.toBase64(QByteArray::OmitTrailingEquals));
        QVERIFY(pwd::verify(earlier, QStringLiteral("收银9.99")));
        QVERIFY(!pwd::verify(earlier, QStringLiteral("收银9.98")));
        pwd::forget(key);
        QVERIFY(key.isEmpty());

        const QString part = "$argon2id$v=19$" + limits + "$" + pwd::saltPart(stored).section('$', 4, 4) + "$";
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(!pwd::derivedKey(part, "1234").isEmpty(), derived);
        if (!derived) {
            QVERIFY(!pwd::verify(part + QString(64, 'a'), "1234"));
            QVERIFY(clock.elapsed() < 1000);
        }
    }
};

QR_TEST_MAIN(TestOwnFiles)
#include "tst_ownfiles.moc"
