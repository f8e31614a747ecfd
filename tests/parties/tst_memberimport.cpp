#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "tests/common/XlsWriter.h"
#include "core/WindowRegistry.h"
#include "parties/MemberImport.h"
#include "parties/UfrmImPort_BaseCustomer.h"
#include "platform/office/SheetReader.h"
#include "platform/office/SheetWriter.h"
#include "platform/office/XlsxReader.h"
#include "platform/ui/BusyPanel.h"
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <functional>

// The member import: a sheet made here is loaded into the import grid, checked (blue: empty,
// invalid, unknown or repeated; red: already stored), and only its clean rows become members
// with their set-meal lines and weekday rows; nothing else in the database changes.
namespace {

using namespace memberimport;
using Cells = QMap<int, QVariant>;    // sheet column (0 = A) -> value

// One sheet row of a member that passes every check; `change` replaces cells.
QVariantList sheetRow(const QString& code, const QString& name, const Cells& change = {})
{
    QVariantList r{code, "L1", "家庭", name, "13800000001", "人民路1号", "周二,周六", 3.0,
                   QDate(2026, 1, 1), QDate(2026, 12, 31), "备注", "01", "城东", "M1", "早餐", "V1", "金卡", 500.0};
    for (auto it = change.cbegin(); it != change.cend(); ++it) r[it.key()] = it.value();
    return r;
}

const QVariantList kTitles{"编码", "类型编码", "会员类型", "名称", "联系方式", "配送地址", "配送日期", "规格(斤)",
                           "起始日期", "结束日期", "备注", "区域编码", "区域名称", "套餐编码", "套餐名称",
                           "等级编码", "等级名称", "限额"};

QString writeSheet(const QString& name, const QList<QVariantList>& rows)
{
    const QString path = QDir(qrtest::programDir()).filePath(name);
    QList<QVariantList> all{kTitles};
    all << rows;
    QString why;
    if (!office::writeRowsXlsx(path, all, &why)) qWarning("%s", qPrintable(why));
    return path;
}

// The code tables, a set-meal template of three lines, and a stored member whose delivery days
// still hold 周 names (the import must leave them alone).
void fixture()
{
    db::execute("insert into basequyu(CodeNo, CodeName) values('01', '城东')");
    db::execute("insert into basecounterlb(lb, lbname) values('L1', '家庭')");
    db::execute("insert into baseCounterLevel(lev, levName) values('V1', '金卡')");
    for (int i = 1; i <= 3; ++i)
        db::execute("insert into BaseSetMealMb(mbno, mbname, matno, matname, hsl, price, num, hsnum, almoney, zkmoney) "
                    "values('M1', '早餐', :m, :n, 2, 5, :q, :h, :a, :a)",
                    {{"m", "X" + QString::number(i)}, {"n", "物料" + QString::number(i)}, {"q", i}, {"h", 2 * i},
                     {"a", 5 * i}});
    db::execute("insert into BaseSetMealMb(mbno, mbname, matno) values('M2', '午餐', 'Y1')");
    db::execute("insert into BaseCounter(CounterNo, CounterName, Stype, psDate) values('0000009', '老会员', '4', '周二')");
    for (int d = 1; d <= 7; ++d)
        db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values('0000009', :d, 0)", {{"d", d}});
}

using qrtest::XlsWriter;

// A fingerprint of the rows the import may touch, to show that nothing else changed.
QString snapshot()
{
    QStringList out;
    for (const char* sql : {"select CounterNo, CounterName, psDate, setMealHjsl from BaseCounter order by CounterNo",
                            "select counterno, matno, hsnum, almoney from basecounter_SetMeal order by counterno, matno",
                            "select counterno, psDay, psIs from basecounter_psDate order by counterno, psDay",
                            "select count(*) from baseCounterLog", "select count(*) from T_Operlog"})
        for (const QSqlRecord& r : db::records(sql)) {
            QStringList cells;
            for (int i = 0; i < r.count(); ++i) cells << db::text(r.value(i));
            out << cells.join('|');
        }
    return out.join('\n');
}

QString colourName(const QColor& c) { return c.isValid() ? c.name() : QStringLiteral("normal"); }
const QString kBlue = "#0000ff", kRed = "#ff0000", kNormal = "normal";

// Types into a grid cell as a person does: F2, the text, Enter.
void editCell(QTableWidget* g, int row, int column, const QString& text)
{
    g->setFocus();
    g->setCurrentCell(row, column);
    QTest::keyClick(g, Qt::Key_F2);
    QLineEdit* e = qrtest::gridEditor(g);
    QVERIFY2(e, "no cell editor");
    e->selectAll();
    QTest::keyClick(e, Qt::Key_Backspace);
    qrtest::typeKeys(e, text);
    QTest::keyClick(e, Qt::Key_Return);
    qrtest::settle();
}

// The member window's "Excel导入" as a person runs it: the file is chosen and loaded, act looks
// at or edits the grid and ends with a button. Returns what the import reports.
struct Run {
    int imported = -1;
    QStringList messages;
    quint8 picked = 0;
};
using Act = std::function<void(TfrmImPort_BaseCustomer*)>;

// opened: what is to be watched in the dialog before the file is loaded.
Run importSheet(const QString& path, const Act& act, const Act& opened = {})
{
    qrtest::ScriptedAnswerer a;
    a.files << path;
    Run run;
    a.dialogs << [&](QDialog* d) {
        auto* dlg = qobject_cast<TfrmImPort_BaseCustomer*>(d);
        if (!dlg) return int(QDialog::Rejected);
        if (opened) opened(dlg);
        d->show();
        QTest::mouseClick(dlg->BtnLoad, Qt::LeftButton);
        act(dlg);
        run.picked = dlg->Picked;
        return d->result();
    };
    run.imported = TfrmImPort_BaseCustomer::ImportMembers(nullptr);
    run.messages = a.texts();
    return run;
}

void ok(TfrmImPort_BaseCustomer* d) { QTest::mouseClick(d->BtnOk, Qt::LeftButton); }

}

