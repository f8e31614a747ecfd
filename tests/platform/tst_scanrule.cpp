#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/TypedText.h"
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

// A scan in a box or cell that holds a number is refused however the entry ends, and a scanner
// is known by its pace. The bench is a window as the rule meets it: a barcode field, a tender box
// holding 1.00, a free-text box, a code box, a line grid (quantity, price, remark), a tool button
// 保存 and the window's key F2.
namespace {

const QString kScan = QStringLiteral("6901234567892");

struct Bench {
    QWidget window;
    QLineEdit* barcode = new QLineEdit(&window);
    QLineEdit* box = new QLineEdit(&window);
    QLineEdit* text = new QLineEdit(&window);
    QLineEdit* code = new QLineEdit(&window);
    LineGrid* grid = new LineGrid(&window);
    QToolButton* save = new QToolButton(&window);
    int saved = 0, keyed = 0, looked = 0;
    QStringList lookedUp;

    Bench()
    {
        barcode->setObjectName("EdtBarcode");
        box->setObjectName("EdtZ_XJ");
        text->setObjectName("Edtremark");
        code->setObjectName("Edt_code");
        save->setText(QStringLiteral("保存"));
        ui::installKeyFilter(box, 4, false);
        ui::installCodeFilter(code);
        grid->setColumns({{.field = "qty", .title = QStringLiteral("数量"), .kind = GridColumn::Number, .decimals = 2},
                          {.field = "price", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .decimals = 4},
                          {.field = "remark", .title = QStringLiteral("备注")}});
        grid->setText(0, "qty", "2");
        grid->setText(0, "price", "9.99");
        grid->setText(0, "remark", QStringLiteral("少冰"));
        box->setText("1.00");
        text->setText(QStringLiteral("备注"));
        auto* lay = new QVBoxLayout(&window);
        for (QWidget* w : std::initializer_list<QWidget*>{barcode, box, text, code, grid, save}) lay->addWidget(w);
        // Both commit an open cell first, as a window's save does.
        QObject::connect(save, &QToolButton::clicked, &window, [this] {
            if (commitCell()) ++saved;
        });
        auto* f2 = new QShortcut(QKeySequence(Qt::Key_F2), &window);
        QObject::connect(f2, &QShortcut::activated, &window, [this] {
            if (commitCell()) ++keyed;
        });
        QObject::connect(barcode, &QLineEdit::returnPressed, &window, [this] {
            ++looked;
            lookedUp << barcode->text();
        });
        window.resize(600, 400);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }

    // The entry open in the window ends first, active or not; a refusal stops the action.
    bool commitCell() { return ui::endOpenEntry(&window); }

    // The keys typed into the box or the grid's cell (field), the focus where they go.
    void type(const QString& where, const QString& keys)
    {
        if (where == QLatin1String("box")) {
            box->setFocus();
            box->selectAll();
        } else {
            grid->setFocus();
            grid->setCurrent(0, where);
        }
        for (const QChar ch : keys) QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
    }

    void end(const QString& how)
    {
        QWidget* f = QApplication::focusWidget();
        if (how == QLatin1String("enter")) QTest::keyClick(f, Qt::Key_Return);
        else if (how == QLatin1String("tab")) QTest::keyClick(f, Qt::Key_Tab);
        else if (how == QLatin1String("backtab")) QTest::keyClick(f, Qt::Key_Backtab);
        else if (how == QLatin1String("click")) QTest::mouseClick(text, Qt::LeftButton);
        else if (how == QLatin1String("tool")) QTest::mouseClick(save, Qt::LeftButton);
        else if (how == QLatin1String("f2")) QTest::keyClick(f, Qt::Key_F2);
        qrtest::settle();
    }

    QString value(const QString& where) const { return where == QLatin1String("box") ? box->text() : grid->text(0, where); }
};

const QStringList kEndings{"enter", "tab", "backtab", "click", "tool", "f2"};

} // namespace

