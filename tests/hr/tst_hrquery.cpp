/*
 * Drives the employee query window against a freshly filled database. A test seeds rows with SQL,
 * sets criteria fields on a TfrmBemployeeQ, calls Search, and then checks the grid, the card, or
 * the workbook or SQLite file that a menu action wrote. The expected values depend on the small
 * staff inserted before every test, so changing one employee there affects many tests. Reports are
 * given an output path and read back from disk, while a scripted answerer deals with the dialogs
 * they open.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "hr/EmployeeCard.h"
#include "hr/EmployeeQuery.h"
#include "hr/EmployeeReports.h"
#include "hr/UfrmBemployeeQ.h"
#include "platform/db/Paths.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/LineGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <zip.h>

// The employee query: its criteria over a small staff, the card and history pages, and the
// reports and the export of the pop-up menu.
namespace {

// The roster, certificate and resume tests call this first, because their workbooks start from
// templates looked up in the program directory.
void installTemplates()
{
    for (const char* name : {"员工证件.xlsx", "员工花名册.xlsx", "员工简历.xlsx"}) {
        const QString to = paths::inProgram(QString::fromUtf8(name));
        // QFile::copy refuses to overwrite, so a template left by an earlier test has to go first
        // or the copy would fail.
        QFile::remove(to);
        QVERIFY(QFile::copy(QStringLiteral(QR_TEMPLATE_DIR "/") + QString::fromUtf8(name), to));
    }
}

void exec(const QString& sql, const db::Params& p = {}) { db::execute(sql, p); }

// Five employees: A, B, C in service in two departments, D departed, E in a department that
// does not exist.
void staff()
{
    exec("insert into baseDept(Dept_no,Dept_Name,Parentid) values('D1','前台',''),('D2','仓库','')");
    // flag separates the kinds of code: '6' holds certificates, '1' the code used in zw, '0' the
    // one in zc and '4' the one in zf. 健康证明 contains the whole of 健康证, so a search by substring
    // would wrongly count its holder.
    exec("insert into basecode(code,codename,mark,flag) values('01','上岗资格证','0','6'),('02','健康证','0','6'),"
         "('03','健康证明','0','6'),('W1','收银','0','1'),('P1','组长','0','0'),('F1','L码','0','4')");
    // Only the fields the tests tell apart are parameters; sex, zw, zc and the entry stamp are the
    // same for all five.
    auto emp = [](const char* code, const char* gh, const char* name, const char* dept, const char* stat, const char* rz,
                  const char* zf) {
        exec("insert into BaseEmployee(Emp_code,gh,Emp_name,Dept_no,static,rzDate,sex,zw,zc,zf,man,mandate) "
             "values(:c,:g,:n,:d,:s,:rz,'女','W1','P1',:zf,'Admin','2026-01-10 08:00:00')",
             {{"c", code}, {"g", gh}, {"n", QString::fromUtf8(name)}, {"d", dept}, {"s", stat}, {"rz", rz},
              {"zf", QString::fromLatin1(zf)}});
    };
    // Job numbers and hiring dates run in different orders on purpose of the checks: by date,
    // newest first, the staff in service read C, B, A, but by job number B (002), C (003), A
    // (010).
    emp("A", "010", "王一", "D1", "0", "2025-03-01", "F1");
    emp("B", "002", "王二", "D1", "0", "2025-06-15", "");
    emp("C", "003", "张三", "D2", "0", "2025-09-30", "F1");
    emp("D", "004", "李四", "D1", "1", "2025-01-01", "F1");
    emp("E", "005", "赵五", "XX", "0", "2025-01-01", "F1");
    // A holds 健康证 twice with different expiry dates, B holds it once plus a 上岗资格证 without a date,
    // and C holds only the similarly named 健康证明. The missing, expiring and holding cases all rest
    // on these five rows.
    exec("insert into baseEmployee_zj(code,zj,zjname,Edate) values('A','02','健康证','2026-06-30'),"
         "('A','02','健康证','2027-01-01'),('B','02','健康证','2026-03-01'),('B','01','上岗资格证',NULL),"
         "('C','03','健康证明','2027-01-01')");
}

// Reads the codes in displayed row order, so comparing the list checks the sorting as well as the
// selection.
QStringList codesOf(TfrmBemployeeQ& w) { return qrtest::columnTexts(w.grid(), "Emp_code"); }

QString cell(const office::XlsxSheet& s, const QString& ref)
{
    int r = 0, c = 0;
    office::parseCellRef(ref, r, c);
    return s.text(r, c);
}

// QVERIFY cannot be used here, since it expands to a return without a value. A failed read is
// logged instead, and value() then gives a default sheet, as it does for an index out of range.
office::XlsxSheet sheetOf(const QString& path, int index = 0)
{
    office::XlsxBook book;
    QString why;
    if (!office::readXlsx(path, book, &why)) qWarning("%s", qPrintable(why));
    return book.sheets.value(index);
}

// The scripted answerer closes the previews the reports show.
struct Quiet {
    // Has to be alive while a report runs, so tests declare a local Quiet before the menu call.
    qrtest::ScriptedAnswerer a;
};

}

class TestHrQuery : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before every test function and again before every data row, so no test sees
    // rows left by another. The database must exist before staff() can insert into it.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        staff();
    }

    // A row pairs a function that fills in criteria with the codes expected in grid order. D
    // (departed) and E (unknown department) must appear in none of them.
    void criteria_data()
    {
        QTest::addColumn<std::function<void(TfrmBemployeeQ&)>>("set");
        QTest::addColumn<QStringList>("codes");
        using Set = std::function<void(TfrmBemployeeQ&)>;
        // The lambda is wrapped in Set because QtTest compares the type of a value with the type
        // of its column, and a bare lambda has a type of its own.
        QTest::newRow("none: in service with a department, newest first") << Set([](TfrmBemployeeQ&) {}) << QStringList{"C", "B", "A"};
        QTest::newRow("job number exactly") << Set([](TfrmBemployeeQ& w) { w.Edtgh->setText("010"); }) << QStringList{"A"};
        // 王一 and 王二 both contain the text, so an empty result shows that names are compared whole.
        QTest::newRow("part of a name finds nothing") << Set([](TfrmBemployeeQ& w) { w.Edtname->setText("王"); }) << QStringList{};
        QTest::newRow("department") << Set([](TfrmBemployeeQ& w) { w.EdtDeptno->setText("D1"); }) << QStringList{"B", "A"};
        // D and E have size F1 too, but the conditions on service and department still apply.
        QTest::newRow("uniform size, on the second page") << Set([](TfrmBemployeeQ& w) { w.Edtzf->setText("F1"); })
                                                          << QStringList{"C", "A"};
        QTest::newRow("hired from") << Set([](TfrmBemployeeQ& w) { w.DTPorderdate->setDate(QDate(2025, 6, 15)); })
                                    << QStringList{"C", "B"};
        QTest::newRow("hired until, inclusive") << Set([](TfrmBemployeeQ& w) { w.DTPorderDate2->setDate(QDate(2025, 6, 15)); })
                                                << QStringList{"B", "A"};
        // ckb3 is ticked by default, which turns the certificate name into a search for people
        // lacking it. C qualifies because 健康证明 is a different certificate.
        QTest::newRow("missing 健康证") << Set([](TfrmBemployeeQ& w) { w.Edtzjna->setText("健康证"); }) << QStringList{"C"};
        QTest::newRow("missing 健康证 or expiring by 2026-06-30")
            << Set([](TfrmBemployeeQ& w) {
                   w.Edtzjna->setText("健康证");
                   // The date widens the search: C lacks the certificate and B's ended on
                   // 2026-03-01. A stays out, although one of its two ends on this very day, the
                   // other running to 2027-01-01.
                   w.dtp_zjEdate->setDate(QDate(2026, 6, 30));
               })
            << QStringList{"C", "B"};
        QTest::newRow("holding 健康证 after 2026-12-31")
            << Set([](TfrmBemployeeQ& w) {
                   w.Edtzjna->setText("健康证");
                   // Unticked, the same two fields ask for holders whose certificate lasts beyond
                   // the date. A's second one, 2027-01-01, passes; B's does not.
                   w.ckb3->setChecked(false);
                   w.dtp_zjEdate->setDate(QDate(2026, 12, 31));
               })
            << QStringList{"A"};
        QTest::newRow("a date without a name is ignored")
            << Set([](TfrmBemployeeQ& w) { w.dtp_zjEdate->setDate(QDate(2026, 1, 1)); }) << QStringList{"C", "B", "A"};
    }
    void criteria()
    {
        QFETCH(std::function<void(TfrmBemployeeQ&)>, set);
        QFETCH(QStringList, codes);
        TfrmBemployeeQ w;
        w.show();
        // Showing the window loads nothing; rows appear only after Search.
        QCOMPARE(w.grid()->rowCount(), 0);
        set(w);
        w.Search();
        QCOMPARE(codesOf(w), codes);
    }

    void certificateTitleAndCardFollow()
    {
        TfrmBemployeeQ w;
        w.show();
        w.Edtzjna->setText("健康证");
        w.dtp_zjEdate->setDate(QDate(2026, 3, 1));
        w.Search();
        // Month and day appear in the title without leading zeros, so 2026-03-01 reads 2026-3-1.
        QCOMPARE(w.CertTitle, QString("缺少健康证 或 2026-3-1之前到期"));
        // The card shows the first row of the result, and C, hired last, sorts first.
        QCOMPARE(w.card->code(), QString("C"));
        // A search that finds nothing leaves the card as it was.
        w.Edtgh->setText("999");
        w.Search();
        QCOMPARE(w.grid()->rowCount(), 0);
        QCOMPARE(w.card->code(), QString("C"));
        // The name of a code follows its field; "清空" empties them and ticks 缺证件 again.
        w.Edtzw->setText("W1");
        // The name is looked up as soon as the code is set, without a search.
        QCOMPARE(w.Edtzwna->text(), QString("收银"));
        w.ckb3->setChecked(false);
        w.BtnClearClick();
        QCOMPARE(w.Edtzwna->text(), QString());
        QVERIFY(w.ckb3->isChecked());
    }

    void cardHistoryPages()
    {
        // flag '1' lets a document count and mark splits violations ('0') from rewards ('1'). V1
        // is therefore the only violation to show, R1 the only reward, and V2 is held back by its
        // flag.
        exec("insert into ViolateMt(lsh,flag,mark,tflag,man_na) values('V1','1','0','0','甲'),('V2','0','0','0','甲'),"
             "('R1','1','1','1','乙')");
        exec("insert into Violatedt(lsh,emp_code,orderdate,violation,almoney) values('V1','A','2026-01-05','迟到',9.99),"
             "('V2','A','2026-01-06','未审',5),('R1','A','2026-01-07','表扬',100)");
        exec("insert into baseEmployee_lz(emp_code,rzdate,orderdate,dept_name,yj) values('A','2020-01-01','2021-01-01','旧部',NULL)");
        TfrmBemployeeQ w;
        w.show();
        w.Edtcode->setText("A");
        w.Search();
        QCOMPARE(w.card->field("Edt_deptname"), QString("前台"));
        QCOMPARE(w.card->field("Edt_zwna"), QString("收银"));
        QCOMPARE(w.card->grids.AdvStringGrid2->lineCount(), 2);
        ResultGrid* violations = w.card->loadHistory(hr::query::historyPageOf("违规情况"));
        QCOMPARE(qrtest::columnTexts(violations, "violation"), QStringList{"迟到"});
        // The footer adds up only the lines shown: with V2 included it would be 14.99.
        QCOMPARE(violations->footerValue(violations->columnOf("almoney")).toString(), QString("9.99"));
        ResultGrid* rewards = w.card->loadHistory(hr::query::historyPageOf("奖励情况"));
        QCOMPARE(qrtest::columnTexts(rewards, "violation"), QStringList{"表扬"});
        // The departure recorded and, in service, the present employment with no departure date.
        ResultGrid* left = w.card->loadHistory(hr::query::historyPageOf("离职情况"));
        QCOMPARE(left->rowCount(), 2);
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // macro argument at the comma inside the braces.
        QCOMPARE(qrtest::columnTexts(left, "dept_name"), (QStringList{"旧部", "前台"}));
        QCOMPARE(db::text(left->value(1, "orderdate")), QString());
    }

    void rosterRunsTwice()
    {
        installTemplates();
        TfrmBemployeeQ w;
        w.show();
        w.Search();
        QTemporaryDir dir;
        // The second run repeats the report from the same window with a new file name, so anything
        // the first run left changed in the window would show up in these checks.
        for (int run = 0; run < 2; ++run) {
            Quiet q;
            const QString path = dir.path() + QString("/roster%1.xlsx").arg(run);
            QCOMPARE(w.N3Click(path), path);
            const office::XlsxSheet s = sheetOf(path);
            QCOMPARE(cell(s, "A1"), QString("启睿物料管理系统"));
            // Certificate names head columns from N on, in code order: 01 上岗资格证 in N and 02 健康证 in
            // O.
            QCOMPARE(cell(s, "N3"), QString("上岗资格证"));
            // By job number: B (002), C (003), A (010); C has no uniform size and stays.
            QCOMPARE(cell(s, "B4") + cell(s, "B5") + cell(s, "B6"), QString("002003010"));
            QCOMPARE(cell(s, "L4"), QString());
            QCOMPARE(cell(s, "L6"), QString("L码"));
            // Ticks: B holds 上岗资格证 and 健康证, A 健康证 twice (one tick), C only a near name.
            QCOMPARE(cell(s, "N4") + cell(s, "O4"), QString("√√"));
            QCOMPARE(cell(s, "O6"), QString("√"));
            QCOMPARE(cell(s, "O5"), QString());
            // The total line carries on the numbering: three employees in rows 4 to 6, so row 7 is
            // number 4.
            QCOMPARE(cell(s, "A7"), QString("4"));
            QCOMPARE(cell(s, "B7"), QString("合计:3"));
        }
        // The current employee and the card are where they were.
        QCOMPARE(w.grid()->currentRow(), 0);
    }

    void certificateReport()
    {
        installTemplates();
        TfrmBemployeeQ w;
        w.show();
        w.Edtzjna->setText("健康证");
        // With no date set, unticking ckb3 selects everyone who holds the certificate, expired or
        // not: B and A.
        w.ckb3->setChecked(false);
        w.Search();
        QTemporaryDir dir;
        Quiet q;
        const QString path = dir.path() + "/cert.xlsx";
        QCOMPARE(w.N2Click(path), path);
        const office::XlsxSheet s = sheetOf(path);
        QCOMPARE(cell(s, "A2"), QString("拥有健康证"));
        // B first (newest), then A with the expiry of its first 健康证.
        QCOMPARE(cell(s, "B4") + "|" + cell(s, "G4"), QString("002|2026-03-01"));
        QCOMPARE(cell(s, "B5") + "|" + cell(s, "G5"), QString("010|2026-06-30"));
        // Two employees fill rows 4 and 5, and the closing line takes the next number, 3.
        QCOMPARE(cell(s, "A6"), QString("3"));
        // A search without a certificate: no expiry dates.
        w.Edtzjna->clear();
        w.Search();
        QCOMPARE(w.N2Click(path), path);
        QCOMPARE(cell(sheetOf(path), "G4"), QString());
    }

    void resumeWithSevenSalaryAdjustments()
    {
        installTemplates();
        exec("insert into AdjustWageMt(lsh,flag) values('W1','1')");
        // Gives seven adjustments dated 2026-01-01 to 2026-01-07 with amounts 1001 to 1007; the
        // number is padded to two digits so that the dates sort correctly as text.
        for (int i = 1; i <= 7; ++i)
            exec("insert into AdjustWagedt(lsh,emp_code,orderdate,zwna,adj_basewage,almoney) values('W1','A',:d,'组长',:b,:b)",
                 {{"d", QString("2026-01-%1").arg(i, 2, 10, QChar('0'))}, {"b", 1000 + i}});
        exec("insert into ViolateMt(lsh,flag,mark,tflag) values('R1','1','1','1')");
        exec("insert into Violatedt(lsh,emp_code,orderdate,violation,almoney) values('R1','A','2026-02-01','表扬',50)");
        exec("insert into RemoveMt(lsh,flag,orderdate) values('M1','1','2026-03-01')");
        exec("insert into Removedt(lsh,emp_code,address,newaddress) values('M1','A','一店','二店')");
        exec("insert into baseEmployee_edu(code,byschool) values('A','一中'),('A','二中'),('A','三中')");
        // A photo for A.
        QImage img(40, 50, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray jpeg;
        QBuffer buf(&jpeg);
        // The buffer has to be open for writing before QImage can save into it; the bytes end up
        // in jpeg.
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG");
        exec("insert into BaseEmployee_photo(photo,pic) values('TP1',:p)", {{"p", jpeg}});
        // The employee row refers to the picture by its key, TP1. Both statements must run before
        // Search, which loads the photo into the card.
        exec("update BaseEmployee set photo='TP1', height='170' where Emp_code='A'");

        TfrmBemployeeQ w;
        w.show();
        w.Edtcode->setText("A");
        w.Search();
        QVERIFY(!w.card->Image2->pixmap().isNull());
        QTemporaryDir dir;
        Quiet q;
        const QString path = dir.path() + "/resume.xlsx";
        QCOMPARE(w.N4Click(path), path);
        const office::XlsxSheet s = sheetOf(path);
        QCOMPARE(cell(s, "B3"), QString("王一"));
        QCOMPARE(cell(s, "C7"), QString("170"));
        // Two education rows of three; the certificate names after the label.
        QCOMPARE(cell(s, "B10") + cell(s, "B11"), QString("一中二中"));
        // Row 12 still holds the heading of the next block, so the third school, 三中, was left out
        // rather than written over it.
        QCOMPARE(cell(s, "B12"), QString("服务单位"));
        // A's two 健康证 are both named here, whereas the roster merges them into one tick.
        QCOMPARE(cell(s, "A24"), QString("已交验资料：  健康证  健康证"));
        QCOMPARE(cell(s, "C27"), QString("前台"));
        // Rows are counted from this constant, which is 30 going by the row numbers below. Five
        // adjustments fit in rows 32 to 36; seven need two more, moving everything beneath down by
        // two.
        const int p2 = hr::reports::kResumePage2;
        // Seven adjustments, newest first, in rows 32..38: two rows inserted, so the rewards
        // start two rows further down (40 instead of 38) and the transfers at 49.
        QCOMPARE(cell(s, "B" + QString::number(p2 + 2)), QString("1.2026-01-07"));
        QCOMPARE(cell(s, "B" + QString::number(p2 + 8)), QString("7.2026-01-01"));
        QCOMPARE(cell(s, "B" + QString::number(p2 + 10)), QString("1.2026-02-01"));
        QCOMPARE(cell(s, "C" + QString::number(p2 + 10)), QString("表扬"));
        QCOMPARE(cell(s, "C" + QString::number(p2 + 19)), QString("从一店调入二店"));
        // The photo travels in the workbook.
        int err = 0;
        // An xlsx file is a zip archive, so the picture can be looked up by its entry name;
        // zip_name_locate gives a negative result if there is none. zip_discard closes the archive
        // without writing to it.
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
        QVERIFY(z);
        QVERIFY(zip_name_locate(z, "xl/media/imageQr1.jpeg", 0) >= 0);
        zip_discard(z);
    }

    void detailWorkbook()
    {
        TfrmBemployeeQ w;
        w.show();
        w.Edtcode->setText("B");
        w.Search();
        QTemporaryDir dir;
        Quiet q;
        const QString path = dir.path() + "/detail.xlsx";
        QCOMPARE(w.ToolButton3Click(path), path);
        office::XlsxBook book;
        QVERIFY(office::readXlsx(path, book));
        // The basic information sheet comes first, followed by ten more, and a page without rows
        // still gets its sheet.
        QCOMPARE(book.sheets.size(), 11);
        QCOMPARE(book.sheets[0].name, QString("基本信息"));
        QCOMPARE(cell(book.sheets[0], "A2"), QString("工号:002    名称:王二"));
        QCOMPARE(cell(book.sheets[0], "A5"), QString("1"));
        QCOMPARE(cell(book.sheets[0], "A6"), QString());
        // An empty history page: titles and the footer line numbered 1.
        QCOMPARE(book.sheets[1].name, QString("员工培训"));
        QCOMPARE(cell(book.sheets[1], "A5"), QString("1"));
    }

    void exportReplacesEarlierContent()
    {
        // T1 is audited and T2 is not, so z must never reach the export. T1 names A twice and B
        // once.
        exec("insert into EmpTrainMt(lsh,flag) values('T1','1'),('T2','0')");
        exec("insert into EmpTraindt(lsh,emp_code,remark) values('T1','A','x'),('T1','A','y'),('T2','A','z'),('T1','B','w')");
        TfrmBemployeeQ w;
        w.show();
        w.Search();
        QTemporaryDir dir;
        const QString file = dir.path() + "/staff.db";
        // Both passes export to the same file. If A's rows survived the second pass, BaseEmployee
        // would hold two rows and EmpTraindt three instead of one each.
        for (const char* code : {"A", "B"}) {
            // The export takes the grid's current employee, so the row must be selected first.
            QVERIFY(w.grid()->locate("Emp_code", code));
            qrtest::ScriptedAnswerer a;
            // Queues the file name that answers the file dialog opened by mdb1Click.
            a.files << file;
            w.mdb1Click();
            QCOMPARE(a.texts(), QStringList{"导出数据已完成！"});
            // A connection with its own name leaves the program's default connection untouched.
            QSqlDatabase f = QSqlDatabase::addDatabase("QSQLITE", "check");
            f.setDatabaseName(file);
            QVERIFY(f.open());
            auto count = [&](const QString& sql) {
                QSqlQuery q(f);
                q.exec(sql);
                // A failed query gives -1, so a missing table cannot pass for an empty one.
                return q.next() ? q.value(0).toInt() : -1;
            };
            QCOMPARE(f.tables().size(), 18);
            QCOMPARE(count("select count(*) from BaseEmployee"), 1);
            QCOMPARE(count("select count(*) from BaseEmployee where Emp_code='" + QString(code) + "'"), 1);
            // Audited documents only; a header once however many lines name the employee.
            QCOMPARE(count("select count(*) from EmpTraindt"), QString(code) == "A" ? 2 : 1);
            QCOMPARE(count("select count(*) from EmpTrainMt"), 1);
            // A and B have two certificates each; rows left over from A would make four in the
            // second pass.
            QCOMPARE(count("select count(*) from BaseEmployee_zj"), QString(code) == "A" ? 2 : 2);
            f.close();
            // removeDatabase expects no handle to the connection to remain, so f is closed and
            // emptied first. The next pass can then use the name "check" again.
            f = QSqlDatabase();
            QSqlDatabase::removeDatabase("check");
        }
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp file needs
// its generated code compiled in the same unit.
QR_TEST_MAIN(TestHrQuery)
#include "tst_hrquery.moc"
