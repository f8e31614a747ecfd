/*
 * Drives the hang tag window and its label template dialog against a real database, with small
 * shell scripts in place of the label program and the print command. Before each test or data row
 * a new database is seeded with three goods and the settings are pointed at the scripts. The tests
 * then type, click or trigger actions and compare what came out: the rows of dp.db, the merge
 * file, the recorded command line, the printed path and the history table. These files lie in the
 * program folder, and the tests rely on them being absent at the start, because a missing file is
 * their proof that a step did not run.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/HangTags.h"
#include "basedata/UFrmDP_BQ.h"
#include "basedata/UfrmPrintTag.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/powerCK.h"
#include "families/frame/FrameRights.h"
#include "core/WindowRegistry.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/office/ExcelExport.h"
#include "platform/devices/LabelProgram.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUuid>
#include <memory>

// Hang tags: the exchange file dp.db, the label program on the command line of the settings,
// the print history, and the label templates.
namespace {

// Text pasted into SQL, a format string or a CSV line without quoting would come out changed. The
// name holds no '|', because fileRows() and historyRows() join their columns with it and
// nameArrivesUnchanged() cuts the name out again by it.
const QString kName = QStringLiteral("男士'T恤\" 100%;--");   // any character reaches the label file

// These paths must stay the ones the window uses. If they drifted apart, the checks that a file
// does not exist would pass without proving anything.
QString dataFile() { return qrtest::programDir() + "/dp.db"; }
QString mergeFile() { return qrtest::programDir() + "/dp.csv"; }
QString argsFile() { return qrtest::programDir() + "/args.txt"; }
QString printedFile() { return qrtest::programDir() + "/printed.txt"; }

// Writes an executable shell script into the program folder and returns its path. A script of the
// same name is overwritten, which is how a test replaces the print command that init() set up.
// QVERIFY cannot be used in a function that returns a value, so a failed open ends the run with
// qFatal.
QString script(const QString& name, const QString& body)
{
    const QString path = qrtest::programDir() + "/" + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
    f.write(("#!/bin/sh\n" + body).toUtf8());
    // The file is closed before anything can start it: the text must be on disk, and Linux refuses
    // to execute a file that is still open for writing.
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// A label program that writes its working folder and arguments, one a line, and a small file
// where --output tells it to. Its path has a blank, as installed programs often do.
QString recorder()
{
    // The arguments go to args.txt.part, which is renamed as the last step. A test that sees
    // args.txt can therefore read it whole, and the output file has been written by then. Without
    // an --output argument, as in design mode, no output file is made. arg() fills each %1 and
    // leaves the %s of printf alone.
    return script("label prog.sh", QStringLiteral("{ pwd; printf '%s\\n' \"$@\"; } > '%1.part'\n"
                                                  "for a in \"$@\"; do case \"$a\" in --output=*) echo labels > \"${a#--output=}\";; esac; done\n"
                                                  "mv '%1.part' '%1'\n")
                                       .arg(argsFile()));
}

// The print command of the settings: records the file it is given, or fails with a reason.
void usePrintCommand(bool works)
{
    // The working script keeps a copy of the file it is given as printed.txt.pdf and writes the
    // path it got to printed.txt. The failing one writes its reason to the error output, ends with
    // 1 and leaves neither file. Both have the same name, so the last call decides what printing
    // does.
    const QString cmd = works ? script("print tags.sh", QStringLiteral("cp \"$1\" '%1.pdf'; echo \"$1\" > '%1'\n").arg(printedFile()))
                              : script("print tags.sh", "echo 'lp: Error - no default destination' >&2; exit 1\n");
    // The print command is stored in an ini file on disk, while the label program is set directly
    // in the session by init().
    ini::PlainIni d(paths::inBin(core::session().UserPath.SysDataIni));
    d.write("INPUTPORT", "DpPrint", cmd);
    d.save();
}

// A missing file gives an empty string, so a comparison with a path fails with both values shown.
// trimmed() takes off the line end that echo adds.
QString firstLine(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readLine()).trimmed() : QString();
}

// What the recorder was started with: its working folder first.
QStringList recorded()
{
    // The text ends with a line break, so split() leaves an empty last piece: "/d\nt.glabels\n"
    // gives three pieces and two are returned. Just that one is dropped, so an empty argument
    // passed by mistake would still show up in the comparison.
    QFile f(argsFile());
    if (!f.open(QIODevice::ReadOnly)) return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The rows of a table of the exchange file, columns joined with "|".
QStringList fileRows(const QString& file, const QString& table = "DP_data")
{
    QStringList out;
    // Each call has a connection name of its own, so it cannot take over another open connection.
    // The inner block ends the query and the database handle before removeDatabase(), which would
    // otherwise warn that the connection is still in use.
    const QString name = "tst_dp_" + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase c = QSqlDatabase::addDatabase("QSQLITE", name);
        c.setDatabaseName(file);
        // Opening a missing SQLite file can create it. A test that wants to know whether dp.db was
        // written must therefore ask QFile::exists() and not call this helper first.
        if (c.open()) {
            QSqlQuery q(c);
            // The order by rowid returns the rows as they were inserted, so the comparisons also
            // check the order of the tags. The loop below reads nine cells and must match this
            // column list.
            q.exec("select matno,matname,gg,Colorid,unit,YY,season,Price,num from " + table + " order by rowid");
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < 9; ++i) cells << q.value(i).toString();
                out << cells.join('|');
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
    return out;
}

// History is sorted by code, unlike the rows of the exchange file. Prices and quantities go
// through Fixed with at most four decimals, so a stored 8.50 compares as "8.5" and 199 as "199",
// whatever type the database returns.
QStringList historyRows()
{
    QStringList out;
    for (const QSqlRecord& r : db::records("select matno,matname,unit,Price,num from DP_data_bak order by matno")) {
        out << db::text(r.value(0)) + "|" + db::text(r.value(1)) + "|" + db::text(r.value(2)) + "|"
                   + Fixed::fromVariant(r.value(3)).format("0.####") + "|" + Fixed::fromVariant(r.value(4)).format("0.####");
    }
    return out;
}

// Holds a tag window made by class name through the window registry, and destroys it at the end of
// the test. Tests that also use a ScriptedAnswerer declare it first, so it is destroyed last and
// still answers while the window goes away.
struct TagWindow {
    std::unique_ptr<TfrmPrintTag> w;
    TagWindow()
    {
        w.reset(qobject_cast<TfrmPrintTag*>(core::createWindow("TfrmPrintTag")));
        w->resize(1000, 560);
        w->show();
    }
    LineGrid* grid() const { return w->AdvstGrid1; }
    void typeCell(int line, const QString& field, const QString& text) const { qrtest::typeCell(grid(), line, field, text); }
    // A code and its quantity, typed.
    void typeLine(int line, const QString& code, const QString& num) const
    {
        if (line >= grid()->lineCount()) grid()->setLineCount(line + 1);
        typeCell(line, "matno", code);
        typeCell(line, "num", num);
    }
    // QAction::trigger() does nothing on a disabled action. A test of missing rights must
    // therefore call the window's methods directly, or it would only prove that the action is off.
    void trigger(const char* action) const { w->findChild<QAction*>(action)->trigger(); }
    // Fills the two fields without opening the template dialog. An empty file name stands for no
    // template chosen, even though the label name is still filled in.
    void useTemplate(const QString& file) const
    {
        w->Edt_qdname->setText("吊牌");
        w->Edt_wjmc->setText(file);
    }
};

// A001 and A002 are in category 01 and B001 is in 02, so an operator limited to one category sees
// some of the goods and not the others. The name with special characters is bound as :n, since its
// quote would end an SQL text early.
void seedGoods()
{
    db::execute("insert into baseMats_lb(CodeNo,CodeName,ParentID) values('01','服装',''),('02','鞋','')");
    db::execute("insert into BaseMats(Matno,Matname,xiaolb,gg,unit,price) values"
                "('A001',:n,'01','XL','件',12.5),('A002','女装','01','M','件',8),('B001','跑鞋','02','42','双',199)",
                {{"n", kName}});
}

}

class TestHangTags : public QObject {
    Q_OBJECT
    QStringList m_opened;   // what the preview showed
private slots:
    // The database comes first because the goods are inserted into it. Tests that need another
    // label program or a failing print command overwrite these settings afterwards.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seedGoods();
        core::session().SysSet.DpPath = recorder();
        usePrintCommand(true);
        m_opened.clear();
        // Keeps a real viewer from opening and records the path instead. Returning true reports
        // that the file could be shown; failedJobWritesNoHistory() puts in a hook that returns
        // false.
        office::setOpenHook([this](const QString& path) {
            m_opened << path;
            return true;
        });
    }
    // The hook from init() captures this test object, so it is taken out after each test. The same
    // call removes the hook a test may have set in its place.
    void cleanup() { office::setOpenHook({}); }

    // What is started for each mode: the words of the setting, then the data and the template.
    void labelLaunch_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        // The blank at the end of the setting must not turn into an empty argument.
        QTest::newRow("default print") << "glabels-3-batch " << int(devices::LabelMode::Print) << "glabels-3-batch"
                                       << QStringList{"--input=/p/dp.csv", "--output=/p/out.pdf", "t.glabels"};
        // Switches from the setting come before the generated ones, and the template stays last.
        QTest::newRow("own switches, preview")
            << "glabels-3-batch --copies=2" << int(devices::LabelMode::Preview) << "glabels-3-batch"
            << QStringList{"--copies=2", "--input=/p/dp.csv", "--output=/p/out.pdf", "t.glabels"};
        // Design drops the "-batch" ending of the program name and also the switches of the
        // setting: "glabels-3-batch --copies=2" starts glabels-3 with the template as its one
        // argument.
        QTest::newRow("design: the batch program's designer")
            << "glabels-3-batch --copies=2" << int(devices::LabelMode::Design) << "glabels-3" << QStringList{"t.glabels"};
        QTest::newRow("design: a path") << "/usr/bin/glabels-3-batch" << int(devices::LabelMode::Design)
                                        << "/usr/bin/glabels-3" << QStringList{"t.glabels"};
        // The quotes keep a path with a blank together as the program. Its name does not end in
        // "-batch", so design starts the program itself, without -x.
        QTest::newRow("quoted program, design") << "\"/opt/my labels/run\" -x" << int(devices::LabelMode::Design)
                                                << "/opt/my labels/run" << QStringList{"t.glabels"};
        // A setting of blanks counts as empty: no program and no arguments.
        QTest::newRow("nothing configured") << "  " << int(devices::LabelMode::Print) << "" << QStringList();
    }
    void labelLaunch()
    {
        QFETCH(QString, command);
        QFETCH(int, mode);
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        // The mode travels through the data table as an int, which QTest can hold without
        // registering the enum, and is cast back here.
        const devices::LabelLaunch l = devices::labelLaunch({.commandLine = command,
                                                             .mode = devices::LabelMode(mode),
                                                             .templateFile = "t.glabels",
                                                             .dataFile = "/p/dp.csv",
                                                             .outputFile = "/p/out.pdf"});
        QCOMPARE(l.program, program);
        QCOMPARE(l.arguments, arguments);
        // The program is started in the folder of the data file: "/p/dp.csv" gives "/p". That is
        // what lets a template be named without its folder.
        if (!program.isEmpty()) QCOMPARE(l.workingDirectory, QString("/p"));
        QString why;
        // Starting is tried only on the row without a program, so this test launches nothing. The
        // call must return false and fill in a reason.
        if (program.isEmpty()) QVERIFY(!devices::startLabelProgram({.commandLine = command}, &why) && !why.isEmpty());
    }

    // An installed program whose path has blanks is named by the setting as it stands.
    void settingNamesAProgramWithBlanks()
    {
        // The path "label prog.sh" stands here without quotes and must not be cut at its blank.
        // The mode is left at its default, which gives the arguments with --input and --output.
        const QString script = core::session().SysSet.DpPath;
        QVERIFY(script.contains(' '));
        const devices::LabelLaunch l = devices::labelLaunch(
            {.commandLine = script, .templateFile = "t", .dataFile = "/p/dp.csv", .outputFile = "/p/o.pdf"});
        QCOMPARE(l.program, script);
        QCOMPARE(l.arguments, (QStringList{"--input=/p/dp.csv", "--output=/p/o.pdf", "t"}));
    }

    // Every write replaces the rows as a whole; values are bound, so they arrive as given; a
    // refused write keeps the rows before it.
    void labelDataReplacesTheRows()
    {
        const QString file = qrtest::programDir() + "/x.db";
        // A row must have as many cells as there are columns, nine here. The names are those that
        // fileRows() selects.
        devices::LabelData d{.table = "DP_data", .columns = {"matno", "matname", "gg", "Colorid", "unit", "YY", "season", "Price", "num"}};
        d.rows << QStringList{"A", kName, "", "", "", "", "", "1", "2"} << QStringList{"B", "b", "", "", "", "", "", "1", "1"};
        devices::writeLabelData(file, d);
        QCOMPARE(fileRows(file).size(), 2);
        // The second write brings a single row with a line break and quotes. Rows A and B must be
        // gone, and the cells must read back unchanged.
        d.rows = {QStringList{"C", "c\n'x'", "", "", "", "", "", "3", "4"}};
        devices::writeLabelData(file, d);
        QCOMPARE(fileRows(file), QStringList{"C|c\n'x'||||||3|4"});
        // This row has two cells for nine columns. It is refused as a whole together with the
        // valid row beside it, and the row from the write before is still in the file.
        d.rows << QStringList{"too", "short"};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, devices::writeLabelData(file, d));
        QCOMPARE(fileRows(file).size(), 1);
        // The short row is removed first, so the next failure can only come from the folder that
        // does not exist. That one is a DeviceError and not an invalid_argument.
        d.rows.removeLast();
        QVERIFY_THROWS_EXCEPTION(devices::DeviceError, devices::writeLabelData(qrtest::programDir() + "/no/such/dir/x.db", d));
    }

    // Print and preview write the same rows and history; only the output differs: print sends
    // the label program's PDF to the print command, preview shows it. Typed codes are looked up;
    // picked goods come with the chooser's values; lines without a quantity or without a code
    // stay out. The merge source has a row per tag.
    void printWritesTheFileAndRunsTheCommand_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("output");
        QTest::newRow("print") << "N_Print" << "dp_print.pdf";
        QTest::newRow("preview") << "N_Preview" << "dp_preview.pdf";
    }
    void printWritesTheFileAndRunsTheCommand()
    {
        QFETCH(QString, action);
        QFETCH(QString, output);
        db::execute("insert into DP_Bq(Bq_name,Bq_wjmc) values('小吊牌','small.glabels'),('大吊牌','big.glabels')");
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        QCOMPARE(win.w->windowTitle(), QString("吊牌打印"));
        // Acts in place of the operator when the template dialog opens. The double click on the
        // second row chooses 大吊牌 and closes the dialog, and its result is passed back to the
        // window that asked.
        a.dialogs << [](QDialog* d) {
            auto* dlg = qobject_cast<TFrmDP_BQ*>(d);
            d->show();
            qrtest::doubleClick(dlg->strgrid2, dlg->strgrid2->model()->index(1, 1));
            return d->result();
        };
        QTest::mouseClick(win.w->Tbtn_bq, Qt::LeftButton);
        QCOMPARE(a.dialogTitles, QStringList{"吊牌标签维护"});
        QCOMPARE(win.w->Edt_qdname->text(), QString("大吊牌"));
        QCOMPARE(win.w->Edt_wjmc->text(), QString("big.glabels"));

        // The code is typed in small letters and still finds A001 with its name and price.
        win.typeLine(0, "a001", "3");
        QCOMPARE(win.grid()->text(0, "matname"), kName);
        QCOMPARE(win.grid()->text(0, "price"), QString("12.5"));
        win.grid()->setLineCount(2);
        win.grid()->setCurrent(1, "matno");
        // Name and price of A002 differ from the goods table, which has 女装 and 8. If the window
        // looked the picks up again, the rows compared below would show the table's values.
        win.w->addPickedGoods({{.matno = "A002", .matname = "女装(选)", .gg = "M", .unit = "件", .price = Fixed::fromString("8.50")},
                               {.matno = "B001", .matname = "跑鞋", .gg = "42", .unit = "双", .price = Fixed(199)}});
        QCOMPARE(win.grid()->currentLine(), 1);
        QCOMPARE(win.grid()->currentField(), QString("num"));
        QCOMPARE(win.grid()->lineCount(), 3);
        // A minus is refused aloud, the line as it was; never taken as 2.
        win.typeCell(1, "num", "-2");
        QCOMPARE(a.texts(), QStringList{"不能输入负数！"});
        QCOMPARE(win.grid()->footerText("num"), QString("3"));
        a.clear();
        win.typeCell(1, "num", "2");
        // This quantity counts in the footer, 3 + 2 + 5 = 10, although its line has no code and
        // will not be printed. B001 stays without a quantity and is left out as well.
        win.typeLine(3, "", "5");           // a quantity without a code
        QCOMPARE(win.grid()->footerText("num"), QString("10"));

        win.trigger(qPrintable(action));
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        const QString pdf = qrtest::programDir() + "/" + output;
        // The output is a full path while the template is passed as it stands in the field, to be
        // found in the working folder.
        QCOMPARE(recorded(), (QStringList{qrtest::programDir(), "--input=" + mergeFile(), "--output=" + pdf, "big.glabels"}));
        // The empty cells are Colorid, YY and season. The price 8.50 is written as 8.5.
        QCOMPARE(fileRows(dataFile()), (QStringList{"A001|" + kName + "|XL||件|||12.5|3", "A002|女装(选)|M||件|||8.5|2"}));
        QFile csv(mergeFile());
        QVERIFY(csv.open(QIODevice::ReadOnly));
        const QStringList csvLines = QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts);
        // One line of column names, three tags for A001 and two for A002 make six lines. dp.db has
        // one row per goods with the quantity in it, while here the quantity is turned into
        // repeated lines.
        QCOMPARE(csvLines.size(), 1 + 3 + 2);
        QCOMPARE(csvLines.mid(1, 3), QStringList(3, csvLines[1]));
        QVERIFY(csvLines[4].startsWith("\"A002\",\"女装(选)\""));
        // The two actions part here: print hands the PDF to the print command and opens no viewer,
        // preview opens the PDF and leaves the print command alone.
        if (output == "dp_print.pdf") {
            QCOMPARE(firstLine(printedFile()), pdf);
            QCOMPARE(m_opened, QStringList());
        } else {
            QVERIFY(!QFile::exists(printedFile()));
            QCOMPARE(m_opened, QStringList{pdf});
        }
        QCOMPARE(historyRows(), (QStringList{"A001|" + kName + "|件|12.5|3", "A002|女装(选)|件|8.5|2"}));
    }

    // A label program that cannot make the labels, a printer that refuses them and a preview
    // without a viewer: the operator is told why, dp.db holds the job, nothing reaches the
    // printer after a failed step, and no history is written.
    void failedJobWritesNoHistory_data()
    {
        QTest::addColumn<QString>("program");     // "missing", "not executable" or a script body
        QTest::addColumn<bool>("printWorks");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<QString>("message");
        // The text ends with the opening bracket of the reason. Rows that use it alone leave the
        // reason itself unchecked, because the comparison below only looks at the start of the
        // message.
        const QString noLabels = "标签打印程序无法生成吊牌,请检查系统设置中的标签程序和标签模板!(";
        QTest::newRow("missing") << "missing" << true << false << noLabels;
        QTest::newRow("not executable") << "not executable" << true << false << noLabels;
        QTest::newRow("ends with an error")
            << "echo 'cannot open template' >&2; exit 3\n" << true << false << noLabels + "%1 出错退出(3): cannot open template)";
        // An exit code of 0 is not enough: a program that ends well but leaves no output file is
        // treated as failed.
        QTest::newRow("writes nothing") << "exit 0\n" << true << false << noLabels;
        // An empty program keeps the working recorder from init(), so the job gets past the labels
        // and fails at the printer.
        QTest::newRow("printer refuses") << "" << false << false
                                         << "吊牌打印失败,请检查打印机和系统设置中的打印命令 DpPrint!(%2 出错退出(1): lp: Error - no default destination)";
        QTest::newRow("no viewer") << "" << true << true << "吊牌已生成在 %3,但没有可以显示它的程序!";
    }
    void failedJobWritesNoHistory()
    {
        QFETCH(QString, program);
        QFETCH(bool, printWorks);
        QFETCH(bool, preview);
        QFETCH(QString, message);
        // For the "missing" row nothing is created at this path, not even its folder. The "not
        // executable" row puts a valid script there but without the right to execute it.
        QString path = qrtest::programDir() + "/labels/print tags";
        if (program == "not executable") {
            QDir().mkpath(qrtest::programDir() + "/labels");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\nexit 0\n");
            f.close();
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else if (program.isEmpty()) {
            path = core::session().SysSet.DpPath;
        } else if (program != "missing") {
            path = script("failing labels.sh", program);
        }
        core::session().SysSet.DpPath = path;
        usePrintCommand(printWorks);
        // Replaces the hook from init(): false tells the window that no program could show the
        // file.
        if (preview) office::setOpenHook([](const QString&) { return false; });
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        win.typeLine(0, "A002", "4");
        if (preview) win.trigger("N_Preview");
        else QTest::mouseClick(win.w->SpeedButtonprint, Qt::LeftButton);
        QCOMPARE(a.shown.size(), 1);
        // replace() is used because each message holds only some of the markers. arg() fills the
        // lowest number it finds, so in the printer message, which has only %2, it would put the
        // label program's path where the print command belongs.
        const QString expected = QString(message)
                                     .replace("%1", path)
                                     .replace("%2", qrtest::programDir() + "/print tags.sh")
                                     .replace("%3", qrtest::programDir() + "/dp_preview.pdf");
        QVERIFY2(a.lastText().startsWith(expected), qPrintable(a.lastText()));
        QCOMPARE(a.shown.last().caption, QString("提示框"));
        // The rows are written before the label program is started, so they are in dp.db whichever
        // later step failed.
        QCOMPARE(fileRows(dataFile()), QStringList{"A002|女装|M||件|||8|4"});
        QVERIFY(!QFile::exists(printedFile()));
        QCOMPARE(historyRows(), QStringList());
    }

    // A quote, a double quote, a percent sign or a comment in a goods name reach the label file
    // and the history as they are.
    void nameArrivesUnchanged()
    {
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        win.typeLine(0, "A001", "1");
        win.trigger("N_Print");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        // The file appears through the rename at the end of the recorder script, so from then on
        // the job's output is complete.
        QTRY_VERIFY(QFile::exists(argsFile()));
        // Cuts out the second column, the name. value(0) gives an empty text if there is no row,
        // so the comparison fails instead of reading past the list.
        QCOMPARE(fileRows(dataFile()).value(0).section('|', 1, 1), kName);
        QCOMPARE(db::text(db::scalar("select matname from DP_data_bak where matno='A001'")), kName);
    }

    // The checks stop the job before anything is written or started.
    void checksStopTheJob_data()
    {
        QTest::addColumn<QString>("templateFile");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        // The code is a valid one here, so the missing template is the only thing that can stop
        // the job.
        QTest::newRow("no template") << "" << "A001" << "请先选择吊牌标签！" << "提示";
        QTest::newRow("unknown code") << "t.glabels" << "Z999" << "该编码不存在,请重新输入" << "提示框";
    }
    void checksStopTheJob()
    {
        QFETCH(QString, templateFile);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate(templateFile);
        win.typeLine(0, "A002", "1");
        win.typeLine(1, code, "2");
        // An unknown code leaves the price at 0, and typing it raises no message yet. The
        // complaint comes when printing is asked for.
        QCOMPARE(win.grid()->text(1, "price"), code == "Z999" ? QString("0") : QString("12.5"));
        win.grid()->setCurrent(0, "num");
        QTest::mouseClick(win.w->SpeedButtonprint, Qt::LeftButton);
        QCOMPARE(a.texts(), QStringList{message});
        QCOMPARE(a.shown.last().caption, caption);
        if (code == "Z999") QCOMPARE(win.grid()->currentLine(), 1);
        QVERIFY(!QFile::exists(dataFile()));
        QCOMPARE(historyRows(), QStringList());
        // A program started in the background would write its file a little later, so the test
        // waits before it looks. QTRY_VERIFY would not do, as it passes at the first look, when
        // the file is not there yet.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(argsFile()));
    }

    // A job without a line to print empties the file and starts nothing.
    void nothingToPrintEmptiesTheFile()
    {
        // Leaves a row from an earlier job in the file. If the empty job did not clear it, the old
        // goods would still be there for the next program that reads dp.db.
        devices::writeLabelData(dataFile(), {.table = "DP_data",
                                             .columns = {"matno", "matname", "gg", "Colorid", "unit", "YY", "season", "Price", "num"},
                                             .rows = {{"OLD", "旧", "", "", "", "", "", "1", "1"}}});
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        // A quantity of 0 counts as nothing to print, and the operator gets no message about it.
        win.typeLine(0, "A001", "0");
        win.trigger("N_Print");
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(fileRows(dataFile()), QStringList());
        QCOMPARE(historyRows(), QStringList());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(argsFile()));
    }

    // Printing the same goods again keeps one history row, with the second job's quantity.
    void historyKeepsTheLastTag()
    {
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        win.typeLine(0, "A002", "3");
        win.trigger("N_Print");
        QTRY_VERIFY(QFile::exists(argsFile()));
        // Removes the first job's record. Otherwise the wait after the preview would be satisfied
        // at once by the old file.
        QFile::remove(argsFile());
        win.typeCell(0, "num", "5");
        win.trigger("N_Preview");
        QTRY_VERIFY(QFile::exists(argsFile()));
        // The quantity is the 5 of the second job and not the sum of 8, and a preview updates the
        // history just as printing does.
        QCOMPARE(historyRows(), QStringList{"A002|女装|件|8|5"});
        QVERIFY(a.shown.isEmpty());
    }

    // A goods code stands on one line only, typed or picked.
    void codeOnAnotherLineIsRefused()
    {
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.typeLine(0, "A001", "1");
        win.typeLine(1, "A002", "1");
        win.typeCell(1, "matno", "a001");
        QCOMPARE(a.texts(), QStringList{"该 商品编号 已存在,请输入下一条数据"});
        QCOMPARE(win.grid()->text(1, "matno"), QString());
        QCOMPARE(win.grid()->text(1, "matname"), QString());
        QCOMPARE(win.grid()->currentLine(), 0);

        a.clear();
        win.grid()->setCurrent(1, "matno");
        win.w->addPickedGoods({{.matno = "B001", .matname = "跑鞋"}, {.matno = "A001", .matname = "x"},
                               {.matno = "A002", .matname = "女装"}});
        QCOMPARE(a.texts(), QStringList{"\"商品编码\"A001与第1行重复"});
        QCOMPARE(win.grid()->currentLine(), 0);
        QCOMPARE(win.grid()->text(1, "matno"), QString("B001"));
        QCOMPARE(win.grid()->lineCount(), 2);
    }

    // A typed code finds only goods of the operator's categories.
    void typedCodeKeepsToTheOperatorsCategories()
    {
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,RoleCode,Dept_No,static,counterno) "
                    "values('U1','店员','','','','0','')");
        // U1 may use category 01 only. B001 is in 02, so its code behaves like an unknown one: no
        // name and a price of 0. Typing A002 over it on the same line finds the goods again.
        db::execute("insert into Oper_matlb(syscode,Emp_Code,LbNO) values('1','U1','01')");
        qrtest::loginAs("U1");
        TagWindow win;
        win.typeLine(0, "B001", "1");
        QCOMPARE(win.grid()->text(0, "matname"), QString());
        QCOMPARE(win.grid()->text(0, "price"), QString("0"));
        win.typeLine(0, "A002", "1");
        QCOMPARE(win.grid()->text(0, "matname"), QString("女装"));
    }

    // 格式设计 starts the program on the template alone, and only when one is chosen.
    void designStartsTheTemplateAlone()
    {
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        // Without a template the action does nothing and says nothing; the check for messages at
        // the end covers this call too.
        win.trigger("N_Design");
        QTest::qWait(100);
        QVERIFY(!QFile::exists(argsFile()));
        win.useTemplate("big.glabels");
        win.trigger("N_Design");
        QTRY_VERIFY(QFile::exists(argsFile()));
        // Neither the data file nor an output file is passed, and designing writes no history.
        QCOMPARE(recorded(), (QStringList{qrtest::programDir(), "big.glabels"}));
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(historyRows(), QStringList());
    }

    // The label templates: both fields are needed; a click chooses a label for 修改; Delete
    // asks and removes it.
    void labelDialog()
    {
        qrtest::ScriptedAnswerer a;
        TFrmDP_BQ d;
        d.show();
        // Each press checks the name before the template and stops at the first empty field, so
        // two presses give one message each. The third press has both and saves, which clears the
        // fields for the next label.
        QTest::mouseClick(d.Btn_add, Qt::LeftButton);
        qrtest::retype(d.Edt_qdname, "小牌");
        QTest::mouseClick(d.Btn_add, Qt::LeftButton);
        QCOMPARE(a.texts(), (QStringList{"标签名为空，不能存盘！", "模板名为空，不能存盘！"}));
        qrtest::retype(d.Edt_wjmc, "o'small.glabels");
        QTest::mouseClick(d.Btn_add, Qt::LeftButton);
        QCOMPARE(d.strgrid2->rowCount(), 1);
        QVERIFY(d.Edt_qdname->text().isEmpty());
        // The file name contains a quote. It must be stored as typed, and the query binds it for
        // the same reason.
        QVERIFY(db::exists("select 1 from DP_Bq where Bq_name='小牌' and Bq_wjmc=:f", {{"f", QString("o'small.glabels")}}));

        // Cells of a table take mouse events through its viewport, and visualRect() gives
        // coordinates within that viewport.
        QTest::mouseClick(d.strgrid2->viewport(), Qt::LeftButton, {},
                          d.strgrid2->visualRect(d.strgrid2->model()->index(0, 1)).center());
        QCOMPARE(d.Btn_add->text(), QString("修改"));
        QCOMPARE(d.Edt_wjmc->text(), QString("o'small.glabels"));
        qrtest::retype(d.Edt_qdname, "大牌");
        QTest::mouseClick(d.Btn_add, Qt::LeftButton);
        QCOMPARE(d.Btn_add->text(), QString("增加"));
        // One row with the new name and one row in total show that the label was changed in place
        // and not added a second time.
        QCOMPARE(db::scalar("select count(*) from DP_Bq where Bq_name='大牌'").toInt(), 1);
        QCOMPARE(db::scalar("select count(*) from DP_Bq").toInt(), 1);

        a.clear();
        d.strgrid2->setFocus();
        d.strgrid2->setCurrentRow(0);
        // Only the first Delete has a scripted answer, No, and keeps the row. The second falls
        // back to the answerer's default, which confirms, so the same question is asked twice and
        // the row goes the second time.
        a.answers << ui::Answer::No;
        QTest::keyClick(d.strgrid2, Qt::Key_Delete);
        QCOMPARE(db::scalar("select count(*) from DP_Bq").toInt(), 1);
        QTest::keyClick(d.strgrid2, Qt::Key_Delete);
        QCOMPARE(a.texts(), (QStringList{"是否确认删除？", "是否确认删除？"}));
        QCOMPARE(db::scalar("select count(*) from DP_Bq").toInt(), 0);
        QCOMPARE(d.strgrid2->rowCount(), 0);
        // Adding, changing and deleting labels must not look like a choice to the window that
        // opened the dialog; a single click is no choice either.
        QCOMPARE(d.Picked, quint8(0));
    }

    // The picks of the goods multi-chooser, reached by its request type, fill the lines from the
    // goods items with their exact prices; a count the cell cannot take is refused and the line
    // keeps its count, so only what the lines hold reaches the file.
    void pickedGoodsAndTypedCounts()
    {
        // The registered chooser is shared by the whole program. A failing QCOMPARE returns at
        // once, so the guard puts the real one back on each way out and later tests are not left
        // with this lambda.
        const auto real = core::providedPicker<core::GoodsMultiPick>();
        auto restore = qScopeGuard([real] { core::providePicker<core::GoodsMultiPick>(real); });
        core::GoodsMultiPick asked;
        core::providePicker<core::GoodsMultiPick>([&](const core::GoodsMultiPick& r, QWidget*) {
            asked = r;
            // The chooser returns codes only, one of them in small letters. The window has to find
            // name, unit and price itself and show the code as stored, A002.
            return std::optional<core::Picked>(core::Picked{.code = "a002", .codes = {"a002", "B001"}});
        });
        // 9.99 has no exact binary form, so a price that passed through a double without rounding
        // could show extra digits in the grid or the file.
        db::execute("update BaseMats set price = 9.99 where Matno = 'A002'");
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        win.grid()->setFocus();
        win.grid()->setCurrent(0, "matno");
        // Return on the code cell opens the chooser; the request it gets is kept in asked.
        QTest::keyClick(win.grid(), Qt::Key_Return);
        QCOMPARE(asked.mode, QString("matlb"));
        QCOMPARE(win.grid()->text(0, "matno"), QString("A002"));
        QCOMPARE(win.grid()->text(0, "price"), QString("9.99"));
        QCOMPARE(win.grid()->text(1, "matname"), QString("跑鞋"));
        QCOMPARE(win.grid()->currentField(), QString("num"));
        win.typeCell(0, "num", "2");
        win.typeCell(1, "num", "3");
        win.typeCell(1, "num", "123456789012345");
        QCOMPARE(a.texts(), QStringList{"\"123456789012345\" 数值超出范围,请重新输入！"});
        QCOMPARE(win.grid()->footerText("num"), QString("5"));
        a.clear();
        win.trigger("N_Print");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(fileRows(dataFile()), (QStringList{"A002|女装|M||件|||9.99|2", "B001|跑鞋|42||双|||199|3"}));
        QCOMPARE(historyRows(), (QStringList{"A002|女装|件|9.99|2", "B001|跑鞋|双|199|3"}));
    }

    // The goods multi-chooser is asked for the operator's categories, starting from the cell's text.
    void goodsChooserIsOpenedOnTheCell()
    {
        // A build without this chooser skips the test, as there is then no dialog to open.
        if (!core::providedPicker<core::GoodsMultiPick>()) QSKIP("the goods multi-chooser is not built");
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        QString mode, preset;
        a.dialogs << [&](QDialog* d) {
            // The values are copied out while the dialog exists and compared after it has closed.
            // Rejecting it must leave the cell's text as typed.
            mode = d->property("ChooseMode").toString();
            preset = d->findChild<QLineEdit*>("Edt_Matno")->text();
            return int(QDialog::Rejected);
        };
        win.typeCell(0, "matno", "A0");
        win.grid()->setCurrent(0, "matno");
        QTest::keyClick(win.grid(), Qt::Key_Return);
        QCOMPARE(a.dialogTitles.size(), 1);
        QCOMPARE(mode, QString("matlb"));
        QCOMPARE(preset, QString("A0"));
        QCOMPARE(win.grid()->text(0, "matno"), QString("A0"));
    }

    // The merge source as glabels reads it: keys first, every value quoted, a quote doubled, a
    // backslash and a line break escaped; a row that does not match the columns is refused.
    void mergeTextQuotesEveryValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("written");
        QTest::newRow("plain") << "A001" << "\"A001\"";
        QTest::newRow("comma and quotes") << "a,\"b\"" << "\"a,\"\"b\"\"\"";
        QTest::newRow("backslash") << "a\\b" << "\"a\\\\b\"";
        // A backslash followed by n is ordinary text and gets its backslash doubled, while the
        // real line break of the next row becomes a single backslash and n. Without the doubling
        // the two could not be told apart when read back.
        QTest::newRow("backslash n as text") << "a\\nb" << "\"a\\\\nb\"";
        QTest::newRow("line break") << "a\nb" << "\"a\\nb\"";
        // The pair becomes one escape, so a Windows line end does not give two breaks or a stray
        // CR on the tag.
        QTest::newRow("CR LF") << "a\r\nb" << "\"a\\nb\"";
        QTest::newRow("empty") << "" << "\"\"";
        // A value that looks like a template field is passed on as plain text and is not replaced
        // by the code.
        QTest::newRow("field key") << "${matno}" << "\"${matno}\"";
    }
    void mergeTextQuotesEveryValue()
    {
        QFETCH(QString, value);
        QFETCH(QString, written);
        devices::LabelData d{.table = "DP_data", .columns = {"matno", "matname"}, .rows = {{"X", value}}};
        // The column names are written without quotes and each line ends with a line break. There
        // is no num column here, and the row is written once.
        QCOMPARE(QString::fromUtf8(devices::mergeText(d)), "matno,matname\n\"X\"," + written + "\n");
        d.rows << QStringList{"short"};
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, devices::mergeText(d));
    }

    // The label program of the default setting, for real: the shipped template, one tag per
    // unit of quantity, each name on its tag as it stands, the PDF handed to the print command,
    // and the history written after that.
    void glabelsPrintsTheTags()
    {
        // A missing tool fails the test and does not skip it, so a machine without the label
        // program cannot report success.
        QVERIFY2(!QStandardPaths::findExecutable("glabels-3-batch").isEmpty(),
                 "glabels-3-batch is missing: scripts/setup installs it");
        QVERIFY2(!QStandardPaths::findExecutable("pdftotext").isEmpty(), "pdftotext is missing: scripts/setup installs it");
        // The template goes into the program folder, which is the working folder of the label
        // program, so its bare file name is enough.
        QVERIFY(QFile::copy(QR_TEMPLATE_DIR "/hangtag.glabels", qrtest::programDir() + "/hangtag.glabels"));
        // A newly made TSysSet supplies the default command and replaces the recorder from init().
        core::session().SysSet.DpPath = TSysSet().DpPath;
        // Puts the cases of mergeTextQuotesEveryValue() into one name: a backslash, a comma,
        // quotes, a line break and a field marker. The PDF then shows whether glabels reads the
        // escapes the way they were written.
        const QString odd = QStringLiteral("女装\\ 春,\"夏\"\n秋 ${matno}");
        db::execute("update BaseMats set Matname=:n where Matno='A002'", {{"n", odd}});
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("hangtag.glabels");
        win.typeLine(0, "A001", "2");
        win.typeLine(1, "A002", "3");
        win.typeLine(2, "B001", "1");
        win.trigger("N_Print");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(firstLine(printedFile()), qrtest::programDir() + "/dp_print.pdf");

        // Returns an empty text if the program cannot be started or takes longer than 30 seconds,
        // which makes the comparisons below fail.
        auto tool = [](const QString& program, const QStringList& args) {
            QProcess p;
            p.start(program, args);
            return p.waitForFinished(30000) ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
        };
        // Reads the copy made by the print script, which is the file as it was when the print
        // command received it.
        const QString pdf = printedFile() + ".pdf";
        // Quantities of 2, 3 and 1 make six tags, and each tag has a page of its own.
        QVERIFY(tool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+6\\n")));
        const QString text = tool("pdftotext", {"-raw", pdf, "-"});   // -raw: no words joined at a "-"
        QCOMPARE(text.count("编码: A001"), 2);
        QCOMPARE(text.count("编码: A002"), 3);
        QCOMPARE(text.count("编码: B001"), 1);
        QCOMPARE(text.count(kName), 2);
        QCOMPARE(text.count("女装\\ 春,\"夏\"\n秋 ${matno}"), 3);
        QCOMPARE(text.count("¥12.5"), 2);
        QCOMPARE(text.count("¥199"), 1);
        QCOMPARE(historyRows(), (QStringList{"A001|" + kName + "|件|12.5|2", "A002|" + odd + "|件|8|3", "B001|跑鞋|双|199|1"}));
    }

    // Without the print right nothing prints: the print button, its menu entries and the design
    // stay off, and the job is not run when asked for all the same.
    void printNeedsThePrintRight()
    {
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,RoleCode,Dept_No,static,counterno) "
                    "values('U1','店员','','','','0','')");
        qrtest::loginAs("U1");
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        win.useTemplate("t.glabels");
        win.typeLine(0, "A002", "1");
        QVERIFY(!win.w->SpeedButtonprint->isEnabled());
        for (const char* name : {"N_Print", "N_Preview", "N_Design"}) QVERIFY2(!win.w->findChild<QAction*>(name)->isEnabled(), name);
        // Choosing a label stays possible without the print right; only printing, previewing and
        // designing are off.
        QVERIFY(win.w->Tbtn_bq->isEnabled());
        // These calls go past the disabled button and actions, so the methods themselves have to
        // refuse. They do it without a message, as the empty list of texts at the end shows.
        win.w->PrintTags(devices::LabelMode::Print);
        win.w->PrintTags(devices::LabelMode::Preview);
        win.w->DesignTemplate();
        QTest::qWait(100);
        QVERIFY(!QFile::exists(argsFile()));
        QVERIFY(!QFile::exists(dataFile()));
        QCOMPARE(a.texts(), QStringList());
    }

    // The label templates are kept under the rights of the goods window the hang tags came
    // from: 增加, 修改 and the Delete key each need their own; the tag list's lines are edited
    // only with the print right.
    void labelDialogNeedsItsRights_data()
    {
        QTest::addColumn<QString>("rights");
        // Each text has fifteen digits, one per right: the first is adding, the second changing,
        // the third deleting and the sixth printing.
        QTest::newRow("none") << QString(15, '0');
        QTest::newRow("add") << "100000000000000";
        QTest::newRow("edit") << "010000000000000";
        QTest::newRow("delete") << "001000000000000";
        QTest::newRow("print") << "000001000000000";
        QTest::newRow("all") << QString(15, '1');
    }
    void labelDialogNeedsItsRights()
    {
        QFETCH(QString, rights);
        // Positions count from 1: has(6) reads rights[5], which is '1' in "000001000000000".
        const auto has = [&](int position) { return rights[position - 1] == '1'; };
        db::execute("insert into dict_employee(Emp_Code,Emp_Name,Emp_Pwd,RoleCode,Dept_No,static,counterno) "
                    "values('U1','店员','','','','0','')");
        QStringList set;
        // Sets the columns in the order of PowerColumns() from the digits of the text. The text
        // must be at least as long as that list.
        for (int i = 0; i < PowerColumns().size(); ++i) set << PowerColumns()[i] + "='" + rights[i] + "'";
        // U1 first gets a row for each module with a seven-character SN, then the update gives all
        // of these rows the same digits. The rights must be in place before loginAs().
        db::execute("insert into Operator(syscode, Emp_Code, SN) select '1', 'U1', SN from Modules where length(SN) = 7");
        db::execute("update Operator set " + set.join(',') + " where Emp_Code = 'U1'");
        db::execute("insert into DP_Bq(Bq_name, Bq_wjmc) values('小牌', 'small.glabels')");
        qrtest::loginAs("U1");
        qrtest::ScriptedAnswerer a;
        TagWindow win;
        // Hands the window the rights of the goods window, as when it is opened from there. The
        // states checked below depend on this call.
        inheritRights(win.w.get(), WindowRightsId("TfrmBaseMats"));
        for (const char* name : {"N_InsertLine", "N_InsertNext", "N_DeleteLine"})
            QCOMPARE(win.w->findChild<QAction*>(name)->isEnabled(), has(6));
        // The helper fills the line even without the print right, so there is something for the
        // Delete key to remove or leave alone.
        win.typeLine(0, "A002", "1");
        win.grid()->setLineCount(2);
        win.grid()->setFocus();
        win.grid()->setCurrent(0, "matno");
        QTest::keyClick(win.grid(), Qt::Key_Delete);
        QCOMPARE(win.grid()->text(0, "matno"), has(6) ? QString() : QString("A002"));

        QStringList seen;
        a.dialogs << [&](QDialog* d) {
            auto* dlg = qobject_cast<TFrmDP_BQ*>(d);
            // Another kind of dialog is refused here, which leaves the list empty and fails the
            // comparison instead of using a null pointer.
            if (!dlg) return int(QDialog::Rejected);
            d->show();
            seen << QString("增加 %1").arg(dlg->Btn_add->isEnabled());
            // A click on a row turns the button into 修改 and Btn_clear turns it back into 增加. Its
            // state is noted at each step, because one button follows two different rights.
            QTest::mouseClick(dlg->strgrid2->viewport(), Qt::LeftButton, {},
                              dlg->strgrid2->visualRect(dlg->strgrid2->model()->index(0, 1)).center());
            seen << QString("%1 %2").arg(dlg->Btn_add->text()).arg(dlg->Btn_add->isEnabled());
            QTest::mouseClick(dlg->Btn_clear, Qt::LeftButton);
            seen << QString("%1 %2").arg(dlg->Btn_add->text()).arg(dlg->Btn_add->isEnabled());
            dlg->strgrid2->setFocus();
            dlg->strgrid2->setCurrentRow(0);
            QTest::keyClick(dlg->strgrid2, Qt::Key_Delete);
            return int(QDialog::Rejected);
        };
        // Queued before the click because the dialog runs inside it. The answer No keeps the label
        // even where deleting is allowed, so the count is 1 for each data row and the question
        // alone shows whether the right was respected.
        a.answers << ui::Answer::No;
        QTest::mouseClick(win.w->Tbtn_bq, Qt::LeftButton);
        QCOMPARE(seen, (QStringList{QString("增加 %1").arg(has(1)), QString("修改 %1").arg(has(2)),
                                    QString("增加 %1").arg(has(1))}));
        QCOMPARE(a.texts(), has(3) ? QStringList{"是否确认删除？"} : QStringList());
        QCOMPARE(db::scalar("select count(*) from DP_Bq").toInt(), 1);
    }

    void screenshot()
    {
        // Runs only when the variable is set; its value is the folder the pictures are saved to.
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        TagWindow win;
        win.w->Edt_qdname->setText("大吊牌");
        win.w->Edt_wjmc->setText("big.glabels");
        win.typeLine(0, "A001", "3");
        win.typeLine(1, "A002", "2");
        win.typeLine(2, "B001", "10");
        // Lets the event loop run so that the window is laid out and painted before it is grabbed.
        QTest::qWait(50);
        win.w->grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TfrmPrintTag.png");
        TFrmDP_BQ d;
        db::execute("insert into DP_Bq(Bq_name,Bq_wjmc) values('小吊牌','small.glabels'),('大吊牌','big.glabels')");
        d.show();
        QTest::qWait(50);
        d.grab().save(qEnvironmentVariable("QR_SCREENSHOTS") + "/TFrmDP_BQ.png");
    }
};

// The test class is declared in a source file, so the output of moc has to be included after it;
// without that include its Q_OBJECT members would have no definition.
QR_TEST_MAIN(TestHangTags)
#include "tst_hangtags.moc"