class TestScanRule : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { ui::stopWatchingScanBursts(); }

    // Each shape of a scan × each way an entry ends, in a tender box and in number cells: refused
    // aloud once, the value before the entry kept, the cell's editor closed, neither 保存 nor F2
    // run, the keyboard in the barcode field. Digits of a scan beyond the box's places count.
    void scanRefusedWhateverEndsIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("said");      // the text the refusal quotes
        QTest::addColumn<bool>("barcodeWord");  // the refusal names the barcode field
        struct Input {
            const char* name;
            QString typed, said;
            bool scan;
        };
        const QList<Input> inputs{
            {"EAN-13", kScan, kScan, true},
            {"EAN-8", "69012345", "69012345", true},
            {"minus before", "-" + kScan, "-" + kScan, true},
            {"2.5 before", "2.5" + kScan, "2.56" + kScan.mid(1), true},
            {"18 digits, leading zeros", "000000001234567890", "000000001234567890", true},
        };
        for (const QString& where : {QStringLiteral("box"), QStringLiteral("qty")})
            for (const Input& in : inputs)
                for (const QString& how : kEndings)
                    QTest::newRow(qPrintable(where + " " + in.name + " " + how)) << where << in.typed << how << in.said << in.scan;
        // A price keeps four places: "2.5" and a scan is still more than it keeps.
        QTest::newRow("price 2.5 before tab") << "price" << "2.5" + kScan << "tab" << "2.5690" + kScan.mid(3) << true;
    }
    void scanRefusedWhateverEndsIt()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QString, said);
        QFETCH(bool, barcodeWord);
        qrtest::ScriptedAnswerer a;
        Bench b;
        const QString before = b.value(where);
        b.type(where, typed);
        b.end(ending);
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith("\"" + said + "\" 不是有效的数字"), qPrintable(a.texts()[0]));
        QCOMPARE(a.texts()[0].contains(QStringLiteral("条形码")), barcodeWord);
        QCOMPARE(b.value(where), before);
        QVERIFY(!qrtest::gridEditor(b.grid));
        QCOMPARE(b.saved, 0);
        QCOMPARE(b.keyed, 0);
        QCOMPARE(QApplication::focusWidget(), b.barcode);
    }

    // What a shop types is still taken, however the entry ends: a large number with its point,
    // seven digits, a sign on a number, a price's four places.
    void numbersTakenWhateverEndsIt_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("value");
        for (const QString& how : kEndings) {
            QTest::newRow(qPrintable("large with its point " + how)) << "box" << "12345678.0" << how << "12345678.0";
            QTest::newRow(qPrintable("seven digits " + how)) << "qty" << "6901234" << how << "6901234.00";
            QTest::newRow(qPrintable("a return " + how)) << "qty" << "-1.5" << how << "-1.50";
            QTest::newRow(qPrintable("four places " + how)) << "price" << "2.5699" << how << "2.5699";
        }
    }
    void numbersTakenWhateverEndsIt()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QString, value);
        qrtest::ScriptedAnswerer a;
        Bench b;
        b.type(where, typed);
        b.end(ending);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        if (where == QLatin1String("box")) QCOMPARE(b.box->text(), value);
        else QCOMPARE(Fixed::fromString(b.grid->text(0, where)), Fixed::fromString(value));
        QCOMPARE(b.saved, ending == QLatin1String("tool") ? 1 : 0);
        QCOMPARE(b.keyed, ending == QLatin1String("f2") ? 1 : 0);
    }

    // A refused scan puts back what the box holds now: a number taken by an entry that left the
    // focus in the box (a tool button, a window's key, a refusal), or a value the program put there
    // since; not what the box held when it took the focus.
    void scanPutsBackWhatTheBoxHolds_data()
    {
        QTest::addColumn<QString>("first");    // typed, then ended by the tool button or F2
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("shown");    // set by the program after it ("" for none)
        QTest::addColumn<QString>("held");
        QTest::newRow("taken by the tool button") << "7" << "tool" << "" << "7";
        QTest::newRow("taken by F2") << "7" << "f2" << "" << "7";
        QTest::newRow("refused first") << "1..5" << "tool" << "" << "1.00";
        QTest::newRow("set by the program") << "" << "" << "3.00" << "3.00";
        QTest::newRow("taken, then set by the program") << "7" << "tool" << "3.00" << "3.00";
        // The dropped digit belonged to the first entry: the scan after it is judged as typed.
        QTest::newRow("a digit beyond the places first") << "1.005" << "tool" << "" << "1.00";
        QTest::newRow("a number read from its commas first") << "12,345,678" << "f2" << "" << "12345678";
    }
    void scanPutsBackWhatTheBoxHolds()
    {
        QFETCH(QString, first);
        QFETCH(QString, ending);
        QFETCH(QString, shown);
        QFETCH(QString, held);
        qrtest::ScriptedAnswerer a;
        Bench b;
        b.box->setFocus();
        if (!first.isEmpty()) {
            b.type("box", first);
            b.end(ending);
        }
        if (!shown.isEmpty()) b.box->setText(shown);
        QCOMPARE(QApplication::focusWidget(), b.box);
        QCOMPARE(b.box->text(), held);
        a.clear();
        b.type("box", kScan);
        b.end("tab");
        QCOMPARE(a.texts().size(), 1);
        QCOMPARE(b.box->text(), held);
    }

    // A scan left standing while the focus steps away and back (the box's context menu opened
    // and closed, another window activated and this one again) is the same entry: whatever ends
    // it then refuses it, and neither 保存 nor F2 runs.
    void scanSurvivesAFocusStep_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("ending");
        for (const QString& where : {QStringLiteral("box"), QStringLiteral("qty")})
            for (const QString& step : {QStringLiteral("menu"), QStringLiteral("window")})
                for (const QString& how : kEndings)
                    QTest::newRow(qPrintable(where + " " + step + " " + how)) << where << step << how;
    }
    void scanSurvivesAFocusStep()
    {
        QFETCH(QString, where);
        QFETCH(QString, step);
        QFETCH(QString, ending);
        qrtest::ScriptedAnswerer a;
        Bench b;
        const QString before = b.value(where);
        b.type(where, kScan);
        QWidget* box = QApplication::focusWidget();
        if (step == QLatin1String("menu")) qrtest::contextMenuAndBack(box);
        else qrtest::otherWindowAndBack(&b.window);
        QCOMPARE(QApplication::focusWidget(), box);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        b.end(ending);
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith("\"" + kScan + "\" 不是有效的数字"), qPrintable(a.texts()[0]));
        QCOMPARE(b.value(where), before);
        QCOMPARE(b.saved, 0);
        QCOMPARE(b.keyed, 0);
    }

    // An entry left open while another window has the keyboard, then 保存 clicked in its window:
    // judged exactly as when the window is active, in a box and in a cell; a refusal saves nothing,
    // and what is taken is what the save reads.
    void entryOpenInAWindowNotActive_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("said");      // the refusal's start; empty: taken
        QTest::addColumn<QString>("held");
        const QString scan = "\"" + kScan + "\" 不是有效的数字";
        const QString point = QStringLiteral("\".\" 不是有效的数字");
        QTest::newRow("box, scan") << "box" << kScan << scan << "1.00";
        QTest::newRow("box, lone point") << "box" << "." << point << "1.00";
        QTest::newRow("box, decimal comma") << "box" << "12,5" << "" << "12.5";
        QTest::newRow("cell, scan") << "qty" << kScan << scan << "2";
        QTest::newRow("cell, lone point") << "qty" << "." << point << "2";
        QTest::newRow("cell, figure") << "qty" << "1.5" << "" << "1.5";
    }
    void entryOpenInAWindowNotActive()
    {
        QFETCH(QString, where);
        QFETCH(QString, typed);
        QFETCH(QString, said);
        QFETCH(QString, held);
        qrtest::ScriptedAnswerer a;
        Bench b;
        b.type(where, typed);
        QWidget* open = QApplication::focusWidget();
        const auto other = qrtest::anotherWindowActive();
        QVERIFY(other);
        QCOMPARE(b.window.focusWidget(), open);
        QString read;
        QObject::connect(b.save, &QToolButton::clicked, &b.window, [&] { read = b.value(where); });
        QTest::mouseClick(b.save, Qt::LeftButton);
        qrtest::settle();
        QCOMPARE(b.value(where), held);
        if (said.isEmpty()) {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
            QCOMPARE(b.saved, 1);
            QCOMPARE(read, held);
            return;
        }
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith(said), qPrintable(a.texts()[0]));
        QCOMPARE(b.saved, 0);
    }

    // The press of a key whose shortcut ended a refused scan is eaten once wherever it arrives
    // (the refusal moved the focus to the barcode field; a press may reach any widget), and the
    // next press of that key is the clerk's again, however soon it comes.
    void refusedKeyEatenOnceWherever_data()
    {
        QTest::addColumn<QString>("to");
        QTest::newRow("the barcode field") << "barcode";
        QTest::newRow("the grid") << "grid";
        QTest::newRow("the window") << "window";
    }
    void refusedKeyEatenOnceWherever()
    {
        QFETCH(QString, to);
        qrtest::ScriptedAnswerer a;
        Bench b;
        // The rule alone, without the number gate of the shared key filter.
        auto* alone = new QLineEdit(&b.window);
        alone->show();
        ui::refuseScans(alone);
        alone->setFocus();
        qrtest::typeKeys(alone, kScan);
        QWidget* target = to == QLatin1String("barcode") ? static_cast<QWidget*>(b.barcode)
                          : to == QLatin1String("grid")  ? static_cast<QWidget*>(b.grid)
                                                         : &b.window;
        // Each press counted once, though it goes on from a box to its window.
        struct Presses : QObject {
            int seen = 0;
            const QEvent* last = nullptr;
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F5 && e != last) {
                    last = e;
                    ++seen;
                }
                return false;
            }
        } presses;
        target->installEventFilter(&presses);
        if (target != b.barcode) b.barcode->installEventFilter(&presses);
        // The key's shortcut pass at the box, then its press where the focus went: no event loop
        // between them, nor before the next press.
        QKeyEvent over(QEvent::ShortcutOverride, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(alone, &over);
        QCOMPARE(a.texts().size(), 1);
        QVERIFY2(a.texts()[0].startsWith("\"" + kScan + "\""), qPrintable(a.texts()[0]));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QCOMPARE(presses.seen, 0);
        // The next press, in a box the rule watches.
        QKeyEvent again(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        QApplication::sendEvent(b.barcode, &again);
        QCOMPARE(presses.seen, 1);
        // Nor is anything left for a box typed into later.
        qrtest::settle();
        alone->setFocus();
        QKeyEvent later(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        alone->installEventFilter(&presses);
        QApplication::sendEvent(alone, &later);
        QCOMPARE(presses.seen, 2);
    }

    // The words fit where the scan was typed: the barcode field named only in a window that has
    // one; the point offered only where the figure with ".0" would be taken (not in a percentage,
    // not past the whole places a figure column keeps).
    void scanWordsFitTheBox_data()
    {
        QTest::addColumn<QString>("box");     // tender, percent, count, alone (a window without barcode field), qty
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("barcodeWord");
        QTest::addColumn<bool>("pointHint");
        QTest::newRow("tender") << "tender" << kScan << true << true;
        QTest::newRow("tender, leading zeros") << "tender" << "00000006901234567892" << true << false;
        QTest::newRow("percent") << "percent" << kScan << true << false;
        QTest::newRow("whole count") << "count" << "69012345" << true << true;
        QTest::newRow("whole count beyond any count") << "count" << "138383305648" << true << false;
        QTest::newRow("no barcode field") << "alone" << kScan << false << true;
        QTest::newRow("a line's count") << "qty" << kScan << true << true;
        QTest::newRow("a line's count, leading zeros") << "qty" << "00000006901234567892" << true << false;
    }
    void scanWordsFitTheBox()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, barcodeWord);
        QFETCH(bool, pointHint);
        qrtest::ScriptedAnswerer a;
        Bench b;
        QWidget alone;
        auto* single = new QLineEdit(&alone);
        ui::installKeyFilter(single, 4, false);
        if (box == QLatin1String("percent")) ui::percentBox(b.box);
        auto* count = new QLineEdit(&b.window);
        ui::installKeyFilter(count, 2, ui::KeyRules{.noMinus = true});
        count->show();
        QLineEdit* target = box == QLatin1String("alone") ? single : box == QLatin1String("count") ? count : b.box;
        if (box == QLatin1String("qty")) {
            b.type("qty", typed);
        } else {
            if (box == QLatin1String("alone")) {
                alone.show();
                alone.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&alone));
            }
            target->setFocus();
            target->selectAll();
            for (const QChar ch : typed) QTest::keyClick(target, ch.toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        qrtest::settle();
        QCOMPARE(a.texts().size(), 1);
        const QString said = a.texts()[0];
        QVERIFY2(said.startsWith("\"" + typed + "\" 不是有效的数字"), qPrintable(said));
        QCOMPARE(said.contains(QStringLiteral("请在条形码栏扫描")), barcodeWord);
        QCOMPARE(said.contains(QStringLiteral("请带小数点输入")), pointHint);
    }

    // A scanner's burst into a date box is no date, though an EAN-8 has a date's eight digits:
    // refused aloud with the date's own words, the box as it was, the scan in the barcode field.
    // The same eight digits at a hand's pace are the date; more digits than a date has are no
    // date at any pace, said once.
    void dateBoxesRefuseScans_data()
    {
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QDate>("kept");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("inBarcode");
        const QDate before(2026, 3, 5);
        for (const QString& how : {QStringLiteral("enter"), QStringLiteral("tab")}) {
            QTest::newRow(qPrintable("EAN-8 burst, " + how)) << 4 << "96385074" << how << before << true << "96385074";
            QTest::newRow(qPrintable("EAN-13 burst, " + how)) << 4 << "2012345678901" << how << before << true << "2012345678901";
            QTest::newRow(qPrintable("EAN-13 by hand, " + how)) << 150 << "2000123012345" << how << before << true << "";
            QTest::newRow(qPrintable("a date by hand, " + how)) << 150 << "20261216" << how << QDate(2026, 12, 16) << false << "";
        }
    }
    void dateBoxesRefuseScans()
    {
        QFETCH(int, gap);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QDate, kept);
        QFETCH(bool, refused);
        QFETCH(QString, inBarcode);
        qrtest::ScriptedAnswerer a;
        Bench b;
        auto* date = new ui::DateBox(&b.window);
        date->setDate(QDate(2026, 3, 5));
        date->show();
        ui::watchScanBursts([gap, now = qint64(0)]() mutable { return now += gap; });
        date->setFocus();
        date->findChild<QLineEdit*>()->selectAll();
        for (const QChar ch : typed) QTest::keyClick(date, ch.toLatin1());
        QTest::keyClick(date, ending == QLatin1String("tab") ? Qt::Key_Tab : Qt::Key_Return);
        qrtest::settle();
        QCOMPARE(a.texts(), refused ? QStringList{QStringLiteral("输入的日期不存在,请重新输入！")} : QStringList{});
        QCOMPARE(date->date(), kept);
        QCOMPARE(b.barcode->text(), inBarcode);
        QCOMPARE(b.looked, 0);
    }

    // A number read from its commas looks like a scan as the box shows it; taken, it is no scan
    // when the box is left later with nothing typed, nor when the focus comes back and goes.
    void aNumberTakenIsNoScanLater()
    {
        qrtest::ScriptedAnswerer a;
        Bench b;
        b.type("box", "12,345,678");
        b.end("tool");
        QCOMPARE(b.box->text(), QStringLiteral("12345678"));
        b.end("click");
        b.box->setFocus();
        b.end("click");
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(b.box->text(), QStringLiteral("12345678"));
    }

    // A commit step of a window's own asks the rule: a scan standing in a box or an open cell is
    // refused there (the box as before, the cell's editor closed), a number is left to the step.
    void commitStepAsksTheRule()
    {
        qrtest::ScriptedAnswerer a;
        Bench b;
        b.type("box", kScan);
        QVERIFY(ui::refuseIfScan(b.box));
        QCOMPARE(b.box->text(), QStringLiteral("1.00"));
        b.type("qty", "-" + kScan);
        QLineEdit* editor = qrtest::gridEditor(b.grid);
        QVERIFY(editor);
        QVERIFY(ui::refuseIfScan(editor));
        qrtest::settle();
        QVERIFY(!qrtest::gridEditor(b.grid));
        QCOMPARE(b.grid->text(0, "qty"), QStringLiteral("2"));
        QCOMPARE(a.texts().size(), 2);
        b.type("box", "12.5");
        QVERIFY(!ui::refuseIfScan(b.box));
        QCOMPARE(b.box->text(), QStringLiteral("12.5"));
        QCOMPARE(a.texts().size(), 2);
    }

    // A whole-number box that holds a serial takes eight digits; one that holds a count does not.
    void serialsAreNumbers()
    {
        qrtest::ScriptedAnswerer a;
        QWidget w;
        auto* serial = new QLineEdit(&w);
        auto* count = new QLineEdit(&w);
        for (QLineEdit* e : {serial, count}) ui::installKeyFilter(e, 2, ui::KeyRules{.noMinus = true});
        ui::holdsSerial(serial);
        w.show();
        for (QLineEdit* e : {serial, count}) {
            e->setFocus();
            QTest::keyClicks(e, "20260001");
            QTest::keyClick(e, Qt::Key_Return);
        }
        QCOMPARE(serial->text(), QStringLiteral("20260001"));
        QCOMPARE(count->text(), QString());
        QCOMPARE(a.texts().size(), 1);
    }

    // A barcode typed into a remark cell that hands barcodes on is looked up in the barcode field,
    // the remark as it was; a text that is no barcode (a telephone number) is the remark.
    void remarkHandsBarcodesOn_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("remark");
        QTest::addColumn<QStringList>("looked");
        QTest::newRow("barcode, Enter") << kScan << "enter" << QStringLiteral("少冰") << QStringList{kScan};
        QTest::newRow("barcode, Tab") << kScan << "tab" << QStringLiteral("少冰") << QStringList{kScan};
        QTest::newRow("telephone") << "13812345678" << "enter" << "13812345678" << QStringList{};
    }
    void remarkHandsBarcodesOn()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QString, remark);
        QFETCH(QStringList, looked);
        qrtest::ScriptedAnswerer a;
        Bench b;
        ui::scanIntoBarcode(b.grid, "remark", [](const QString& t) { return t == kScan; });
        b.type("remark", typed);
        b.end(ending);
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(b.grid->text(0, "remark"), remark);
        QCOMPARE(b.lookedUp, looked);
    }

    // At a scanner's pace (keys 4 ms apart on the test's clock) a burst into a number box or cell
    // is refused whatever ends it, even with a point in it, and lands in the barcode field; into
    // free text it is looked up in the barcode field, the text kept; into the barcode field Tab
    // ends it as Enter does; a code box takes it. At a hand's pace (150 ms) the shape rule alone.
    void scannerPace_data()
    {
        QTest::addColumn<QString>("where");     // box, qty, text, code, barcode
        QTest::addColumn<int>("gap");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("kept");      // the box's or cell's text afterwards
        QTest::addColumn<QStringList>("looked");
        QTest::addColumn<QString>("inBarcode");
        const QStringList none;
        for (const QString& how : {QStringLiteral("enter"), QStringLiteral("tab")}) {
            QTest::newRow(qPrintable("burst into a tender, " + how)) << "box" << 4 << kScan << how << true << "1.00" << none << kScan;
            QTest::newRow(qPrintable("burst into a count, " + how)) << "qty" << 4 << kScan << how << true << "2" << none << kScan;
            QTest::newRow(qPrintable("burst into free text, " + how))
                << "text" << 4 << kScan << how << false << QStringLiteral("备注") << QStringList{kScan} << kScan;
            QTest::newRow(qPrintable("burst into the barcode field, " + how))
                << "barcode" << 4 << kScan << how << false << kScan << QStringList{kScan} << kScan;
            QTest::newRow(qPrintable("burst into a code box, " + how)) << "code" << 4 << "A1234567" << how << false << "A1234567" << none << "";
        }
        QTest::newRow("a burst with a point") << "box" << 4 << "1234567.89" << "tab" << true << "1.00" << none << "1234567.89";
        QTest::newRow("hand: a large number") << "box" << 150 << "12345678.0" << "tab" << false << "12345678.0" << none << "";
        QTest::newRow("hand: digits into free text") << "text" << 150 << kScan << "tab" << false << kScan << none << "";
        QTest::newRow("hand: the barcode field, Tab") << "barcode" << 150 << kScan << "tab" << false << kScan << none << kScan;
        QTest::newRow("burst too short") << "text" << 4 << "1234567" << "enter" << false << "1234567" << none << "";
    }
    void scannerPace()
    {
        QFETCH(QString, where);
        QFETCH(int, gap);
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(bool, refused);
        QFETCH(QString, kept);
        QFETCH(QStringList, looked);
        QFETCH(QString, inBarcode);
        qrtest::ScriptedAnswerer a;
        Bench b;
        ui::watchScanBursts([gap, now = qint64(0)]() mutable { return now += gap; });
        QLineEdit* target = where == QLatin1String("text") ? b.text
                            : where == QLatin1String("code") ? b.code
                            : where == QLatin1String("barcode") ? b.barcode
                                                                : nullptr;
        if (target) {
            target->setFocus();
            target->selectAll();
            for (const QChar ch : typed) QTest::keyClick(target, ch.toLatin1());
        } else {
            b.type(where, typed);
        }
        b.end(ending);
        if (refused) {
            QCOMPARE(a.texts().size(), 1);
            QVERIFY2(a.texts()[0].contains(QStringLiteral("条形码")), qPrintable(a.texts()[0]));
            QCOMPARE(QApplication::focusWidget(), b.barcode);
        } else {
            QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        }
        QCOMPARE(target ? target->text() : b.value(where), kept);
        QCOMPARE(b.lookedUp, looked);
        QCOMPARE(b.barcode->text(), inBarcode);
        QVERIFY(!qrtest::gridEditor(b.grid));
    }
};

QR_TEST_MAIN(TestScanRule)
#include "tst_scanrule.moc"
