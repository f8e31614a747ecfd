#include "tests/common/TestHarness.h"
#include "platform/ui/DateBoxes.h"
#include <QCalendarWidget>
#include <QDateEdit>
#include <QLineEdit>

// The date box as a clerk types into it: the orders a date can be typed in, into an empty box or
// over one, and what the box keeps or refuses.
namespace {

const QString kNoSuchDate = QStringLiteral("输入的日期不存在,请重新输入！");
const QDate kEmpty(1899, 12, 30);
const QDate kToday(2026, 12, 14);

// A box as the criteria panels make them: its lowest value shows blank.
QDateTimeEdit* makeBox(QWidget* top, bool minutes, const QDateTime& start)
{
    QDateTimeEdit* box = minutes ? new QDateTimeEdit(top) : new QDateEdit(top);
    box->setObjectName("box");
    box->setDisplayFormat(minutes ? "yyyy-MM-dd HH:mm" : "yyyy-MM-dd");
    box->setCalendarPopup(true);
    box->setMinimumDateTime(QDateTime(kEmpty, QTime(0, 0)));
    box->setSpecialValueText(" ");
    box->setDateTime(start.isValid() ? start : box->minimumDateTime());
    return box;
}

// Types keys into the focused box: "{tab}" and "{btab}" move between its sections, "{home}",
// "{enter}" and "{all}" (Ctrl+A, the whole text selected) act as their keys; the rest is typed.
void typeInto(QWidget* box, const QString& keys)
{
    static const QList<std::pair<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>>> named{
        {"{tab}", {Qt::Key_Tab, Qt::NoModifier}},        {"{btab}", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"{home}", {Qt::Key_Home, Qt::NoModifier}},      {"{enter}", {Qt::Key_Return, Qt::NoModifier}},
        {"{all}", {Qt::Key_A, Qt::ControlModifier}},     {"{bs}", {Qt::Key_Backspace, Qt::NoModifier}}};
    for (int i = 0; i < keys.size();) {
        bool done = false;
        for (const auto& [token, key] : named)
            if (keys.mid(i).startsWith(token)) {
                QTest::keyClick(QApplication::focusWidget(), key.first, key.second);
                i += int(token.size());
                done = true;
                break;
            }
        if (done) continue;
        QTest::keyClick(QApplication::focusWidget(), keys.at(i).toLatin1());
        ++i;
    }
    Q_UNUSED(box);
}

}

// A window holding the box between two fields, shown and active, the box reached by Tab from
// the field before it (its first section selected).
struct BoxBetween {
    QWidget top;
    QLineEdit* before = new QLineEdit(&top);
    QDateTimeEdit* box;
    QLineEdit* after = new QLineEdit(&top);

    BoxBetween(bool minutes, const QDateTime& start) : box(makeBox(&top, minutes, start))
    {
        before->setObjectName("before");
        box->setObjectName("box");
        box->move(0, 30);
        after->setObjectName("after");
        after->move(0, 60);
        top.show();
        top.activateWindow();
    }
    bool reached()
    {
        if (!QTest::qWaitForWindowActive(&top)) return false;
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        return QApplication::focusWidget() == box;
    }
};

class TestDateBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::guardDateBoxes([] { return kToday; }); }

    // The box is reached by Tab from the box before it (its first section selected), typed into,
    // and left by Tab to the box after it.
    void typedDates_data()
    {
        QTest::addColumn<bool>("minutes");
        QTest::addColumn<QDateTime>("start");       // invalid: the box is empty
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDateTime>("kept");        // invalid: empty
        QTest::addColumn<bool>("refused");
        const QDateTime none;
        const QDateTime mar5(QDate(2026, 3, 5), QTime(0, 0));
        const auto day = [](int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
        // digits into an empty box
        QTest::newRow("empty: eight digits") << false << none << "20261226" << day(2026, 12, 26) << false;
        QTest::newRow("empty: with dashes") << false << none << "2026-12-26" << day(2026, 12, 26) << false;
        QTest::newRow("empty: short sections") << false << none << "2026-2-5" << day(2026, 2, 5) << false;
        QTest::newRow("empty: leap day") << false << none << "20280229" << day(2028, 2, 29) << false;
        QTest::newRow("empty: no such day") << false << none << "20270229" << none << true;
        QTest::newRow("empty: a year alone") << false << none << "2026" << none << true;
        QTest::newRow("empty: a letter") << false << none << "x" << none << false;
        QTest::newRow("empty: a dash") << false << none << "-" << none << false;
        QTest::newRow("empty: corrected") << false << none << "2027{bs}6-12-26" << day(2026, 12, 26) << false;
        // month then day, day then month
        QTest::newRow("month then day") << false << mar5 << "{tab}02{btab}{tab}30" << mar5 << true;
        QTest::newRow("month then day, one key") << false << mar5 << "{tab}0230" << mar5 << true;
        QTest::newRow("day then month") << false << mar5 << "{tab}{tab}30{btab}02" << mar5 << true;
        QTest::newRow("day 31 of April") << false << day(2026, 4, 5) << "{tab}{tab}31" << day(2026, 4, 5) << true;
        QTest::newRow("day then month, possible") << false << mar5 << "{tab}{tab}28{btab}02" << day(2026, 2, 28) << false;
        QTest::newRow("day alone, Enter") << false << mar5 << "{tab}{tab}7{enter}" << day(2026, 3, 7) << false;
        // a digit the box cannot take
        QTest::newRow("an extra digit") << false << mar5 << "202512073" << day(2025, 12, 7) << false;
        QTest::newRow("year kept, extra digit") << false << mar5 << "2025{tab}{tab}073" << day(2025, 3, 7) << false;
        QTest::newRow("Home then digits") << false << mar5 << "{home}2025" << day(2025, 3, 5) << false;
        // over a selection
        QTest::newRow("over the whole date") << false << mar5 << "{all}20250709" << day(2025, 7, 9) << false;
        QTest::newRow("over the whole date, no such day") << false << mar5 << "{all}20250631" << mar5 << true;
        // to the minute
        QTest::newRow("minutes: hours typed") << true << mar5 << "{tab}{tab}{tab}14:30" << day(2026, 3, 5, 14, 30) << false;
        QTest::newRow("minutes: all typed") << true << none << "202612261405" << day(2026, 12, 26, 14, 5) << false;
        QTest::newRow("minutes: date alone") << true << none << "20261226" << day(2026, 12, 26) << false;
        QTest::newRow("minutes: hour 24") << true << mar5 << "{tab}{tab}{tab}24" << mar5 << true;
    }
    void typedDates()
    {
        QFETCH(bool, minutes);
        QFETCH(QDateTime, start);
        QFETCH(QString, keys);
        QFETCH(QDateTime, kept);
        QFETCH(bool, refused);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(minutes, start);
        QVERIFY(w.reached());
        QDateTimeEdit* box = w.box;
        typeInto(box, keys);
        // Leave the box wherever its sections are.
        w.after->setFocus();
        QCOMPARE(box->dateTime(), kept.isValid() ? kept : box->minimumDateTime());
        QCOMPARE(a.texts(), refused ? QStringList{kNoSuchDate} : QStringList{});
        // What the box shows is its value.
        const QString shown = kept.isValid() ? kept.toString(box->displayFormat()) : QStringLiteral(" ");
        QCOMPARE(box->findChild<QLineEdit*>()->text(), shown);
    }

    // Tab goes from section to section and leaves the box past the last one, Shift+Tab past the
    // first, whether the box is empty, filled or was just typed into.
    void tabLeavesTheBox_data()
    {
        QTest::addColumn<bool>("minutes");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("focus");   // the field that has the focus after the keys
        const QDateTime none;
        const QDateTime mar5(QDate(2026, 3, 5), QTime(0, 0));
        QTest::newRow("empty, Tab") << false << none << "{tab}" << "after";
        QTest::newRow("empty, Shift+Tab") << false << none << "{btab}" << "before";
        QTest::newRow("typed into empty, Tab") << false << none << "20260220{tab}" << "after";
        QTest::newRow("typed with dashes, Tab") << false << none << "2026-2-20{tab}" << "after";
        QTest::newRow("filled, through its sections") << false << mar5 << "{tab}{tab}" << "box";
        QTest::newRow("filled, past its last section") << false << mar5 << "{tab}{tab}{tab}" << "after";
        QTest::newRow("filled, typed over, Tab") << false << mar5 << "20250709{tab}" << "after";
        QTest::newRow("filled, Shift+Tab") << false << mar5 << "{btab}" << "before";
        QTest::newRow("minutes, typed into empty, Tab") << true << none << "202612261405{tab}" << "after";
        QTest::newRow("minutes, date alone, Tab") << true << none << "20261226{tab}" << "box";
    }
    void tabLeavesTheBox()
    {
        QFETCH(bool, minutes);
        QFETCH(QDateTime, start);
        QFETCH(QString, keys);
        QFETCH(QString, focus);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(minutes, start);
        QVERIFY(w.reached());
        typeInto(w.box, keys);
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        QCOMPARE(a.texts(), QStringList{});
    }

    // The calendar of an empty box opens on today, that of a filled box on its date.
    void calendarOfAnEmptyBox()
    {
        QWidget top;
        QDateTimeEdit* empty = makeBox(&top, false, {});
        QDateTimeEdit* filled = makeBox(&top, false, QDateTime(QDate(2025, 7, 9), QTime(0, 0)));
        filled->move(0, 40);
        top.show();
        QVERIFY(QTest::qWaitForWindowExposed(&top));
        for (auto [box, month] : {std::pair{empty, kToday}, std::pair{filled, QDate(2025, 7, 9)}}) {
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            QCalendarWidget* cal = box->calendarWidget();
            QTRY_VERIFY(cal->isVisible());
            QCOMPARE(cal->yearShown(), month.year());
            QCOMPARE(cal->monthShown(), month.month());
            cal->window()->hide();
        }
        QCOMPARE(empty->date(), kEmpty);
    }
};

QR_TEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
