#include "tests/common/TestHarness.h"
#include "tests/common/MouseRoads.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/TypedText.h"
#include "platform/ui/LineGrid.h"
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QToolButton>
#include <QAction>

// The key filters as tables: (kind, text, selection start, selection length, key) -> typed key.
class TestGridKeys : public QObject {
    Q_OBJECT

    static void columns()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");   // empty: rejected
    }
    static void check(QChar (*filter)(int, const ui::KeyContext&, QChar))
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, key);
        QFETCH(QString, result);
        const QChar out = filter(kind, ui::KeyContext{text, selStart, selLength}, key.at(0));
        QCOMPARE(out.isNull() ? QString() : QString(out), result);
    }

private slots:
    void editKeyCheck_data()
    {
        columns();
        // two decimals
        QTest::newRow("4: third place refused") << 4 << "12.34" << 5 << 0 << "5" << "";
        QTest::newRow("4: second place") << 4 << "12.3" << 4 << 0 << "4" << "4";
        QTest::newRow("4: before the point free") << 4 << "12.34" << 2 << 0 << "9" << "9";
        QTest::newRow("4: selected decimal replaced") << 4 << "12.34" << 4 << 1 << "9" << "9";
        QTest::newRow("4: second point") << 4 << "12.3" << 4 << 0 << "." << "";
        QTest::newRow("4: point replacing the point") << 4 << "12.3" << 1 << 2 << "." << ".";
        QTest::newRow("4: point leaving 3 places") << 4 << "1234" << 1 << 0 << "." << "";
        QTest::newRow("4: point leaving 2 places") << 4 << "1234" << 2 << 0 << "." << ".";
        QTest::newRow("4: letter") << 4 << "12" << 2 << 0 << "a" << "";
        QTest::newRow("4: space") << 4 << "12" << 2 << 0 << " " << "";
        QTest::newRow("4: backspace") << 4 << "12.34" << 5 << 0 << "\b" << "\b";
        // integers
        QTest::newRow("2: point") << 2 << "12" << 2 << 0 << "." << "";
        QTest::newRow("22: digit") << 22 << "12" << 2 << 0 << "7" << "7";
        // minus
        QTest::newRow("2: minus first") << 2 << "12" << 0 << 0 << "-" << "-";
        QTest::newRow("2: minus inside") << 2 << "12" << 1 << 0 << "-" << "";
        QTest::newRow("2: second minus") << 2 << "-12" << 0 << 0 << "-" << "";
        QTest::newRow("2: minus over the minus") << 2 << "-12" << 0 << 1 << "-" << "-";
        QTest::newRow("4: point over the minus") << 4 << "-12" << 0 << 1 << "." << "";
        // no decimal limit
        QTest::newRow("7: many places") << 7 << "1.123456" << 8 << 0 << "7" << "7";
        QTest::newRow("27: point anywhere") << 27 << "123456" << 1 << 0 << "." << ".";
        QTest::newRow("6: fifth place") << 6 << "1.1234" << 6 << 0 << "5" << "";
        // codes and free text
        QTest::newRow("0: underscore never") << 0 << "AB" << 2 << 0 << "_" << "";
        QTest::newRow("0: point never") << 0 << "AB" << 2 << 0 << "." << "";
        QTest::newRow("0: minus first") << 0 << "AB" << 0 << 0 << "-" << "";
        QTest::newRow("0: minus inside") << 0 << "AB" << 1 << 0 << "-" << "-";
        QTest::newRow("0: letter kept") << 0 << "" << 0 << 0 << "a" << "a";
        QTest::newRow("1: capital") << 1 << "" << 0 << 0 << "a" << "A";
        QTest::newRow("21: capital") << 21 << "X" << 1 << 0 << "z" << "Z";
        QTest::newRow("1: space") << 1 << "X" << 1 << 0 << " " << " ";
        // never
        QTest::newRow("quote 1") << 1 << "AB" << 2 << 0 << "'" << "";
        QTest::newRow("quote 4") << 4 << "1" << 1 << 0 << "'" << "";
        QTest::newRow("double-byte") << 1 << "" << 0 << 0 << "中" << "";
        QTest::newRow("ctrl-c") << 1 << "" << 0 << 0 << "\x03" << "";
        // other kinds: number rules with no decimals, letters pass
        QTest::newRow("9: letter") << 9 << "" << 0 << 0 << "q" << "q";
        QTest::newRow("9: point inside") << 9 << "12" << 1 << 0 << "." << "";
        QTest::newRow("9: point at the end") << 9 << "12" << 2 << 0 << "." << ".";
    }
    void editKeyCheck() { check(&ui::editKeyCheck); }

    void keyPressFilter_data()
    {
        columns();
        QTest::newRow("0: underscore inside") << 0 << "AB" << 2 << 0 << "_" << "_";
        QTest::newRow("0: underscore first") << 0 << "" << 0 << 0 << "_" << "";
        QTest::newRow("0: point") << 0 << "AB" << 2 << 0 << "." << "";
        QTest::newRow("0: double-byte") << 0 << "AB" << 2 << 0 << "中" << "";
        QTest::newRow("1: double-byte") << 1 << "AB" << 2 << 0 << "中" << "中";
        QTest::newRow("1: point first") << 1 << "" << 0 << 0 << "." << "";
        QTest::newRow("1: lower case kept") << 1 << "" << 0 << 0 << "a" << "a";
        QTest::newRow("24: third place") << 24 << "1.23" << 4 << 0 << "4" << "";
        QTest::newRow("7: fifth place") << 7 << "1.1234" << 6 << 0 << "5" << "5";
        QTest::newRow("7: sixth place") << 7 << "1.12345" << 7 << 0 << "6" << "";
        QTest::newRow("2: letter") << 2 << "1" << 1 << 0 << "x" << "";
        QTest::newRow("control passes") << 2 << "1" << 1 << 0 << "\r" << "\r";
        QTest::newRow("quote in free kind") << 29 << "" << 0 << 0 << "'" << "";
        QTest::newRow("free kind") << 29 << "" << 0 << 0 << "_" << "_";
    }
    void keyPressFilter() { check(&ui::keyPressFilter); }

    // The filter on a real edit box: capitals, rejected keys, and the negative-entry switch.
    void editBoxFilter()
    {
        qrtest::ScriptedAnswerer a;
        QLineEdit code, amount;
        ui::installKeyFilter(&code, 1);
        ui::installKeyFilter(&amount, 4, true, true);
        QTest::keyClicks(&code, "ab'c_d");
        QCOMPARE(code.text(), QString("ABCD"));
        QTest::keyClicks(&amount, "-12.345");
        QCOMPARE(amount.text(), QString("-12.34"));
        amount.clear();
        ui::setMinusRestricted(true);
        QTest::keyClicks(&amount, "-5");
        QCOMPARE(amount.text(), QString("-5"));
        QVERIFY(a.texts().isEmpty());
        QTest::keyClick(&amount, Qt::Key_Return);
        ui::setMinusRestricted(false);
        QCOMPARE(amount.text(), QString());
        QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
    }

    // Text that arrives at once (a paste by keys, the context menu, the middle button or a drop, an
    // input method's commit of several characters) is taken whole or refused aloud, the box unchanged: a character
    // dropped from it would join its neighbours. Full-width characters are read as what they
    // stand for, commas as the shop writes them, a tab or line break in free text as a space. A
    // commit of one character is a typed key (a digit beyond the places is not typed).
    void textArrivingAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("guardMinus");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("arriving");
        QTest::addColumn<QString>("after");       // by the input method; "" with imRefused: the box unchanged
        QTest::addColumn<bool>("imRefused");
        QTest::addColumn<QString>("pasted");      // by a paste; "" for a refusal: the box unchanged
        QTest::addColumn<QString>("message");     // part of every message shown
        const QString noNumber = QStringLiteral("不是有效的数字");
        const QString notTaken = QStringLiteral("含有该项不能输入的字符");
        QTest::newRow("code") << 0 << false << "" << 0 << 0 << "-a'b.1 2级_\n" << "" << true << "" << notTaken;
        QTest::newRow("code, minus inside") << 0 << false << "AB" << 1 << 0 << "-x-" << "A-x-B" << false << "A-x-B"
                                            << "";
        QTest::newRow("code, full width") << 0 << false << "" << 0 << 0 << "ａｂ－１\n" << "ab-1" << false << "ab-1" << "";
        QTest::newRow("free text in capitals") << 1 << false << "" << 0 << 0 << "ab'c_d\tё" << "" << true << ""
                                               << notTaken;
        QTest::newRow("capitals") << 1 << false << "" << 0 << 0 << "ab cd" << "AB CD" << false << "AB CD" << "";
        QTest::newRow("two decimals") << 4 << false << "" << 0 << 0 << "-12.345" << "" << true << "" << noNumber;
        QTest::newRow("no third decimal") << 4 << false << "12.34" << 5 << 0 << "9" << "12.34" << false << ""
                                          << noNumber;
        QTest::newRow("over the selection") << 4 << false << "12.34" << 0 << 5 << "7.5x6" << "" << true << ""
                                            << noNumber;
        QTest::newRow("a number over the selection") << 4 << false << "12.34" << 0 << 5 << " 7.56 " << "7.56" << false
                                                     << "7.56" << "";
        QTest::newRow("decimal comma") << 4 << false << "" << 0 << 0 << "12,50" << "12.50" << false << "12.50" << "";
        QTest::newRow("thousands") << 4 << false << "" << 0 << 0 << "1,234.5" << "1234.5" << false << "1234.5" << "";
        QTest::newRow("thousands in a whole-number box") << 2 << false << "" << 0 << 0 << "12,345\r\n" << "12345"
                                                         << false << "12345" << "";
        QTest::newRow("integer with separators") << 2 << false << "" << 0 << 0 << "1,234.5" << "" << true << ""
                                                 << noNumber;
        QTest::newRow("a comma that is neither") << 6 << false << "" << 0 << 0 << "0,500" << "" << true << ""
                                                 << noNumber;
        QTest::newRow("full width") << 4 << false << "" << 0 << 0 << "１２。５" << "12.5" << false << "12.5" << "";
        QTest::newRow("full-width minus and space") << 6 << false << "" << 0 << 0 << "－3　0" << "" << true << ""
                                                    << noNumber;
        QTest::newRow("minus kept out") << 4 << true << "" << 0 << 0 << "-5" << "" << true << "" << noNumber;
        QTest::newRow("grid code kind") << 20 << false << "" << 0 << 0 << "a.b-1" << "" << true << "" << notTaken;
        QTest::newRow("whole-number cell keeps the point") << 22 << false << "" << 0 << 0 << "1.5" << "1.5" << false
                                                           << "1.5" << "";
        QTest::newRow("free text, a tab and a line break") << 29 << false << "" << 0 << 0 << "可乐\t大瓶\n"
                                                           << "可乐 大瓶" << false << "可乐 大瓶" << "";
        QTest::newRow("free text, a quote") << 29 << false << "" << 0 << 0 << "Jack's" << "" << true << ""
                                            << notTaken;
    }
    void textArrivingAtOnce()
    {
        QFETCH(int, kind);
        QFETCH(bool, guardMinus);
        QFETCH(QString, before);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, arriving);
        QFETCH(QString, after);
        QFETCH(bool, imRefused);
        QFETCH(QString, pasted);
        QFETCH(QString, message);
        const bool refused = pasted.isEmpty();
        if (refused) pasted = before;
        if (imRefused) after = before;
        ui::setMinusRestricted(guardMinus);
        auto cleanup = qScopeGuard([] { ui::setMinusRestricted(false); });
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* edit = new QLineEdit(&top);
        // Free text goes through KeyPressFilter, as a grid's text cell does.
        ui::installKeyFilter(edit, kind, kind != 29, guardMinus);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        auto prepare = [&] {
            edit->setText(before);
            if (selLength > 0) edit->setSelection(selStart, selLength);
            else edit->setCursorPosition(selStart);
        };
        QGuiApplication::clipboard()->setText(arriving);

        prepare();
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), pasted);

        prepare();
        QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(edit->text(), pasted);

        prepare();
        QInputMethodEvent commit;
        commit.setCommitString(arriving);
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->text(), after);

        prepare();
        QContextMenuEvent menuAsked(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(edit, &menuAsked);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction*> entries = menu->actions();
        const auto paste = std::find_if(entries.begin(), entries.end(),
                                        [](QAction* a) { return a->text().startsWith("&Paste"); });
        QVERIFY(paste != entries.end());
        (*paste)->trigger();
        menu->close();
        QCOMPARE(edit->text(), pasted);

        // The mouse's roads are a paste too, at the cursor: a drop, and the middle button's paste
        // of the selection where the platform keeps one.
        int mouseRoads = 0;
        if (selLength == 0) {
            prepare();
            QVERIFY(qrtest::dropText(edit, arriving) != Qt::MoveAction);
            QCOMPARE(edit->text(), pasted);
            ++mouseRoads;
            if (qrtest::hasSelection()) {
                prepare();
                qrtest::middlePaste(edit, arriving);
                QCOMPARE(edit->text(), pasted);
                ++mouseRoads;
            }
        }
        QCOMPARE(a.shown.size(), (refused ? 3 + mouseRoads : 0) + (imRefused ? 1 : 0));
        for (const QString& t : a.texts()) QVERIFY2(t.contains(message), qPrintable(t));
    }

    // A Chinese input mode types through the input method, a character at a time: full-width
    // digits, "。" for the point and "－" are what they stand for, in every number box, read so
    // where the entry ends.
    void inputMethodTyping_data()
    {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("text");
        QTest::newRow("gift 5。5") << "5。5" << "5.5";
        QTest::newRow("recharge 1０0") << "1０0" << "100";
        QTest::newRow("limit 800。5") << "800。5" << "800.5";
        QTest::newRow("full-width point") << "2．5" << "2.5";
        QTest::newRow("full-width minus") << "－30" << "-30";
        QTest::newRow("full-width comma") << "12，50" << "12.50";
    }
    void inputMethodTyping()
    {
        QFETCH(QString, committed);
        QFETCH(QString, text);
        qrtest::ScriptedAnswerer a;
        QLineEdit e;
        ui::installKeyFilter(&e, 4, false);
        for (const QChar c : committed) {
            QInputMethodEvent composing(QString(c), {});
            QApplication::sendEvent(&e, &composing);
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(&e, &commit);
        }
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), text);
        QCOMPARE(a.texts(), QStringList());
        // Typed as keys in full-width mode, the same.
        e.clear();
        qrtest::typeKeys(&e, committed);
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), text);
        QCOMPARE(a.texts(), QStringList());
    }

    // Keys typed into a number box, the entry ended by Enter. The whole text is read once: commas
    // as the shop writes them ("1,234", "12,50"), full-width digits and "。"; a point in a
    // whole-number box, a minus where none belongs, a space, a Chinese character, a second
    // separator or a comma that is neither is refused aloud and the box holds what it held (here
    // nothing), never the digits around it closed up. A letter is not typed and digits beyond
    // the places are not typed, as ever.
    void numberKeysTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("editCheck");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");     // the one message shown; "" for none
        const QString whole = QStringLiteral("只能输入整数！");
        auto noNumber = [](const QString& t) { return "\"" + t + "\" 不是有效的数字,请重新输入！"; };
        QTest::newRow("money") << 4 << true << "1,5" << "1.5" << "";
        QTest::newRow("price, key filter") << 6 << false << "12,50" << "12.50" << "";
        QTest::newRow("second separator") << 4 << true << "1.2,5" << "" << noNumber("1.2,5");
        QTest::newRow("grid money cell") << 24 << false << "9,99" << "9.99" << "";
        QTest::newRow("free text keeps the comma") << 29 << false << "a,b" << "a,b" << "";
        QTest::newRow("whole-number box") << 2 << true << "1.5" << "" << whole;
        QTest::newRow("whole-number box, comma") << 2 << false << "1,5" << "" << whole;
        QTest::newRow("whole-number cell") << 22 << false << "1.5" << "" << whole;
        // A fraction a figure would round away is still a fraction.
        QTest::newRow("whole-number box, six places") << 2 << true << "9.999999" << "" << whole;
        QTest::newRow("whole-number cell, six places") << 22 << false << "3.00001" << "" << whole;
        // Written right, but more whole places than any figure column keeps: said so.
        QTest::newRow("beyond the columns, a cell") << 24 << false << "-999999999999999.5" << ""
                                                    << QStringLiteral("\"-999999999999999.5\" 数值超出范围,请重新输入！");
        QTest::newRow("thousands, four places") << 6 << false << "1,234" << "1234" << "";
        QTest::newRow("thousands, three places") << 25 << false << "1,234" << "1234" << "";
        QTest::newRow("thousands and cents") << 4 << true << "1,234.50" << "1234.50" << "";
        QTest::newRow("two groups") << 24 << false << "12,345,678" << "12345678" << "";
        QTest::newRow("four places after a comma") << 6 << false << "1,2345" << "1.2345" << "";
        QTest::newRow("four places after a comma, two kept") << 4 << true << "1,2345" << "" << noNumber("1,2345");
        QTest::newRow("a comma before three digits after 0") << 6 << false << "0,500" << "" << noNumber("0,500");
        QTest::newRow("a quantity, 1234,567") << 25 << false << "1234,567" << "" << noNumber("1234,567");
        QTest::newRow("a group too long") << 6 << false << "1,234,5678" << "" << noNumber("1,234,5678");
        QTest::newRow("a letter, as ever") << 4 << true << "1x5" << "15" << "";
        QTest::newRow("a Chinese character") << 4 << true << QStringLiteral("1元5") << "" << noNumber(QStringLiteral("1元5"));
        QTest::newRow("a second point") << 6 << false << "1.2.5" << "" << noNumber("1.2.5");
        QTest::newRow("a space inside") << 4 << false << "3　0" << "" << noNumber("3 0");
        QTest::newRow("a minus inside") << 4 << true << "5-3" << "" << noNumber("5-3");
        QTest::newRow("a lone point") << 4 << true << "." << "" << noNumber(".");
        QTest::newRow("a lone minus") << 4 << true << "-" << "" << noNumber("-");
        QTest::newRow("separators of an input mode") << 4 << true << QStringLiteral("1、2") << ""
                                                     << noNumber(QStringLiteral("1、2"));
        QTest::newRow("a colon") << 6 << false << "12:30" << "" << noNumber("12:30");
        QTest::newRow("full-width digits") << 4 << true << "１０。５" << "10.5" << "";
        QTest::newRow("a third place, silently") << 4 << false << "9.999" << "9.99" << "";
        QTest::newRow("fifteen whole places") << 6 << false << "123456789012345" << ""
                                              << QStringLiteral("\"123456789012345\" 数值超出范围,请重新输入！");
        // Leading zeros only make it long: no figure beyond the columns, and no number either.
        QTest::newRow("fifteen places with leading zeros") << 6 << false << "012345678901234.5" << ""
                                                           << noNumber("012345678901234.5");
    }
    void numberKeysTyped()
    {
        QFETCH(int, kind);
        QFETCH(bool, editCheck);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        QLineEdit e;
        ui::installKeyFilter(&e, kind, editCheck);
        qrtest::typeKeys(&e, keys);
        QCOMPARE(a.texts(), QStringList());
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), text);
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty()) QCOMPARE(e.selectedText(), e.text());
    }

    // Every road that ends an entry judges the box once: Enter, Tab, an arrow down, a desk key, a
    // shortcut of the window, a click on a tool button or another box, the focus taken away. A
    // refusal keeps the key or the click from going on; the box holds the value last taken.
    void everyEndingJudges_data()
    {
        QTest::addColumn<QString>("ending");
        for (const char* e : {"Enter", "Tab", "Down", "F2", "shortcut", "tool button", "other box", "focus taken"})
            QTest::newRow(e) << QString(e);
    }
    void everyEndingJudges()
    {
        QFETCH(QString, ending);
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* box = new QLineEdit(&top);
        auto* other = new QLineEdit(&top);
        other->move(0, 40);
        auto* tool = new QToolButton(&top);
        tool->move(0, 80);
        int clicked = 0, shortcuts = 0;
        QObject::connect(tool, &QToolButton::clicked, [&] { ++clicked; });
        auto* act = new QAction(&top);
        act->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        top.addAction(act);
        QObject::connect(act, &QAction::triggered, [&] { ++shortcuts; });
        ui::installKeyFilter(box, 4, ui::KeyRules{.editCheck = false, .noMinus = true});
        ui::percentBox(box);
        box->setText("90");
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        auto end = [&] {
            if (ending == "Enter") QTest::keyClick(box, Qt::Key_Return);
            else if (ending == "Tab") QTest::keyClick(box, Qt::Key_Tab);
            else if (ending == "Down") QTest::keyClick(box, Qt::Key_Down);
            else if (ending == "F2") QTest::keyClick(box, Qt::Key_F2);
            else if (ending == "shortcut") QTest::keyClick(box, Qt::Key_S, Qt::ControlModifier);
            else if (ending == "tool button") QTest::mouseClick(tool, Qt::LeftButton);
            else if (ending == "other box") QTest::mouseClick(other, Qt::LeftButton);
            else other->setFocus();
        };
        const bool keeps = ending != "focus taken";
        // Each text typed over what the box shows: taken, refused as no number, refused as out of
        // range, refused as negative, taken with its comma read.
        const QList<std::tuple<QString, QString, QString>> steps{
            {"80", "80", ""},
            {".", "80", QStringLiteral("不是有效的数字")},
            {"150", "80", QStringLiteral("折扣必须是0到100之间的数！")},
            {QStringLiteral("－5"), "80", QStringLiteral("不能输入负数！")},
            {"92,5", "92.5", ""},
        };
        int refusals = 0, taken = 0;
        for (const auto& [typed, shown, said] : steps) {
            box->setFocus();
            box->selectAll();
            a.clear();
            qrtest::typeKeys(box, typed);
            end();
            qrtest::settle();
            QVERIFY2(a.shown.size() == (said.isEmpty() ? 0 : 1), qPrintable(typed + ": " + a.texts().join('|')));
            if (!said.isEmpty()) QVERIFY2(a.lastText().contains(said), qPrintable(a.lastText()));
            QCOMPARE(box->text(), shown);
            if (said.isEmpty()) ++taken;
            else {
                ++refusals;
                if (keeps) {
                    QVERIFY(box->hasFocus());
                    QCOMPARE(box->selectedText(), shown);
                }
            }
        }
        if (ending == "tool button") QCOMPARE(clicked, taken);
        if (ending == "shortcut") QCOMPARE(shortcuts, taken);
        QCOMPARE(refusals, 3);
    }

    // Delete takes the character after the cursor in every box, a number box too.
    void deleteKey()
    {
        qrtest::ScriptedAnswerer a;
        for (const int kind : {4, 2, 0, 22}) {
            QLineEdit e;
            ui::installKeyFilter(&e, kind, false);
            e.setText("123");
            e.setCursorPosition(0);
            QTest::keyClick(&e, Qt::Key_Delete);
            QCOMPARE(e.text(), QStringLiteral("23"));
        }
        QVERIFY(a.shown.isEmpty());
    }

    // Every one-line box without a filter of its own takes a pasted or committed tab or line
    // break as a space; typing is its own.
    void oneLineBoxes()
    {
        QCOMPARE(ui::oneLine(QStringLiteral(" 可乐\t大瓶\r\n")), QStringLiteral("可乐 大瓶"));
        // What a web page or a spreadsheet leaves unseen: line and paragraph separators, NEL and
        // the no-break spaces become a space, the zero-width characters go.
        const QString unseen = QString::fromUtf16(u"可\u2028乐\u0085大\u2029瓶\u00A01\u202F2\u200B3\uFEFF4\u200D");
        QCOMPARE(ui::oneLine(unseen), QStringLiteral("可 乐 大 瓶 1 234"));
        ui::guardOneLineBoxes();
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* edit = new QLineEdit(&top);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        QGuiApplication::clipboard()->setText("可乐\t大瓶\n");
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("可乐 大瓶"));
        QInputMethodEvent commit;
        commit.setCommitString("a\tb");
        QApplication::sendEvent(edit, &commit);
        QCOMPARE(edit->text(), QStringLiteral("可乐 大瓶a b"));
        QTest::keyClicks(edit, "'x");
        QCOMPARE(edit->text(), QStringLiteral("可乐 大瓶a b'x"));
        edit->clear();
        QGuiApplication::clipboard()->setText(unseen);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QStringLiteral("可 乐 大 瓶 1 234"));
        QKeyEvent nbsp(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(0xA0)));
        QApplication::sendEvent(edit, &nbsp);
        QCOMPARE(edit->text(), QStringLiteral("可 乐 大 瓶 1 234 "));
        QCOMPARE(ui::keyFilterKind(edit), -1);
        QVERIFY(a.shown.isEmpty());
    }

    // Ctrl+V on a cell that is not being edited pastes into the cell through its rules: a text
    // cell takes the text (a tab as a space), a number cell a number, or refuses it aloud.
    void pasteOnAGridCell()
    {
        qrtest::ScriptedAnswerer a;
        LineGrid g;
        g.setColumns({GridColumn{.field = "remark", .title = QStringLiteral("备注")},
                      GridColumn{.field = "num", .title = QStringLiteral("数量"), .kind = GridColumn::Number,
                                 .decimals = 2}});
        g.setLineCount(2);
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.setFocus();
        auto paste = [&](int line, const QString& field, const QString& clip) {
            // Enter went on editing the next cell: leave it.
            if (QApplication::focusWidget() != &g) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            g.setCurrent(line, field);
            QGuiApplication::clipboard()->setText(clip);
            QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            qrtest::settle();
        };
        paste(0, "remark", QStringLiteral("可乐\t大瓶"));
        QCOMPARE(g.text(0, "remark"), QStringLiteral("可乐 大瓶"));
        paste(0, "num", "1,234.5");
        QCOMPARE(g.number(0, "num"), Fixed::fromString("1234.5"));
        QVERIFY(a.shown.isEmpty());
        paste(1, "num", "1.2x5");
        QCOMPARE(g.text(1, "num"), QString());
        QCOMPARE(a.shown.size(), 1);
    }

    // Keys typed (or a paste) just after a click on the current cell go into that cell, however
    // soon they follow the click: the view must neither drop them nor search the column with
    // them and move to another line whose count begins so.
    void keysJustAfterAClickGoIntoTheCell_data()
    {
        QTest::addColumn<QString>("typed");      // "^V" + text: pasted
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        // A grid where a double-click does something else than editing (the checkout desk's
        // deletes the line) opens its editors on a click and a key alone.
        QTest::addColumn<bool>("noDoubleClickEdit");
        QTest::newRow("digits") << "25" << "25" << "2" << false;
        QTest::newRow("full width") << QStringLiteral("１２．５") << "12.5" << "2" << false;
        QTest::newRow("a point first") << ".5" << "0.5" << "2" << false;
        QTest::newRow("pasted") << "^V7.25" << "7.25" << "2" << false;
        QTest::newRow("digits, no double-click editing") << "3" << "3" << "2" << true;
        QTest::newRow("a point first, no double-click editing") << ".5" << "0.5" << "2" << true;
        QTest::newRow("pasted, no double-click editing") << "^V7.25" << "7.25" << "2" << true;
    }
    void keysJustAfterAClickGoIntoTheCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, noDoubleClickEdit);
        qrtest::ScriptedAnswerer a;
        LineGrid g;
        g.setColumns({GridColumn{.field = "remark", .title = QStringLiteral("备注")},
                      GridColumn{.field = "num", .title = QStringLiteral("数量"), .kind = GridColumn::Number,
                                 .decimals = 2}});
        if (noDoubleClickEdit)
            g.setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                              | QAbstractItemView::SelectedClicked);
        g.setLineCount(2);
        g.setText(0, "num", "1");
        g.setText(1, "num", "2");
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        g.setFocus();
        g.setCurrent(0, "num");
        qrtest::settle();
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, g.visualRect(g.currentIndex()).center());
        if (typed.startsWith("^V")) {
            QGuiApplication::clipboard()->setText(typed.mid(2));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        } else {
            for (const QChar c : typed) qrtest::typeKeys(QApplication::focusWidget(), QString(c));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        qrtest::settle();
        QVERIFY2(a.shown.isEmpty(), qPrintable(a.texts().join('|')));
        QCOMPARE(g.number(0, "num"), Fixed::fromString(first));
        QCOMPARE(g.number(1, "num"), Fixed::fromString(second));
    }

    // A cell that takes no minus refuses one aloud where its entry ends, typed or pasted, the line
    // as it was: never its sign dropped into another number.
    void noMinusCell()
    {
        qrtest::ScriptedAnswerer a;
        LineGrid g;
        g.setColumns({GridColumn{.field = "num", .title = QStringLiteral("数量"), .kind = GridColumn::Integer,
                                 .noMinus = true}});
        g.setLineCount(1);
        g.setText(0, "num", "4");
        g.show();
        g.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&g));
        for (const QString& typed : {QString("-3"), QStringLiteral("－3"), QString("3-")}) {
            a.clear();
            qrtest::typeCell(&g, 0, "num", typed);
            QCOMPARE(a.texts(), QStringList{QStringLiteral("不能输入负数！")});
            QCOMPARE(g.number(0, "num"), Fixed(4));
            if (QLineEdit* open = qrtest::gridEditor(&g)) QTest::keyClick(open, Qt::Key_Escape);
        }
        a.clear();
        QGuiApplication::clipboard()->setText("-3");
        g.setFocus();
        g.setCurrent(0, "num");
        QTest::keyClick(&g, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(a.shown.size(), 1);
        if (QLineEdit* open = qrtest::gridEditor(&g)) QTest::keyClick(open, Qt::Key_Escape);
        QCOMPARE(g.number(0, "num"), Fixed(4));
        a.clear();
        qrtest::typeCell(&g, 0, "num", "3");
        QVERIFY(a.shown.isEmpty());
        QCOMPARE(g.number(0, "num"), Fixed(3));
    }

    // A paste longer than the box holds is refused with a message, not cut to its length.
    void pasteBeyondTheLength()
    {
        qrtest::ScriptedAnswerer a;
        QLineEdit e;
        e.setMaxLength(15);
        ui::installKeyFilter(&e, 0);
        e.setText("A1");
        QGuiApplication::clipboard()->setText("1234567890123456");
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("A1"));
        QCOMPARE(a.texts(), QStringList{"粘贴的内容超过了该项的长度(15个字符),请重新输入！"});
        e.selectAll();
        QGuiApplication::clipboard()->setText("123456789012345");
        QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(e.text(), QStringLiteral("123456789012345"));
        QCOMPARE(a.shown.size(), 1);
    }

    // The rules a box takes from the shared filter beyond its kind: a code box in capitals with
    // its extra characters and its length, a number box that refuses a minus, and no number
    // with more whole places than a column keeps. What is refused whole is refused aloud.
    void sharedBoxRules_data()
    {
        QTest::addColumn<int>("kind");            // -1: a code box with "-" besides letters and digits;
                                                  // -2: digits and points only (a card password);
                                                  // -3: a discount percentage (two places, 0 to 100)
        QTest::addColumn<bool>("noMinus");
        QTest::addColumn<int>("maxLength");       // 0: the box's own
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");      // pasted at the end after the keys; "" for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");     // part of the one message shown; "" for none
        const QString tooLong = QStringLiteral("粘贴的内容超过了该项的长度");
        const QString noNumber = QStringLiteral("不是有效的数字");
        const QString notTaken = QStringLiteral("含有该项不能输入的字符");
        QTest::newRow("code in capitals") << -1 << false << 15 << "-ab-1_c." << "" << "AB-1C" << "";
        QTest::newRow("code paste in capitals") << -1 << false << 15 << "" << " x-1y\n" << "X-1Y" << "";
        QTest::newRow("code paste, full width") << -1 << false << 15 << "" << "ａ－１" << "A-1" << "";
        QTest::newRow("code paste with a blank") << -1 << false << 15 << "" << "x-1 y" << "" << notTaken;
        QTest::newRow("code paste with a point") << -1 << false << 15 << "" << "01.02" << "" << notTaken;
        QTest::newRow("code paste with a comma") << -1 << false << 15 << "" << "A,B" << "" << notTaken;
        QTest::newRow("code paste beyond the length") << -1 << false << 15 << "A" << "123456789012345" << "A"
                                                      << tooLong;
        QTest::newRow("code paste of 10 000 digits") << -1 << false << 15 << "" << QString(10000, u'7') << ""
                                                     << tooLong;
        QTest::newRow("digits and points") << -2 << false << 0 << ".5.5a-1" << "" << ".5.51" << "";
        QTest::newRow("digits and points, paste refused") << -2 << false << 0 << "" << "1x.2" << "" << notTaken;
        QTest::newRow("minus refused where none is allowed") << 4 << true << 0 << "-3" << "" << ""
                                                             << QStringLiteral("不能输入负数！");
        QTest::newRow("full-width minus refused") << 4 << true << 0 << "－3" << "" << "" << QStringLiteral("不能输入负数！");
        QTest::newRow("pasted minus refused aloud") << 4 << true << 0 << "" << "-3" << "" << noNumber;
        QTest::newRow("minus where allowed") << 4 << false << 0 << "-3" << "" << "-3" << "";
        QTest::newRow("fourteen whole places") << 6 << false << 0 << "12345678901234.5" << "" << "12345678901234.5"
                                               << "";
        QTest::newRow("fifteen whole places pasted") << 6 << false << 0 << "" << "123456789012345" << "" << noNumber;
        QTest::newRow("10 000 digits pasted") << 6 << false << 0 << "" << QString(10000, u'9') << "" << noNumber;
        QTest::newRow("number paste beyond the length") << 2 << true << 3 << "1" << "234" << "1" << tooLong;
        QTest::newRow("decimal comma pasted") << 4 << true << 0 << "" << "12,50" << "12.50" << "";
        QTest::newRow("discount typed") << -3 << true << 0 << "92,5" << "" << "92.5" << "";
        QTest::newRow("discount of 100") << -3 << true << 0 << "100" << "" << "100" << "";
        QTest::newRow("discount minus") << -3 << true << 0 << "-5" << "" << "" << QStringLiteral("不能输入负数！");
        QTest::newRow("discount, a lone point") << -3 << true << 0 << "." << "" << "" << noNumber;
        QTest::newRow("discount, no number pasted") << -3 << true << 0 << "" << "x" << "" << noNumber;
    }
    void sharedBoxRules()
    {
        QFETCH(int, kind);
        QFETCH(bool, noMinus);
        QFETCH(int, maxLength);
        QFETCH(QString, typed);
        QFETCH(QString, pasted);
        QFETCH(QString, text);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        QLineEdit e;
        if (kind == -1) ui::installCodeFilter(&e, "-", maxLength);
        else if (kind == -2) ui::installCodeFilter(&e, ".", 32767, false);
        else if (kind == -3) {
            ui::installKeyFilter(&e, 4, ui::KeyRules{.editCheck = false, .noMinus = true});
            ui::percentBox(&e);
        }
        else ui::installKeyFilter(&e, kind, ui::KeyRules{.editCheck = false, .noMinus = noMinus});
        if (kind >= 0 && maxLength > 0) e.setMaxLength(maxLength);
        QCOMPARE(ui::keyFilterKind(&e), kind == -3 ? 4 : std::max(kind, 0));
        qrtest::typeKeys(&e, typed);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            e.end(false);
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        }
        // Where the entry ends (a refused paste has ended it).
        QTest::keyClick(&e, Qt::Key_Return);
        QCOMPARE(e.text(), text);
        QCOMPARE(a.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(a.lastText().contains(message), qPrintable(a.lastText().left(80)));
    }

    // A discount percentage outside 0-100 is refused aloud when it is taken, by Enter or by
    // leaving the box, and the box goes back to what it held when the clerk entered it.
    void discountPercentBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("leave");          // else Enter
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("refused");
        QTest::newRow("150, Enter") << "150" << false << "90" << true;
        QTest::newRow("150, left") << "150" << true << "90" << true;
        QTest::newRow("100.5 pasted, left") << "" << true << "90" << true;
        QTest::newRow("92,5, Enter") << "92,5" << false << "92.5" << false;
        QTest::newRow("100, left") << "100" << true << "100" << false;
    }
    void discountPercentBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, leave);
        QFETCH(QString, text);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* box = new QLineEdit(&top);
        auto* other = new QLineEdit(&top);
        other->move(0, 40);
        ui::installKeyFilter(box, 4, ui::KeyRules{.editCheck = false, .noMinus = true});
        ui::percentBox(box);
        box->setText("90");
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        box->setFocus();
        box->selectAll();
        if (typed.isEmpty()) {
            QGuiApplication::clipboard()->setText("100.5");
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        } else {
            qrtest::typeKeys(box, typed);
        }
        if (leave) other->setFocus();
        else QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->text(), text);
        QCOMPARE(a.texts(), refused ? QStringList{QStringLiteral("折扣必须是0到100之间的数！")} : QStringList());
    }

    // A date box refuses a date that does not exist and goes back to the date it held.
    void impossibleDateRefused()
    {
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* box = new ui::DateBox(&top);
        box->setDate(QDate(2026, 3, 5));
        auto* other = new QLineEdit(&top);
        other->move(0, 40);
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        box->setFocus();
        QTest::keyClicks(box, "20260230");
        QCOMPARE(box->date(), QDate(2026, 3, 5));
        QCOMPARE(a.texts().value(0), QStringLiteral("输入的日期不存在,请重新输入！"));
        other->setFocus();
        QCOMPARE(box->date(), QDate(2026, 3, 5));
        a.clear();
        box->setFocus();
        box->setSelectedSection(QDateTimeEdit::YearSection);
        QTest::keyClicks(box, "20260228");
        other->setFocus();
        QCOMPARE(box->date(), QDate(2026, 2, 28));
        QVERIFY(a.shown.isEmpty());
    }
};

QR_TEST_MAIN(TestGridKeys)
#include "tst_gridkeys.moc"
