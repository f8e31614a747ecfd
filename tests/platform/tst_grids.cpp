#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "db/schema/Schema.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ResultGrid.h"
#include <QElapsedTimer>
#include <QBrush>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QComboBox>
#include <QScrollBar>
#include <QSqlRecord>
#include <QSignalSpy>
#include <QApplication>
#include <QTableView>

namespace {

QList<GridColumn> lineColumns()
{
    return {
        {.field = "code", .title = "商品|编码", .width = 90},
        {.field = "name", .title = "商品|名称", .width = 120},
        {.field = "hidden1", .title = "内部", .visible = false},
        {.field = "qty", .title = "数量", .kind = GridColumn::Number, .decimals = 2, .footer = GridColumn::Sum},
        {.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = 4},
    };
}

QList<GridColumn> resultColumns()
{
    return {
        {.field = "code", .title = "编码", .footer = GridColumn::Count},
        {.field = "qty", .title = "销售|数量", .kind = GridColumn::Integer, .footer = GridColumn::Sum},
        {.field = "amount", .title = "销售|金额", .kind = GridColumn::Number, .format = "#,0.00", .footer = GridColumn::Sum},
        {.field = "memo", .title = "备注", .footer = GridColumn::FixedText, .footerText = "完"},
    };
}

QList<QVariantList> resultRows()
{
    return {{"B01", 3, 10.5, "x"}, {"a02", 1, 1000.25, QVariant()}, {"C03", 2, -0.75, "z"}};
}

QStringList columnTexts(const ResultGrid& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r) out << g.valueAt(r, c).toString();
    return out;
}

