#include "tests/common/TestHarness.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateEdit>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>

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
        ui::setMinusRestricted(false);
        QCOMPARE(amount.text(), QString("5"));
    }

    // Text that arrives at once obeys the same rules as typed keys: an input method's commit at
    // the cursor or over the selection is filtered as if typed. A paste (by keys or by the
    // context menu) into a text box is filtered the same way; into a number box it is taken
    // whole, a decimal comma as its point, or refused with a message, the box unchanged.
    void textArrivingAtOnce_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("guardMinus");
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("arriving");
        QTest::addColumn<QString>("after");       // by the input method
        QTest::addColumn<QString>("pasted");      // by a paste; "" with a refusal: the box unchanged
        QTest::newRow("code") << 0 << false << "" << 0 << 0 << "-a'b.1 2级_\n" << "ab1 2" << "ab1 2";
        QTest::newRow("code, minus inside") << 0 << false << "AB" << 1 << 0 << "-x-" << "A-x-B" << "A-x-B";
        QTest::newRow("free text in capitals") << 1 << false << "" << 0 << 0 << "ab'c_d\tё" << "ABCD" << "ABCD";
        QTest::newRow("two decimals") << 4 << false << "" << 0 << 0 << "-12.345" << "-12.34" << "";
        QTest::newRow("no third decimal") << 4 << false << "12.34" << 5 << 0 << "9" << "12.34" << "";
        QTest::newRow("over the selection") << 4 << false << "12.34" << 0 << 5 << "7.5x6" << "7.56" << "";
        QTest::newRow("a number over the selection") << 4 << false << "12.34" << 0 << 5 << " 7.56 " << "7.56" << "7.56";
        QTest::newRow("decimal comma") << 4 << false << "" << 0 << 0 << "12,50" << "12.50" << "12.50";
        QTest::newRow("comma beside a point") << 4 << false << "" << 0 << 0 << "1,234.5" << "1.23" << "";
        QTest::newRow("integer with separators") << 2 << false << "" << 0 << 0 << "1,234.5" << "12345" << "";
        QTest::newRow("minus kept out") << 4 << true << "" << 0 << 0 << "-5" << "5" << "";
        QTest::newRow("grid editor kind") << 20 << false << "" << 0 << 0 << "a.b-1" << "ab-1" << "ab-1";
        QTest::newRow("whole-number cell keeps the point") << 22 << false << "" << 0 << 0 << "1.5" << "1.5" << "1.5";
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
        QFETCH(QString, pasted);
        const bool refused = pasted.isEmpty();
        if (refused) pasted = before;
        ui::setMinusRestricted(guardMinus);
        auto cleanup = qScopeGuard([] { ui::setMinusRestricted(false); });
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* edit = new QLineEdit(&top);
        ui::installKeyFilter(edit, kind, true, guardMinus);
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

        QVERIFY(!edit->acceptDrops());
        QCOMPARE(a.shown.size(), refused ? 3 : 0);
        for (const QString& t : a.texts()) QVERIFY2(t.contains(QStringLiteral("不是有效的数字")), qPrintable(t));
    }

    // A comma typed into a number box is its decimal point, never a joint between digits; a
    // point in a whole-number box is refused aloud, not dropped.
    void decimalCommaTyped_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("editCheck");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("messages");
        QTest::newRow("money") << 4 << true << "1,5" << "1.5" << 0;
        QTest::newRow("price, key filter") << 6 << false << "12,50" << "12.50" << 0;
        QTest::newRow("second separator") << 4 << true << "1.2,5" << "1.25" << 0;
        QTest::newRow("grid money cell") << 24 << false << "9,99" << "9.99" << 0;
        QTest::newRow("free text keeps the comma") << 29 << false << "a,b" << "a,b" << 0;
        QTest::newRow("whole-number box") << 2 << true << "1.5" << "15" << 1;
        QTest::newRow("whole-number box, comma") << 2 << false << "1,5" << "15" << 1;
    }
    void decimalCommaTyped()
    {
        QFETCH(int, kind);
        QFETCH(bool, editCheck);
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(int, messages);
        qrtest::ScriptedAnswerer a;
        QLineEdit e;
        ui::installKeyFilter(&e, kind, editCheck);
        QTest::keyClicks(&e, keys);
        QCOMPARE(e.text(), text);
        QCOMPARE(a.shown.size(), messages);
        if (messages) QCOMPARE(a.lastText(), QStringLiteral("只能输入整数！"));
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
                                                  // -2: digits and points only (a card password)
        QTest::addColumn<bool>("noMinus");
        QTest::addColumn<int>("maxLength");       // 0: the box's own
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("pasted");      // pasted at the end after the keys; "" for none
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");     // part of the one message shown; "" for none
        const QString tooLong = QStringLiteral("粘贴的内容超过了该项的长度");
        const QString noNumber = QStringLiteral("不是有效的数字");
        QTest::newRow("code in capitals") << -1 << false << 15 << "-ab-1_c." << "" << "AB-1C" << "";
        QTest::newRow("code paste cleaned") << -1 << false << 15 << "" << "x-1 y" << "X-1Y" << "";
        QTest::newRow("code paste beyond the length") << -1 << false << 15 << "A" << "123456789012345" << "A"
                                                      << tooLong;
        QTest::newRow("code paste of 10 000 digits") << -1 << false << 15 << "" << QString(10000, u'7') << ""
                                                     << tooLong;
        QTest::newRow("digits and points") << -2 << false << 0 << ".5.5a-1" << "" << ".5.51" << "";
        QTest::newRow("digits and points, paste cleaned") << -2 << false << 0 << "" << "1x.2" << "1.2" << "";
        QTest::newRow("minus refused where none is allowed") << 4 << true << 0 << "-3" << "" << "3" << "";
        QTest::newRow("pasted minus refused aloud") << 4 << true << 0 << "" << "-3" << "" << noNumber;
        QTest::newRow("minus where allowed") << 4 << false << 0 << "-3" << "" << "-3" << "";
        QTest::newRow("fourteen whole places") << 6 << false << 0 << "12345678901234.5" << "" << "12345678901234.5"
                                               << "";
        QTest::newRow("fifteen whole places pasted") << 6 << false << 0 << "" << "123456789012345" << "" << noNumber;
        QTest::newRow("10 000 digits pasted") << 6 << false << 0 << "" << QString(10000, u'9') << "" << noNumber;
        QTest::newRow("number paste beyond the length") << 2 << true << 3 << "1" << "234" << "1" << tooLong;
        QTest::newRow("decimal comma pasted") << 4 << true << 0 << "" << "12,50" << "12.50" << "";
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
        else ui::installKeyFilter(&e, kind, ui::KeyRules{.editCheck = false, .noMinus = noMinus});
        if (kind >= 0 && maxLength > 0) e.setMaxLength(maxLength);
        QCOMPARE(ui::keyFilterKind(&e), std::max(kind, 0));
        QTest::keyClicks(&e, typed);
        if (!pasted.isEmpty()) {
            QGuiApplication::clipboard()->setText(pasted);
            e.end(false);
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(e.text(), text);
        QCOMPARE(a.shown.size(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(a.lastText().contains(message), qPrintable(a.lastText().left(80)));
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