class TestMemberImport : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        fixture();
    }

    // The clean row goes in with its template's lines, totals and weekday rows; the repeated
    // code (blue) and the stored member (red) are left out without blocking.
    void onlyTheCleanRowIsImported()
    {
        const QString path = writeSheet("members.xlsx", {sheetRow("1001", "王五"), sheetRow("1001", "王五二"),
                                                         sheetRow("0000009", "老会员")});
        const QString before = snapshot();
        QStringList colours;
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            QCOMPARE(d->AdvstGrid1->rowCount(), 4);    // three rows and the footer
            QCOMPARE(d->AdvstGrid1->item(3, Sort)->text(), QStringLiteral("合计:"));
            for (int r = 0; r < 3; ++r)
                colours << colourName(d->cellColor(r, CounterNo)) + "/" + colourName(d->cellColor(r, CounterName));
            QCOMPARE(d->AdvstGrid1->item(1, CounterNo)->background().color().name(), kBlue);
            ok(d);
        });
        QCOMPARE(colours, (QStringList{kNormal + "/" + kNormal, kBlue + "/" + kNormal, kRed + "/" + kNormal}));
        QCOMPARE(run.picked, quint8(1));
        QCOMPARE(run.imported, 1);
        QCOMPARE(run.messages, QStringList{doneText()});

        const QSqlRecord m = db::records("select CounterName, code, Quyu, Lb, D_Level, Tel, Address, Remark, psDate, "
                                         "setMealno, setMealName, quota, discount, Static, Stype, flag, "
                                         "setMealHjsl, setMealHjje, gdno, shno, payment, delivery, crdate "
                                         "from BaseCounter where CounterNo = '1001'")
                                 .value(0);
        QCOMPARE(db::text(m.value("CounterName")), QStringLiteral("王五"));
        QCOMPARE(db::text(m.value("code")), QStringLiteral("WW"));
        QCOMPARE(db::text(m.value("psDate")), QStringLiteral("星期二,星期六"));
        QCOMPARE(Fixed::fromVariant(m.value("quota")), Fixed(500));
        QCOMPARE(Fixed::fromVariant(m.value("discount")), Fixed(1));
        QCOMPARE(db::text(m.value("Static")) + db::text(m.value("Stype")) + db::text(m.value("flag")), QString("040"));
        for (const char* f : {"gdno", "shno", "payment", "delivery"}) QCOMPARE(db::text(m.value(f)), QString());
        QVERIFY(db::toDateTime(m.value("crdate")).isValid());
        // The template's lines and their totals: 2+4+6 converted, 5+10+15 amount.
        QCOMPARE(db::scalar("select count(*) from basecounter_SetMeal where counterno = '1001'").toInt(), 3);
        QCOMPARE(Fixed::fromVariant(m.value("setMealHjsl")), Fixed(12));
        QCOMPARE(Fixed::fromVariant(m.value("setMealHjje")), Fixed(30));
        // Dates are dates: they compare as days.
        QVERIFY(db::exists("select 1 from BaseCounter where CounterNo = '1001' and date(BDate) = :b and date(Edate) = :e",
                           {{"b", "2026-01-01"}, {"e", "2026-12-31"}}));
        // Tuesday and Saturday: days 3 and 7.
        QStringList flags;
        for (const QSqlRecord& r : db::records("select psIs from basecounter_psDate where counterno = '1001' order by psDay"))
            flags << db::text(r.value(0));
        QCOMPARE(flags.join(""), QStringLiteral("0010001"));

        // Nothing else: the stored member keeps its 周 text and unset flags, no log rows.
        QString after = snapshot();
        for (const QString& line : before.split('\n')) after.remove(after.indexOf(line), line.size() + 1);
        QVERIFY2(!after.contains("0000009") && !after.contains(QStringLiteral("周")), qPrintable(after));
        QCOMPARE(db::scalar("select psDate from BaseCounter where CounterNo = '0000009'").toString(), QStringLiteral("周二"));
        QCOMPARE(db::scalar("select count(*) from BaseCounter").toInt(), 2);
        QCOMPARE(db::scalar("select count(*) from baseCounterLog").toInt(), 0);
    }

    // An empty required cell and a bad date block "确定" with the long message, and the dialog
    // stays open; correcting the date alone does not unblock an empty name; nothing is written.
    void faultyCellsBlockTheImport()
    {
        const QString path = writeSheet("faulty.xlsx",
                                        {sheetRow("1001", "王五"), sheetRow("1001", "王五二"),
                                         sheetRow("0000009", "老会员"), sheetRow("1002", "", {{3, QVariant()}}),
                                         sheetRow("1003", "赵六", {{8, "2026-02-30"}})});
        const QString before = snapshot();
        QStringList blue;
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < ColumnCount; ++c)
                    if (colourName(d->cellColor(r, c)) == kBlue) blue << QString("%1:%2").arg(r).arg(c);
            ok(d);
            QVERIFY(d->isVisible());
            editCell(d->AdvstGrid1, 4, BDate, "2026-02-28");
            QCOMPARE(colourName(d->cellColor(4, BDate)), kBlue);   // not checked until "确定"
            ok(d);
            QCOMPARE(colourName(d->cellColor(4, BDate)), kNormal);
            QCOMPARE(colourName(d->cellColor(3, CounterName)), kBlue);
            QVERIFY(d->isVisible());
            QTest::mouseClick(d->BtnExit, Qt::LeftButton);
        });
        QCOMPARE(blue, (QStringList{"1:3", "3:6", "4:12"}));
        QCOMPARE(run.picked, quint8(0));
        QCOMPARE(run.imported, 0);
        QCOMPARE(run.messages, QStringList(3, badCellsText()));
        QCOMPARE(snapshot(), before);
    }

    // The check runs again at "确定": a cell spoiled after the load blocks, mended it passes,
    // and the value imported is the edited one.
    void cellsEditedAfterTheLoadAreCheckedAgain()
    {
        const QString path = writeSheet("members.xlsx", {sheetRow("1001", "王五")});
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            editCell(d->AdvstGrid1, 0, BDate, "abc");
            editCell(d->AdvstGrid1, 0, Quota, "");
            ok(d);
            QCOMPARE(colourName(d->cellColor(0, BDate)), kBlue);
            QCOMPARE(colourName(d->cellColor(0, Quota)), kBlue);
            QCOMPARE(d->Picked, quint8(0));
            editCell(d->AdvstGrid1, 0, BDate, "2026/1/5");
            editCell(d->AdvstGrid1, 0, Quota, "12.5");
            ok(d);
        });
        QCOMPARE(run.messages, (QStringList{badCellsText(), doneText()}));
        QCOMPARE(run.imported, 1);
        QVERIFY(db::exists("select 1 from BaseCounter where CounterNo = '1001' and date(BDate) = :b",
                           {{"b", "2026-01-05"}}));
        QCOMPARE(Fixed::fromVariant(db::scalar("select quota from BaseCounter where CounterNo = '1001'")),
                 Fixed::fromString("12.5"));
    }

    // A fault only the database sees (weekday rows left behind by a party removed long ago)
    // fails the whole import: the rows before it are not kept either, and the error is shown.
    void theImportIsAllOrNothing()
    {
        db::execute("insert into basecounter_psDate(counterno, psDay, psIs) values('1002', 3, 1)");
        const QString path = writeSheet("members.xlsx", {sheetRow("1001", "王五"), sheetRow("1002", "李四")});
        const QString before = snapshot();
        const Run run = importSheet(path, ok);
        QCOMPARE(run.picked, quint8(1));
        QCOMPARE(run.imported, 0);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY(run.messages[0] != doneText() && run.messages[0] != nothingToInsertText());
        QCOMPARE(snapshot(), before);
    }

    // A stored code (red) corrected in the grid keeps the row's other cells, the name that
    // cannot be typed included, so "确定" imports the sheet with the row as the sheet had it.
    void aCorrectedCodeKeepsTheRow()
    {
        const QString path = writeSheet("members.xlsx", {sheetRow("1001", "王五"), sheetRow("0000009", "李四")});
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            QCOMPARE(colourName(d->cellColor(1, CounterNo)), kRed);
            editCell(d->AdvstGrid1, 1, CounterNo, "1002");
            const QList<Row> rows = d->rows();
            QCOMPARE(rows[1][CounterName], QStringLiteral("李四"));
            QCOMPARE(rows[1][LbName], QStringLiteral("家庭"));
            QCOMPARE(rows[1][Tel], QStringLiteral("13800000001"));
            QVERIFY(!(d->AdvstGrid1->item(1, CounterName)->flags() & Qt::ItemIsEditable));
            ok(d);
        });
        QCOMPARE(run.messages, QStringList{doneText()});
        QCOMPARE(run.imported, 2);
        const QSqlRecord m =
            db::records("select CounterName, Tel, Address, psDate from BaseCounter where CounterNo = '1002'").value(0);
        QCOMPARE(db::text(m.value("CounterName")), QStringLiteral("李四"));
        QCOMPARE(db::text(m.value("Tel")), QStringLiteral("13800000001"));
        QCOMPARE(db::text(m.value("Address")), QStringLiteral("人民路1号"));
        QCOMPARE(db::text(m.value("psDate")), QStringLiteral("星期二,星期六"));
        QCOMPARE(db::scalar("select count(*) from basecounter_SetMeal where counterno = '1002'").toInt(), 3);
    }

    // The code kept for the warehouse's own retail customer is refused, in any letter case,
    // with the member window's message; corrected, the row goes in.
    void theReservedCodeIsRefused()
    {
        const QString path = writeSheet("members.xlsx", {sheetRow("1001", "王五"), sheetRow("CKLS", "李四")});
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            QCOMPARE(colourName(d->cellColor(1, CounterNo)), kBlue);
            ok(d);
            QCOMPARE(d->Picked, quint8(0));
            editCell(d->AdvstGrid1, 1, CounterNo, "1002");
            ok(d);
        });
        const QString refused = QStringLiteral("编码不能为ckls(为仓库零售而预备的编码)");
        QCOMPARE(run.messages, (QStringList{refused, refused, doneText()}));
        QCOMPARE(run.imported, 2);
        QVERIFY(!db::exists("select 1 from BaseCounter where CounterNo = 'ckLs'"));
    }

    // A long sheet takes a while to draw and to mark as well as to read: the panel stays up from
    // the reading to the last mark, once, and the dialog is painted between its rows.
    void longSheetIsDrawnUnderThePanel()
    {
        constexpr int n = 700;
        QList<QVariantList> rows;
        for (int i = 0; i < n; ++i) rows << sheetRow(QString::number(10000 + i), "会员" + QString::number(i));
        const QString path = writeSheet("long.xlsx", rows);
        struct Watch : QObject {
            QWidget* dialog = nullptr;
            int shows = 0, paints = 0, markedUp = 0, marked = 0;
            QStringList drawn;   // the panel's state when the rows go into the grid
            bool eventFilter(QObject* o, QEvent* e) override
            {
                auto* w = qobject_cast<QWidget*>(o);
                if (!w || !dialog || !dialog->isAncestorOf(w)) return false;
                if (e->type() == QEvent::Show && o->objectName() == QLatin1String("PnlShow")) ++shows;
                if (e->type() == QEvent::Paint && ui::busySign()) ++paints;
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        const auto unwatch = qScopeGuard([&] { qApp->removeEventFilter(&watch); });
        ui::fault::busyAtOnce(true);
        const auto off = qScopeGuard([] { ui::fault::busyAtOnce(false); });
        const Run run = importSheet(path, [&](TfrmImPort_BaseCustomer* d) {
            QCOMPARE(d->AdvstGrid1->rowCount(), n + 1);
            QCOMPARE(colourName(d->cellColor(n - 1, CounterNo)), kNormal);
        }, [&](TfrmImPort_BaseCustomer* d) {
            watch.dialog = d;
            QAbstractItemModel* m = d->AdvstGrid1->model();
            connect(m, &QAbstractItemModel::rowsAboutToBeInserted, d, [&watch](const QModelIndex&, int first, int last) {
                watch.drawn << QString::number(last - first + 1) + (ui::busySign() ? " up" : " down");
            });
            connect(m, &QAbstractItemModel::dataChanged, d, [&watch](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (!roles.contains(Qt::BackgroundRole)) return;
                ++watch.marked;
                watch.markedUp += ui::busySign() != nullptr;
            });
        });
        QCOMPARE(run.picked, quint8(0));
        QCOMPARE(watch.drawn.last(), QString::number(n) + " up");   // to the one row of the empty grid
        QVERIFY(watch.marked > 0);
        QCOMPARE(watch.markedUp, watch.marked);
        QCOMPARE(watch.shows, 1);
        QVERIFY(watch.paints > 0);
        QVERIFY(!ui::busySign());
    }

    // Every code already stored: the sheet loads, says so, "确定" closes, and the import
    // says that nothing could be inserted instead of claiming success.
    void nothingInsertableIsSaid()
    {
        const QString path = writeSheet("old.xlsx", {sheetRow("0000009", "老会员")});
        const QString before = snapshot();
        const Run run = importSheet(path, ok);
        QCOMPARE(run.picked, quint8(1));
        QCOMPARE(run.imported, 0);
        QCOMPARE(run.messages, (QStringList{nothingToInsertText(), nothingToInsertText()}));
        QCOMPARE(snapshot(), before);
    }

    // The check without a screen, row by row.
    void checkMarksAndSays_data()
    {
        QTest::addColumn<QList<QVariantList>>("sheet");
        QTest::addColumn<QStringList>("marked");     // "row:column=colour"
        QTest::addColumn<bool>("blocked");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean") << QList<QVariantList>{sheetRow("1001", "王五")} << QStringList() << false << QString();
        QTest::newRow("stored name under a new code")
            << QList<QVariantList>{sheetRow("1001", "老会员")} << QStringList{"0:6=red"} << true << nameRepeatedText();
        QTest::newRow("one name twice") << QList<QVariantList>{sheetRow("1001", "王五"), sheetRow("1002", "王五")}
                                        << QStringList{"1:6=blue"} << true << nameRepeatedText();
        QTest::newRow("code repeated in another case")
            << QList<QVariantList>{sheetRow("a1", "王五"), sheetRow("A1", "王五")} << QStringList{"1:3=blue"} << false
            << QString();
        QTest::newRow("unknown level") << QList<QVariantList>{sheetRow("1001", "王五", {{15, "V9"}})}
                                       << QStringList{"0:19=blue"} << true << badCellsText();
        QTest::newRow("unknown area, type and set meal")
            << QList<QVariantList>{sheetRow("1001", "王五", {{11, "09"}, {1, "LX"}, {13, "MX"}})}
            << QStringList{"0:4=blue", "0:15=blue", "0:17=blue"} << true << badCellsText();
        QTest::newRow("empty limit") << QList<QVariantList>{sheetRow("1001", "王五", {{17, QVariant()}})}
                                     << QStringList{"0:21=blue"} << true << badCellsText();
        QTest::newRow("limit not a number") << QList<QVariantList>{sheetRow("1001", "王五", {{17, "五百"}})}
                                            << QStringList{"0:21=blue"} << true << badCellsText();
        QTest::newRow("no end date") << QList<QVariantList>{sheetRow("1001", "王五", {{9, QVariant()}})}
                                     << QStringList{"0:13=blue"} << true << badCellsText();
        QTest::newRow("reserved code") << QList<QVariantList>{sheetRow("ckls", "王五")} << QStringList{"0:3=blue"}
                                       << true << QStringLiteral("编码不能为ckls(为仓库零售而预备的编码)");
        QTest::newRow("every code stored") << QList<QVariantList>{sheetRow("0000009", "老会员")}
                                           << QStringList{"0:3=red"} << false << nothingToInsertText();
    }

    void checkMarksAndSays()
    {
        QFETCH(QList<QVariantList>, sheet);
        QFETCH(QStringList, marked);
        QFETCH(bool, blocked);
        QFETCH(QString, message);
        office::XlsxBook book;
        QVERIFY(office::readSpreadsheet(writeSheet("check.xlsx", sheet), book));
        const QList<Row> rows = rowsFromSheet(book.sheets.first());
        QCOMPARE(rows.size(), sheet.size());
        const Check c = check(rows);
        QStringList got;
        for (int r = 0; r < rows.size(); ++r)
            for (int col = 0; col < ColumnCount; ++col)
                if (c.mark(r, col) != Mark::Normal)
                    got << QString("%1:%2=%3").arg(r).arg(col).arg(c.mark(r, col) == Mark::Blue ? "blue" : "red");
        QCOMPARE(got, marked);
        QCOMPARE(c.error, blocked);
        QCOMPARE(c.message, message);
    }

    // Reading: data from the second row while A and B are filled; dates, numbers, the serial,
    // the mnemonic and a type "0".
    void sheetRowsAreReadUpToTheFirstGap()
    {
        const QString path = writeSheet("gap.xlsx", {sheetRow("1001", "王五"), sheetRow("1002", "李四", {{1, "0"}}),
                                                     sheetRow("1003", "赵六", {{8, "2026-3-4"}}),
                                                     sheetRow("1004", "钱七", {{1, QVariant()}}),
                                                     sheetRow("1005", "孙八")});
        office::XlsxBook book;
        QVERIFY(office::readSpreadsheet(path, book));
        const QList<Row> rows = rowsFromSheet(book.sheets.first());
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0][Sort] + rows[1][Sort] + rows[2][Sort], QStringLiteral("123"));
        QCOMPARE(rows[0][CounterNo], QStringLiteral("1001"));
        QCOMPARE(rows[0][Code], QStringLiteral("WW"));
        QCOMPARE(rows[0][BDate], QStringLiteral("2026-01-01"));
        QCOMPARE(rows[0][Quota], QStringLiteral("500"));
        QCOMPARE(rows[0][SetMealHjsl], QStringLiteral("3"));
        QCOMPARE(rows[1][Lb], QString());
        QCOMPARE(cellDate(rows[2][BDate]), QDate(2026, 3, 4));
    }

    void cellDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("day");
        QTest::newRow("iso") << "2026-03-04" << QDate(2026, 3, 4);
        QTest::newRow("slashes") << "2026/3/4" << QDate(2026, 3, 4);
        QTest::newRow("with a time") << "2026-03-04 10:30:00" << QDate(2026, 3, 4);
        QTest::newRow("no such day") << "2026-02-30" << QDate();
        QTest::newRow("text") << "明天" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }

    void cellDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, day);
        QCOMPARE(cellDate(text), day);
    }

    // An .xls sheet reads into the same rows as the .xlsx of the same cells.
    void oldWorkbooksReadAlike()
    {
        const QList<QVariantList> sheet{kTitles, sheetRow("1001", "王五"), sheetRow("1002", "李四", {{8, "2026-3-4"}})};
        const QString xls = QDir(qrtest::programDir()).filePath("members.xls");
        QVERIFY(XlsWriter::write(xls, sheet));
        office::XlsxBook book;
        QString why;
        QVERIFY2(office::readSpreadsheet(xls, book, &why), qPrintable(why));
        QCOMPARE(book.sheets.first().name, QStringLiteral("Sheet1"));
        const QList<Row> fromXls = rowsFromSheet(book.sheets.first());
        QVERIFY(office::readSpreadsheet(writeSheet("members.xlsx", sheet.mid(1)), book));
        QCOMPARE(fromXls, rowsFromSheet(book.sheets.first()));
        QCOMPARE(fromXls.value(0).value(BDate), QStringLiteral("2026-01-01"));

        const Run run = importSheet(xls, ok);
        QCOMPARE(run.imported, 2);
        QCOMPARE(run.messages, QStringList{doneText()});
    }

    void aFileThatIsNoWorkbookIsSaid()
    {
        const QString path = QDir(qrtest::programDir()).filePath("not.xls");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("plain text");
        f.close();
        const Run run = importSheet(path, [](TfrmImPort_BaseCustomer* d) {
            QCOMPARE(d->AdvstGrid1->rowCount(), 1);
            QTest::mouseClick(d->BtnExit, Qt::LeftButton);
        });
        QCOMPARE(run.messages, QStringList{QStringLiteral("文件不是Excel工作簿")});
        QCOMPARE(run.imported, 0);
    }

    // The reader tells a file that is no workbook from one it cannot open, in either format.
    void whyAFileCannotBeRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("why");
        QTest::newRow("text as .xlsx") << "a.xlsx" << QByteArray("plain text") << QStringLiteral("文件不是Excel工作簿");
        QTest::newRow("empty file") << "b.xls" << QByteArray() << QStringLiteral("文件不是Excel工作簿");
        QTest::newRow("a compound document of nothing")
            << "c.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0')
            << QStringLiteral("文件不是Excel工作簿");
        QTest::newRow("missing") << "" << QByteArray() << QStringLiteral("无法打开文件 %1");
    }

    void whyAFileCannotBeRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, why);
        QString path = QDir(qrtest::programDir()).filePath(name.isEmpty() ? QStringLiteral("none.xlsx") : name);
        if (!name.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        office::XlsxBook book;
        QString got;
        QVERIFY(!office::readSpreadsheet(path, book, &got));
        QCOMPARE(got, why.contains("%1") ? why.arg(path) : why);
    }

    void screenshot()
    {
        if (!qEnvironmentVariableIsSet("QR_SCREENSHOTS")) QSKIP("screenshots on request");
        const QString path = writeSheet("shot.xlsx", {sheetRow("1001", "王五"), sheetRow("1001", "王五二"),
                                                      sheetRow("0000009", "老会员"), sheetRow("1003", "赵六")});
        importSheet(path, [](TfrmImPort_BaseCustomer* d) {
            d->resize(1280, 420);
            qrtest::settle();
            d->grab().save(QDir(qEnvironmentVariable("QR_SCREENSHOTS")).filePath("TfrmImPort_BaseCustomer.png"));
            QTest::mouseClick(d->BtnExit, Qt::LeftButton);
        });
    }
};

QR_TEST_MAIN(TestMemberImport)
#include "tst_memberimport.moc"