QLineEdit* openEditor(QAbstractItemView* g)
{
    for (QLineEdit* e : g->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

void doubleClickCell(QAbstractItemView* view, const QModelIndex& index)
{
    const QPoint at = view->visualRect(index).center();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestGrids : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    // Enter at the end of the last line adds a line numbered one more, when its first column is filled.
    void enterAddsNumberedLine()
    {
        LineGrid g;
        g.setColumns(lineColumns());
        g.setLineCount(2);
        g.setText(1, "code", "A1");
        g.setCurrent(1, "price");
        QVERIFY(g.enterMove());
        QCOMPARE(g.lineCount(), 3);
        QCOMPARE(g.currentLine(), 2);
        QCOMPARE(g.currentField(), QString("code"));
        QCOMPARE(g.model()->index(2, 0).data().toInt(), 3);

        // An empty first column: no new line, back to the first column of the same line.
        g.setCurrent(2, "price");
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(g.lineCount(), 3);
        QCOMPARE(g.currentLine(), 2);
        QCOMPARE(g.currentField(), QString("code"));

        // Right passes the hidden column; down adds the line too.
        g.setCurrent(0, "name");
        g.enterMove();
        QCOMPARE(g.currentField(), QString("qty"));
        g.setEnterDirection(LineGrid::EnterDown);
        g.setText(2, "code", "A3");
        g.setCurrent(2, "qty");
        g.enterMove();
        QCOMPARE(g.lineCount(), 4);
        QCOMPARE(g.currentLine(), 3);
        QCOMPARE(g.currentField(), QString("qty"));
        g.setAutoNewLine(false);
        g.setText(3, "code", "A4");
        g.enterMove();
        QCOMPARE(g.lineCount(), 4);
    }

    // Typing into the in-place editor goes through the key filter; Enter commits and moves on.
    void editorFiltersAndEnterMoves()
    {
        LineGrid g;
        g.setColumns(lineColumns());
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setCurrent(0, "qty");
        QTest::keyClick(&g, '1');   // a key starts the editor
        auto* editor = g.viewport()->findChild<QLineEdit*>();
        QVERIFY(editor);
        QTest::keyClicks(editor, "2.345'");
        QCOMPARE(editor->text(), QString("12.34"));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(g.text(0, "qty"), QString("12.34"));
        QTRY_COMPARE(g.currentField(), QString("price"));
    }

    // An editor closed without a change commits nothing; a changed one commits once.
    void unchangedEditorCommitsNothing()
    {
        LineGrid g;
        auto cols = lineColumns();
        cols << GridColumn{.field = "day", .title = "日期", .kind = GridColumn::Date};
        g.setColumns(cols);
        g.setValue(0, "qty", Fixed::fromString("1.499"), "1.50");
        g.setText(0, "code", "A1");
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QSignalSpy changed(&g, &LineGrid::cellChanged);
        auto openAt = [&](const QString& field) -> QWidget* {
            // The editor Enter opened on the next cell is left first, and gone.
            for (QWidget* w : g.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible()) {
                    QTest::keyClick(w, Qt::Key_Escape);
                    break;
                }
            g.setFocus();
            g.setCurrent(0, field);
            g.edit(g.currentIndex());
            for (QWidget* w : g.viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (w->isVisible()) return w;
            return nullptr;
        };
        QWidget* e = openAt("qty");
        QTest::keyClick(e, Qt::Key_Return);                       // through, as Enter passes it
        e = openAt("qty");
        QTest::keyClick(e, Qt::Key_Tab);
        e = openAt("day");                                         // an empty date is not today
        QTest::keyClick(e, Qt::Key_Return);
        e = openAt("qty");
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);                     // typed back to what it showed
        QTest::keyClicks(e, "0");
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(g.value(0, "qty"), std::optional<Fixed>(Fixed::fromString("1.499")));
        QCOMPARE(g.text(0, "day"), QString());
        e = openAt("qty");
        QTest::keyClick(e, Qt::Key_End);
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, "1");
        QTest::keyClick(e, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(g.text(0, "qty"), QString("1.51"));
        QCOMPARE(g.value(0, "qty"), std::nullopt);
    }

    // Enter reaches the window's handler on the current cell, with the editor open (once what
    // it held is taken) or not; a claimed Enter leaves the cursor where it is and opens nothing.
    // A code typed again as the cell shows it is taken again; a number typed again is not.
    void enterHandlerAndRetypedCells()
    {
        LineGrid g;
        g.setColumns(lineColumns());
        g.setText(0, "code", "A1");
        g.setText(0, "qty", "2");
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QStringList heard, changed;
        connect(&g, &LineGrid::cellChanged, &g, [&](int line, const QString& field) {
            changed << QString::number(line) + " " + field + " " + g.text(line, field);
        });
        g.setEnterHandler([&](int line, const QString& field, bool fromEditor) {
            heard << QString::number(line) + " " + field + (fromEditor ? " typed " : " ") + g.text(line, field);
            return field == QLatin1String("qty");
        });
        auto typeAndEnter = [&](const QString& field, const QString& text) {
            if (QLineEdit* open = openEditor(&g)) QTest::keyClick(open, Qt::Key_Escape);
            g.setFocus();
            g.setCurrent(0, field);
            g.edit(g.currentIndex());
            QLineEdit* e = openEditor(&g);
            QVERIFY(e);
            e->selectAll();
            QTest::keyClicks(e, text);
            QTest::keyClick(e, Qt::Key_Return);
            QCoreApplication::processEvents();
        };
        typeAndEnter("code", "A1");
        QCOMPARE(changed, QStringList{"0 code A1"});
        QCOMPARE(heard, QStringList{"0 code typed A1"});
        QCOMPARE(g.currentField(), QStringLiteral("name"));          // not claimed: on, and editing
        QVERIFY(openEditor(&g));
        typeAndEnter("qty", "2");
        QCOMPARE(changed.size(), 1);
        QCOMPARE(heard.last(), QStringLiteral("0 qty typed 2"));
        QCOMPARE(g.currentField(), QStringLiteral("qty"));          // claimed: stays, nothing open
        QVERIFY(!openEditor(&g));
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(heard.last(), QStringLiteral("0 qty 2"));
        QCOMPARE(g.currentField(), QStringLiteral("qty"));
        g.setCurrent(0, "name");
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(heard.last(), QStringLiteral("0 name "));
        QCOMPARE(g.currentField(), QStringLiteral("qty"));
        g.setReadOnly(true);                                         // browsing: no handler
        const int before = heard.size();
        QTest::keyClick(&g, Qt::Key_Return);
        QCOMPARE(heard.size(), before);
    }

    // Eight bare digits or more ended with Enter in a number cell or a guarded box are a scan:
    // refused aloud before the grid, the handler or the box's own Enter sees them, the value as
    // it was, the keys in the window's barcode field. A text cell (a barcode column) takes them;
    // a number cell takes them with a point, and seven digits are a number; a sign before a
    // scan is still a scan.
    void scanIsNoNumber_data()
    {
        QTest::addColumn<QString>("field");     // a grid column, or "box"
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("EAN-13 into a count") << "qty" << "6901234567892" << true;
        QTest::newRow("EAN-8 into a price") << "price" << "69012345" << true;
        QTest::newRow("seven digits") << "qty" << "6901234" << false;
        QTest::newRow("with its point") << "qty" << "69012345.5" << false;
        QTest::newRow("with a sign") << "qty" << "-69012345" << true;
        QTest::newRow("into a code") << "code" << "6901234567892" << false;
        QTest::newRow("ITF-14 into a box") << "box" << "16901234567899" << true;
        QTest::newRow("a cash tender") << "box" << "200" << false;
    }
    void scanIsNoNumber()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        QWidget window;
        auto* barcode = new QLineEdit(&window);
        barcode->setObjectName("EdtBarcode");
        auto* box = new QLineEdit(&window);
        ui::installKeyFilter(box, 4, ui::KeyRules{.editCheck = false, .refusesScan = true});
        auto* g = new LineGrid(&window);
        g->setColumns(lineColumns());
        g->setGeometry(0, 60, 600, 200);
        box->move(0, 30);
        g->setText(0, "code", "A1");
        g->setText(0, "qty", "2");
        g->setText(0, "price", "9.99");
        int confirmed = 0;
        connect(box, &QLineEdit::returnPressed, box, [&] { ++confirmed; });
        QStringList heard;
        g->setEnterHandler([&](int, const QString& f, bool) {
            heard << f;
            return false;
        });
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QString before;
        if (field == QLatin1String("box")) {
            box->setText("1");
            box->setFocus();
            box->selectAll();
            before = "1";
        } else {
            before = g->text(0, field);
            g->setFocus();
            g->setCurrent(0, field);
        }
        // As a scanner types: each key to whatever holds the focus, Enter last.
        for (const QChar ch : typed) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            QCoreApplication::processEvents();
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        const QString after = field == QLatin1String("box") ? box->text() : g->text(0, field);
        if (refused) {
            QCOMPARE(a.texts().size(), 1);
            QVERIFY2(a.texts()[0].startsWith("\"" + typed + "\" 不是有效的数字") && a.texts()[0].contains("条形码")
                         && a.texts()[0].contains(typed + ".0"),
                     qPrintable(a.texts()[0]));
            QCOMPARE(after, before);
            QCOMPARE(QApplication::focusWidget(), barcode);
            QVERIFY(!openEditor(g));
            QVERIFY(heard.isEmpty());
            QCOMPARE(confirmed, 0);
        } else {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
            QVERIFY(after != before);
            QCOMPARE(Fixed::fromString(after), Fixed::fromString(typed).rounded(field == QLatin1String("qty") ? 2 : 4));
        }
    }

    // A locked cell never opens its editor: not by Shift+Tab or Tab from a neighbour, a typed
    // key, F2 or a double-click; the same column on another line does.
    void lockedCellNeverEdits()
    {
        LineGrid g;
        g.setColumns(lineColumns());
        g.setLineCount(2);
        g.setText(0, "name", "箱");
        g.setCellLock([](int line, const QString& field) { return line == 0 && field == QLatin1String("name"); });
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
        g.setCurrent(0, "qty");
        g.edit(g.currentIndex());
        QVERIFY(openEditor(&g));
        QTest::keyClick(openEditor(&g), Qt::Key_Backtab, Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(!openEditor(&g));
        g.setCurrent(0, "code");
        g.edit(g.currentIndex());
        QVERIFY(openEditor(&g));
        QTest::keyClick(openEditor(&g), Qt::Key_Tab);
        QCoreApplication::processEvents();
        QVERIFY(!openEditor(&g));
        g.setFocus();
        g.setCurrent(0, "name");
        QTest::keyClick(&g, 'x');
        QTest::keyClick(&g, Qt::Key_F2);
        doubleClickCell(&g, g.model()->index(0, g.columnOf("name")));
        QVERIFY(!openEditor(&g));
        QCOMPARE(g.text(0, "name"), QStringLiteral("箱"));
        doubleClickCell(&g, g.model()->index(1, g.columnOf("name")));
        QVERIFY(openEditor(&g));
    }

    // Read-only: no editor, no check, no line added or removed by a key, Enter adds no line;
    // switching it drops pending deletes, so a deletion then cancelled is never carried out.
    void readOnlyTakesNoLineKeys()
    {
        LineGrid g;
        auto cols = lineColumns();
        cols << GridColumn{.field = "ok", .title = "选", .kind = GridColumn::Check};
        g.setColumns(cols);
        g.setLineCount(2);
        g.setOrd(0, 7);
        g.setText(0, "code", "A1");
        g.setText(1, "code", "A2");
        // A window's own triggers do not matter.
        g.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                          | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
        g.setReadOnly(true);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        g.setFocus();
        g.setCurrent(1, "qty");
        for (int key : {int(Qt::Key_Delete), int(Qt::Key_Insert), int(Qt::Key_5), int(Qt::Key_F2)}) QTest::keyClick(&g, Qt::Key(key));
        QVERIFY(!g.viewport()->findChild<QLineEdit*>());
        g.setCurrent(1, "price");
        QTest::keyClick(&g, Qt::Key_Return);
        g.setCurrent(0, "ok");
        QTest::keyClick(&g, Qt::Key_Space);
        QVERIFY(!g.insertKey());
        QVERIFY(!g.deleteKey());
        QCOMPARE(g.lineCount(), 2);
        QCOMPARE(g.text(0, "code"), QString("A1"));
        QCOMPARE(g.text(1, "qty"), QString());
        QCOMPARE(g.text(0, "ok"), QString());
        QVERIFY(g.pendingDeletes().isEmpty());

        g.setReadOnly(false);
        QTest::keyClick(&g, Qt::Key_Space);
        QCOMPARE(g.text(0, "ok"), QString("1"));
        g.setCurrent(0, "code");
        QTest::keyClick(&g, Qt::Key_Delete);
        QCOMPARE(g.pendingDeletes().size(), 1);
        g.setReadOnly(true);
        QVERIFY(g.pendingDeletes().isEmpty());
    }

    // Enter to the right may pass read-only columns as it passes hidden ones; the count footer
    // counts the lines whose first column holds a code.
    void enterPassesReadOnlyAndCountFooter()
    {
        LineGrid g;
        auto cols = lineColumns();
        cols[1].readOnly = true;
        cols[1].footer = GridColumn::Count;
        cols[4].readOnly = true;
        cols << GridColumn{.field = "memo", .title = "备注"};
        g.setColumns(cols);
        g.setFooterVisible(true);
        QCOMPARE(g.footerText("name"), QString("0"));
        g.setCurrent(0, "code");
        g.enterMove();
        QCOMPARE(g.currentField(), QString("name"));
        g.setEnterPassesReadOnly(true);
        g.setCurrent(0, "code");
        g.enterMove();
        QCOMPARE(g.currentField(), QString("qty"));
        g.enterMove();
        QCOMPARE(g.currentField(), QString("memo"));
        g.setText(0, "code", "A1");
        g.enterMove();
        QCOMPARE(g.currentLine(), 1);
        QCOMPARE(g.currentField(), QString("code"));
        g.setLineCount(4);
        g.setText(2, "code", "A3");
        g.setText(3, "qty", "2");                                  // a line without a code
        QCOMPARE(g.footerText("name"), QString("2"));
    }

    void footerSums()
    {
        LineGrid g;
        g.setColumns(lineColumns());
        g.setFooterVisible(true);
        g.setLineCount(3);
        g.setText(0, "qty", "1.5");
        g.setText(1, "qty", "2.255");
        g.setText(2, "qty", "abc");
        QCOMPARE(g.sum("qty").toString(4), QString("3.7550"));
        QCOMPARE(g.footerText("qty"), QString("3.76"));
        const GridSnapshot s = g.snapshot();
        QCOMPARE(s.footer.value(0).toString(), QString("合计:"));
        QCOMPARE(s.footer.value(4).toDouble(), 3.755);
        QCOMPARE(s.rows.at(1).value(0).toInt(), 2);

        ResultGrid r;
        r.setColumns(resultColumns());
        r.setFooterVisible(true);
        r.setRows(resultRows());
        QCOMPARE(r.footerText(0), QString("记录数:3"));
        QCOMPARE(r.footerValue(1).toLongLong(), 6LL);
        QCOMPARE(r.footerText(2), QString("1,010.00"));
        QCOMPARE(r.footerText(3), QString("完"));
        QCOMPARE(r.model()->index(1, 2).data().toString(), QString("1,000.25"));
    }

    // A whole-number column holding fractions foots its exact sum rounded once, half away from
    // zero, never cut: 1.5 three times foots 5 (not 4, nor the 6 its rounded rows add to).
    void wholeNumberFooterRoundsOnce_data()
    {
        QTest::addColumn<QStringList>("held");
        QTest::addColumn<qlonglong>("foot");
        QTest::newRow("1.5 x 3") << QStringList{"1.5", "1.5", "1.5"} << 5LL;
        QTest::newRow("-1.5 x 3") << QStringList{"-1.5", "-1.5", "-1.5"} << -5LL;
        QTest::newRow("0.4 + 0.4") << QStringList{"0.4", "0.4"} << 1LL;
        QTest::newRow("2.4999") << QStringList{"2.4999"} << 2LL;
        QTest::newRow("9.99 - 0.49") << QStringList{"9.99", "-0.49"} << 10LL;
    }
    void wholeNumberFooterRoundsOnce()
    {
        QFETCH(QStringList, held);
        QFETCH(qlonglong, foot);
        ResultGrid r;
        r.setColumns({{.field = "num", .title = "数量", .kind = GridColumn::Integer, .footer = GridColumn::Sum}});
        r.setFooterVisible(true);
        QList<QVariantList> rows;
        for (const QString& v : held) rows << QVariantList{QVariant::fromValue(Fixed::fromString(v))};
        r.setRows(rows);
        QCOMPARE(r.footerValue(0).toLongLong(), foot);
        QCOMPARE(r.footerText(0), QString::number(foot));
        QCOMPARE(r.snapshot().footer.value(0).toLongLong(), foot);
    }

    // A footer wider than its column is shortened as a cell is, with "…" at its end: never by
    // its leading digits, which would show a smaller number than it holds (12 345 682.64 as
    // 2345682.64).
    void narrowFooterIsMarkedNotCut()
    {
        ResultGrid g;
        g.setColumns({{.field = "matno", .title = "编码"},
                      {.field = "je", .title = "金额", .kind = GridColumn::Number, .format = "0.00", .footer = GridColumn::Sum}});
        g.setFooterVisible(true);
        g.setRows({{"G1", 12345678.32}, {"G2", 4.32}});
        g.resize(500, 200);
        g.show();
        const auto* strip = g.findChild<ui::detail::FooterStrip*>("GridFooter");
        QVERIFY(strip);
        const QString full = g.footerText(1);
        QCOMPARE(full, QString("12345682.64"));
        g.setColumnWidth(1, 50);
        const QString shown = strip->shownText(1);
        QVERIFY2(shown.endsWith(QChar(0x2026)) && full.startsWith(shown.chopped(1)), qPrintable(shown));
        g.setColumnWidth(1, 300);
        QCOMPARE(strip->shownText(1), full);
    }

    // A click on a title sorts descending, a second click ascending; the current record stays current.
    void sortToggles()
    {
        ResultGrid g;
        g.setColumns(resultColumns());
        g.setRows(resultRows());
        g.resize(500, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        QVERIFY(g.locate("code", "c03"));
        auto click = [&](int c) {
            QHeaderView* h = g.horizontalHeader();
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, h->height() - 5));
        };
        click(2);
        QCOMPARE(g.sortColumn(), 2);
        QCOMPARE(g.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(columnTexts(g, 0), QStringList({"a02", "B01", "C03"}));
        QCOMPARE(g.value("code").toString(), QString("C03"));
        click(2);
        QCOMPARE(g.sortOrder(), Qt::AscendingOrder);
        QCOMPARE(columnTexts(g, 0), QStringList({"C03", "B01", "a02"}));
        click(0);   // text, case ignored
        QCOMPARE(g.sortOrder(), Qt::DescendingOrder);
        QCOMPARE(columnTexts(g, 0), QStringList({"C03", "B01", "a02"}));
        click(0);
        QCOMPARE(columnTexts(g, 0), QStringList({"a02", "B01", "C03"}));
        click(3);   // nulls first when ascending, last when descending
        QCOMPARE(columnTexts(g, 3).last(), QString());
    }

    // Money held as Fixed sorts by its exact value (nulls first when ascending); a shown row maps
    // back to the row it was given as, after any sort and after more rows were read; a grid
    // whose title sort is off keeps its order; the row colour follows its row, also in the
    // frozen column.
    void fixedSortSourceRowsAndColours()
    {
        ResultGrid g;
        g.setColumns({{.field = "code", .title = "编码", .footer = GridColumn::FixedText, .footerText = "记录数:"},
                      {.field = "name", .title = "名称", .footer = GridColumn::Count},
                      {.field = "money", .title = "金额", .kind = GridColumn::Number, .format = "#.##"},
                      {.field = "visits", .title = "人次", .kind = GridColumn::Integer, .format = "0",
                       .footer = GridColumn::Average}});
        g.setFooterVisible(true);
        const auto f = [](const char* v) { return QVariant::fromValue(Fixed::fromString(v)); };
        g.setRows({{"A", "甲", f("9.99"), 2}, {"B", "乙", f("100.00"), 5}, {"C", "丙", QVariant(), 1}, {"D", "丁", f("-0.01"), 1}});
        g.setFrozenColumns(1);
        g.setRowForeground([](const ResultGrid& grid, int row) {
            return Fixed::fromVariant(grid.value(row, "money")).isNegative() ? QColor(Qt::red) : QColor();
        });
        g.resize(500, 300);
        g.show();
        QVERIFY(QTest::qWaitForWindowExposed(&g));
        // The count beside its label stands alone; 9 visits over 4 rows are 2.25.
        QCOMPARE(g.footerText(1), QString("4"));
        QCOMPARE(g.footerText(3), QString("2"));
        g.toggleSort(2);
        QCOMPARE(columnTexts(g, 0), QStringList({"B", "A", "D", "C"}));
        g.toggleSort(2);
        QCOMPARE(columnTexts(g, 0), QStringList({"C", "D", "A", "B"}));
        QList<int> source;
        for (int r = 0; r < g.rowCount(); ++r) source << g.sourceRow(r);
        QCOMPARE(source, QList<int>({2, 3, 0, 1}));
        QCOMPARE(g.shownRow(3), 1);
        QCOMPARE(g.sourceRow(4), -1);
        // The red row is D wherever it stands, in the frozen column too.
        auto* frozen = g.findChild<QTableView*>("FrozenColumns");
        QVERIFY(frozen);
        for (int r = 0; r < g.rowCount(); ++r) {
            const bool red = g.valueAt(r, 0).toString() == "D";
            QCOMPARE(g.model()->index(r, 1).data(Qt::ForegroundRole).value<QBrush>().color() == Qt::red, red);
            QCOMPARE(frozen->model()->index(r, 0).data(Qt::ForegroundRole).isValid(), red);
        }
        // Off: a title click leaves the rows and their sources as they are.
        g.setTitleSort(false);
        QHeaderView* h = g.horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(1) + 5, h->height() - 5));
        QCOMPARE(columnTexts(g, 0), QStringList({"C", "D", "A", "B"}));
        QCOMPARE(g.sortColumn(), 2);
        // New rows: the count of the given rows goes on.
        g.setRows({{"X", "x", f("1"), 1}, {"Y", "y", f("2"), 1}});
        QCOMPARE(g.sourceRow(1), 1);
        g.toggleSort(2);
        QCOMPARE(g.sourceRow(0), 1);
    }

    void multiLevelTitlesInSnapshot()
    {
        ResultGrid g;
        g.setColumns(resultColumns());
        g.setFooterVisible(true);
        g.setRows(resultRows());
        g.setColumnVisible(3, false);
        QCOMPARE(g.groupHeader()->levels(), 2);
        const GridSnapshot s = g.snapshot();
        QCOMPARE(s.columns.size(), 4);
        QCOMPARE(s.columns.at(1).title, QString("销售|数量"));
        QCOMPARE(s.columns.at(2).title, QString("销售|金额"));
        QVERIFY(s.columns.at(2).numeric);
        QVERIFY(!s.columns.at(0).numeric);
        QVERIFY(!s.columns.at(3).visible);
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows.at(1).at(2).typeId(), QMetaType::Double);
        QCOMPARE(s.rows.at(1).at(2).toDouble(), 1000.25);
        QCOMPARE(s.rows.at(0).at(1).toLongLong(), 3LL);
        QCOMPARE(s.footer.at(0).toString(), QString("记录数:3"));
        QCOMPARE(s.footer.at(2).toDouble(), 1009.999999999 + 0.000000001);
    }

    // Deleting a saved line keeps its key for the save; the statement deletes just that row.
    void insertDeletePendingDeletes()
    {
        db::execute("create table tst_lines(ord integer primary key, code " + QString("varchar(20)") + ")");
        db::execute("insert into tst_lines(ord, code) values(7, 'A'), (8, 'B')");
        LineGrid g;
        g.setColumns(lineColumns());
        g.setLineTable("tst_lines");
        g.setLines(db::records("select ord, code from tst_lines order by ord"));
        QCOMPARE(g.lineCount(), 2);
        QCOMPARE(g.text(1, "code"), QString("B"));

        g.setCurrent(1, "code");
        QVERIFY(g.insertKey());   // a new line at the cursor
        QCOMPARE(g.lineCount(), 3);
        QCOMPARE(g.text(2, "code"), QString("B"));
        QCOMPARE(g.model()->index(2, 0).data().toInt(), 3);
        QVERIFY(g.deleteKey());   // the new line: nothing pending
        QVERIFY(g.pendingDeletes().isEmpty());
        g.setCurrent(0, "code");
        QTest::keyClick(&g, Qt::Key_Delete);
        QCOMPARE(g.lineCount(), 1);
        QCOMPARE(g.text(0, "code"), QString("B"));
        QCOMPARE(g.model()->index(0, 0).data().toInt(), 1);
        QCOMPARE(g.pendingDeletes().size(), 1);
        const QList<db::Stmt> st = g.pendingDeleteStatements();
        QCOMPARE(st.size(), 1);
        QCOMPARE(st.at(0).sql, QString("delete from tst_lines where ord=:ord"));
        db::runInTransaction(st);
        QCOMPARE(db::scalar("select count(*) from tst_lines").toInt(), 1);
        QVERIFY(db::exists("select 1 from tst_lines where ord=8"));

        // The only line goes: one empty line stays.
        QVERIFY(g.deleteLines(0, 5));
        QCOMPARE(g.lineCount(), 1);
        QVERIFY(g.lineIsEmpty(0));
        QCOMPARE(g.pendingDeletes().size(), 2);
        QVERIFY(!g.insertLines(3, 1));
        QVERIFY(!g.deleteLines(0, 0));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, g.setLineTable("x; drop table y"));
    }

    void widthKeys()
    {
        qrtest::ScriptedAnswerer ans;
        LineGrid g;
        g.setColumns(lineColumns());
        g.setWidthKey("TFRMTEST");
        g.setColumnWidth(1, 150);
        QTest::keyClick(&g, Qt::Key_S, Qt::AltModifier);
        QCOMPARE(ans.lastText(), QString("设置配置成功！"));
        g.setColumnWidth(1, 60);
        QTest::keyClick(&g, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(ans.lastText(), QString("读取配置成功！"));
        QCOMPARE(g.columnWidth(1), 150);
        QTest::keyClick(&g, Qt::Key_Delete, Qt::AltModifier);
        QCOMPARE(ans.lastText(), QString("删除配置成功！"));
        QCOMPARE(g.lineCount(), 1);
        g.setWidthKey("NEVERSAVED");
        QTest::keyClick(&g, Qt::Key_R, Qt::AltModifier);
        QCOMPARE(ans.lastText(), QString("ini文件不存在或当前配置不存在！"));
        QCOMPARE(ans.shown.last().icon, ui::Icon::Error);
    }

    void currentRecordAndFind()
    {
        ResultGrid g;
        g.setColumns(resultColumns());
        QList<int> seen;
        connect(&g, &ResultGrid::currentRowChanged, this, [&](int r) { seen << r; });
        g.setRows(resultRows());
        QCOMPARE(g.currentRow(), 0);
        QVERIFY(g.locate("CODE", "a02"));
        QCOMPARE(g.value("amount").toDouble(), 1000.25);
        QVERIFY(!g.locate("code", "zz"));
        QCOMPARE(seen.last(), 1);

        qrtest::ScriptedAnswerer ans;
        ans.dialogs << [](QDialog* d) {
            d->findChild<QLineEdit*>("EditFind")->setText("z");
            d->findChild<QComboBox*>("ComboColumn")->setCurrentIndex(0);   // all columns
            d->findChild<QPushButton*>("BtnFindNext")->click();
            return int(QDialog::Accepted);
        };
        QTest::keyClick(&g, Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(ans.dialogTitles, QStringList({"查找"}));
        QCOMPARE(g.currentRow(), 2);
        QVERIFY(!g.findNext("nothing"));
    }

    void openSqlAndColumnFilter()
    {
        ResultGrid g;
        g.setColumns(resultColumns());
        QVERIFY_THROWS_EXCEPTION(ui::GridError, ui::OpenSql(&g, "  "));
        QVERIFY_THROWS_EXCEPTION(ui::GridError, ui::OpenSql(&g, "select * from no_such_table"));
        QVERIFY(ui::OpenSql(&g, "select code, code as memo from Base_sdset where code <> :c order by code", {{"c", "x"}}));
        QVERIFY(g.rowCount() > 0);
        QVERIFY(g.valueAt(0, 1).isNull());   // the query has no qty

        qrtest::ScriptedAnswerer ans;
        ans.dialogs << [](QDialog* d) {
            auto* t = d->findChild<QTableWidget*>("ColumnList");
            if (t->rowCount() != 3) return int(QDialog::Rejected);   // column 1 left out by the caller
            t->item(2, 0)->setCheckState(Qt::Unchecked);
            return int(QDialog::Accepted);
        };
        QVERIFY(ui::GridColumnFilter(&g, {-1, 0, -1, -1}));
        QCOMPARE(ans.dialogTitles, QStringList({"列过滤"}));
        QVERIFY(g.isColumnVisible(0));
        QVERIFY(g.isColumnVisible(1));
        QVERIFY(!g.isColumnVisible(3));
        QVERIFY(!ui::GridColumnFilter(&g));   // cancelled
        QVERIFY(!g.isColumnVisible(3));
    }

    // Figures past what a double holds are shown as they are: rows read from the database, the
    // footer's sum of them, and a sum the database works out where it keeps numeric exactly
    // (PostgreSQL; SQLite works it out in a double).
    void figuresPastADoubleShownExactly()
    {
        db::execute(schema::expand("create temp table tfix(v {NUM})", db::engine()));
        for (int i = 0; i < 4; ++i)
            db::execute("insert into tfix(v) values(:v)", {{"v", QVariant::fromValue(Fixed::fromString("299999999999.9999"))}});
        const QList<GridColumn> columns{{.field = "v", .title = "金额", .kind = GridColumn::Number, .format = "#,0.00##",
                                         .footer = GridColumn::Sum}};
        ResultGrid rows;
        rows.setColumns(columns);
        rows.setFooterVisible(true);
        rows.load("select v from tfix");
        QCOMPARE(rows.model()->index(3, 0).data().toString(), QString("299,999,999,999.9999"));
        QCOMPARE(rows.footerText(0), QString("1,199,999,999,999.9996"));
        QCOMPARE(Fixed::fromVariant(rows.footerValue(0)).toString(4), QString("1199999999999.9996"));
        if (db::engine() != db::Engine::PostgreSQL) return;
        ResultGrid sum;
        sum.setColumns(columns);
        sum.load("select sum(v) as v from tfix");
        QCOMPARE(sum.model()->index(0, 0).data().toString(), QString("1,199,999,999,999.9996"));
    }

    // A sum past what the fixed-point type holds (eleven rows at the column's edge, as a stock
    // query of a large shop can show) foots exactly, without a word.
    void sumPastTheFixedPointTypeFoots()
    {
        const bool pg = db::engine() == db::Engine::PostgreSQL;
        const QString figure = pg ? "cast('99999999999999.9999' as numeric)" : "'99999999999999.9999'";
        ResultGrid rows;
        rows.setColumns({{.field = "v", .title = "金额", .kind = GridColumn::Number, .format = "#,0.00##",
                          .footer = GridColumn::Sum},
                         {.field = "w", .title = "数量", .kind = GridColumn::Number, .decimals = 2, .footer = GridColumn::Sum}});
        rows.setFooterVisible(true);
        rows.load("with recursive s(n) as (select 1 union all select n + 1 from s where n < 11) select " + figure
                  + " as v, " + figure + " as w from s");
        QCOMPARE(rows.rowCount(), 11);
        QCOMPARE(rows.footerText(0), QString("1,099,999,999,999,999.9989"));
        QCOMPARE(rows.footerText(1), QString("1100000000000000.00"));
    }

    // 100 000 rows load, sum and sort well within human patience.
    void hundredThousandRows()
    {
        ResultGrid g;
        g.setColumns({{.field = "n", .title = "序号", .kind = GridColumn::Integer, .footer = GridColumn::Sum},
                      {.field = "name", .title = "名称", .width = 120, .footer = GridColumn::Count},
                      {.field = "amount", .title = "金额", .kind = GridColumn::Number, .footer = GridColumn::Sum}});
        g.setFooterVisible(true);
        g.setFrozenColumns(1);
        g.resize(600, 400);
        g.show();
        QElapsedTimer t;
        t.start();
        g.load("with recursive s(n) as (select 1 union all select n + 1 from s where n < 100000) "
               "select n, 'name' || CAST(n AS varchar(10)) as name, n * 0.25 as amount from s");
        const qint64 loadMs = t.elapsed();
        QCOMPARE(g.rowCount(), 100000);
        QCOMPARE(g.footerValue(0).toLongLong(), 5000050000LL);
        QCOMPARE(g.footerText(1), QString("记录数:100000"));
        QCOMPARE(g.footerValue(2).toDouble(), 1250012500.0);
        t.restart();
        g.toggleSort(1);
        g.toggleSort(2);
        QCoreApplication::processEvents();
        const qint64 sortMs = t.elapsed();
        QCOMPARE(g.valueAt(0, 0).toLongLong(), 100000LL);
        qInfo("100000 rows: load %lld ms, two sorts %lld ms", loadMs, sortMs);
        QVERIFY2(loadMs < 15000, "load too slow");
        QVERIFY2(sortMs < 10000, "sort too slow");
    }

    // Screenshots for a look by eye: set QR_SHOTS to a folder.
    void screenshots()
    {
        const QString dir = qEnvironmentVariable("QR_SHOTS");
        if (dir.isEmpty()) QSKIP("QR_SHOTS not set");
        LineGrid lg;
        lg.setColumns(lineColumns());
        lg.setFooterVisible(true);
        lg.setLineCount(4);
        const QStringList names{"可乐", "雪碧", "矿泉水", "面包"};
        for (int i = 0; i < 4; ++i) {
            lg.setText(i, "code", QString("A%1").arg(i + 1, 3, 10, QChar('0')));
            lg.setText(i, "name", names.at(i));
            lg.setText(i, "qty", QString::number(i + 1.5));
            lg.setText(i, "price", "2.5000");
        }
        lg.resize(520, 220);
        lg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&lg));
        lg.grab().save(dir + "/linegrid.png");

        ResultGrid rg;
        rg.setColumns(resultColumns());
        rg.setFooterVisible(true);
        rg.setRows(resultRows());
        rg.setFrozenColumns(1);
        rg.toggleSort(2);
        rg.resize(420, 200);
        rg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&rg));
        rg.grab().save(dir + "/resultgrid.png");
        rg.resize(260, 200);
        QTest::qWait(50);
        rg.horizontalScrollBar()->setValue(rg.horizontalScrollBar()->maximum());
        QTest::qWait(50);
        rg.grab().save(dir + "/resultgrid_scrolled.png");
    }
};

QR_TEST_MAIN(TestGrids)
#include "tst_grids.moc"
