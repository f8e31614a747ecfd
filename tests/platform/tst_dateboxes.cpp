#include "tests/common/TestHarness.h"
#include "tests/common/DateKeys.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/LineGrid.h"
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QDateEdit>
#include <QLineEdit>
#include <QInputMethodEvent>

// The date box as a clerk types into it: the orders a date can be typed in, into an empty box or
// over one, and what the box keeps or refuses.
namespace {

const QString kNoSuchDate = QStringLiteral("输入的日期不存在,请重新输入！");
const QString kNotWhole = QStringLiteral("输入的日期不完整,请重新输入！");
const QString kNotRead = QStringLiteral("输入的日期格式无法识别,请按年-月-日输入！");
const QDate kEmpty(1899, 12, 30);
const QDate kToday(2026, 12, 14);

// A box as the criteria panels make them: its lowest value shows blank.
QDateTimeEdit* makeBox(QWidget* top, bool minutes, const QDateTime& start, bool upperBound = false)
{
    QDateTimeEdit* box = minutes ? static_cast<QDateTimeEdit*>(new ui::MinuteBox(top, ui::Blank::Allowed, upperBound))
                                 : new ui::DateBox(top, ui::Blank::Allowed);
    box->setObjectName("box");
    box->setMinimumWidth(180);
    if (start.isValid()) box->setDateTime(start);
    // An upper bound takes a day set into it empty to 23:59; a midnight is set once it holds one.
    if (start.isValid() && box->dateTime() != start) box->setDateTime(start);
    return box;
}

// Types keys into the focused box: "{tab}" and "{btab}" move between its sections, "{home}",
// "{end}", "{enter}", "{bs}" (Backspace), "{del}" (Delete), "{all}" (Ctrl+A, the whole text
// selected), "{paste}" (Ctrl+V), "{spaste}" (Shift+Insert) and "{undo}" act as their keys;
// "{im:TEXT}" is TEXT committed at once by an input method; the rest is typed, ':' with the
// Shift press a keyboard sends before it, a character of a Chinese input mode as the key that
// carries it.
void typeInto(QWidget* box, const QString& keys)
{
    static const QList<std::pair<QString, std::pair<Qt::Key, Qt::KeyboardModifiers>>> named{
        {"{tab}", {Qt::Key_Tab, Qt::NoModifier}},        {"{btab}", {Qt::Key_Backtab, Qt::ShiftModifier}},
        {"{home}", {Qt::Key_Home, Qt::NoModifier}},      {"{enter}", {Qt::Key_Return, Qt::NoModifier}},
        {"{all}", {Qt::Key_A, Qt::ControlModifier}},     {"{bs}", {Qt::Key_Backspace, Qt::NoModifier}},
        {"{end}", {Qt::Key_End, Qt::NoModifier}},        {"{del}", {Qt::Key_Delete, Qt::NoModifier}},
        {"{paste}", {Qt::Key_V, Qt::ControlModifier}},   {"{spaste}", {Qt::Key_Insert, Qt::ShiftModifier}},
        {"{undo}", {Qt::Key_Z, Qt::ControlModifier}}};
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
        if (keys.mid(i).startsWith("{im:")) {
            const int close = int(keys.indexOf(u'}', i));
            QInputMethodEvent commit;
            commit.setCommitString(keys.mid(i + 4, close - i - 4));
            QApplication::sendEvent(QApplication::focusWidget(), &commit);
            i = close + 1;
            continue;
        }
        if (keys.at(i).unicode() > 0x7f)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(keys.at(i)),
                                Qt::NoModifier);
        else
            qrtest::typeDateChar(keys.at(i));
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

    BoxBetween(bool minutes, const QDateTime& start, bool upperBound = false)
        : box(makeBox(&top, minutes, start, upperBound))
    {
        before->setObjectName("before");
        box->setObjectName("box");
        box->move(0, 30);
        after->setObjectName("after");
        after->move(0, 70);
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
    // The box entered by a click at character position at of its text (-1: right of the text).
    bool clickedAt(int at)
    {
        if (!QTest::qWaitForWindowActive(&top)) return false;
        return qrtest::clickIntoDate(box, at) && QApplication::focusWidget() == box;
    }
};

class TestDateBoxes : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::setDateBoxToday([] { return kToday; }); }

    // The box is reached by Tab from the box before it (its first section selected), typed into,
    // and left by Tab to the box after it.
    void typedDates_data()
    {
        QTest::addColumn<bool>("minutes");
        QTest::addColumn<QDateTime>("start");       // invalid: the box is empty
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDateTime>("kept");        // invalid: empty
        QTest::addColumn<QString>("message");   // empty: none
        const QDateTime none;
        const QDateTime mar5(QDate(2026, 3, 5), QTime(0, 0));
        const auto day = [](int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
        // digits into an empty box
        QTest::newRow("empty: eight digits") << false << none << "20261226" << day(2026, 12, 26) << QString();
        QTest::newRow("empty: with dashes") << false << none << "2026-12-26" << day(2026, 12, 26) << QString();
        QTest::newRow("empty: short sections") << false << none << "2026-2-5" << day(2026, 2, 5) << QString();
        QTest::newRow("empty: leap day") << false << none << "20280229" << day(2028, 2, 29) << QString();
        QTest::newRow("empty: no such day") << false << none << "20270229" << none << kNoSuchDate;
        QTest::newRow("empty: a year alone") << false << none << "2026" << none << kNotWhole;
        QTest::newRow("empty: a letter") << false << none << "x" << none << QString();
        QTest::newRow("empty: a dash") << false << none << "-" << none << QString();
        QTest::newRow("empty: corrected") << false << none << "2027{bs}6-12-26" << day(2026, 12, 26) << QString();
        // month then day, day then month
        QTest::newRow("month then day") << false << mar5 << "{tab}02{btab}{tab}30" << mar5 << kNoSuchDate;
        QTest::newRow("month then day, one key") << false << mar5 << "{tab}0230" << mar5 << kNoSuchDate;
        QTest::newRow("day then month") << false << mar5 << "{tab}{tab}30{btab}02" << mar5 << kNoSuchDate;
        QTest::newRow("day 31 of April") << false << day(2026, 4, 5) << "{tab}{tab}31" << day(2026, 4, 5) << kNoSuchDate;
        QTest::newRow("day then month, possible") << false << mar5 << "{tab}{tab}28{btab}02" << day(2026, 2, 28) << QString();
        QTest::newRow("day alone, Enter") << false << mar5 << "{tab}{tab}7{enter}" << day(2026, 3, 7) << QString();
        // a digit the date cannot take: no date, said aloud (a scan, a slip), never dropped
        QTest::newRow("an extra digit") << false << mar5 << "202512073" << mar5 << kNoSuchDate;
        QTest::newRow("year kept, extra digit") << false << mar5 << "2025{tab}{tab}073" << mar5 << kNoSuchDate;
        QTest::newRow("a scan over the whole date") << false << mar5 << "{all}2012345678901" << mar5 << kNoSuchDate;
        QTest::newRow("a scan into an empty box") << false << none << "2000123012345" << none << kNoSuchDate;
        QTest::newRow("eight digits by hand") << false << none << "20261216" << day(2026, 12, 16) << QString();
        QTest::newRow("Home then digits") << false << mar5 << "{home}2025" << day(2025, 3, 5) << QString();
        // over a selection
        QTest::newRow("over the whole date") << false << mar5 << "{all}20250709" << day(2025, 7, 9) << QString();
        QTest::newRow("over the whole date, no such day") << false << mar5 << "{all}20250631" << mar5 << kNoSuchDate;
        // to the minute
        QTest::newRow("minutes: hours typed") << true << mar5 << "{tab}{tab}{tab}14:30" << day(2026, 3, 5, 14, 30) << QString();
        QTest::newRow("minutes: all typed") << true << none << "202612261405" << day(2026, 12, 26, 14, 5) << QString();
        QTest::newRow("minutes: date alone") << true << none << "20261226" << day(2026, 12, 26) << QString();
        QTest::newRow("minutes: hour 24") << true << mar5 << "{tab}{tab}{tab}24" << mar5 << kNoSuchDate;
    }
    void typedDates()
    {
        QFETCH(bool, minutes);
        QFETCH(QDateTime, start);
        QFETCH(QString, keys);
        QFETCH(QDateTime, kept);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(minutes, start);
        QVERIFY(w.reached());
        QDateTimeEdit* box = w.box;
        typeInto(box, keys);
        // Leave the box wherever its sections are.
        w.after->setFocus();
        QCOMPARE(box->dateTime(), kept.isValid() ? kept : box->minimumDateTime());
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // What the box shows is its value.
        const QString shown = kept.isValid() ? kept.toString(box->displayFormat()) : QStringLiteral(" ");
        QCOMPARE(box->findChild<QLineEdit*>()->text(), shown);
    }

    // A filled or empty box entered as a clerk does (Tab from the field before: its first section
    // selected; a click at a character of its text or right of it), typed, erased or pasted
    // into, and left by Tab.
    void typedAnywhere_data()
    {
        QTest::addColumn<int>("kind");              // 0 a date box, 1 a minute box, 2 its upper bound
        QTest::addColumn<QDateTime>("start");       // invalid: the box is empty
        QTest::addColumn<int>("reach");             // -2 Tab, -1 a click right of the text, else a click there
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDateTime>("kept");        // invalid: empty
        QTest::addColumn<QString>("message");
        const QDateTime none;
        const auto at = [](int y, int m, int d, int h = 0, int mi = 0) { return QDateTime(QDate(y, m, d), QTime(h, mi)); };
        constexpr int tab = -2, rightEnd = -1;
        // A whole date typed is that date, wherever the cursor stood, on any day of the month.
        for (const int d : {5, 29, 30, 31})
            for (const int reach : {tab, rightEnd})
                for (const auto& [typed, kept] : {std::pair{QString("20260228"), at(2026, 2, 28)},
                                                  std::pair{QString("2026-2-28"), at(2026, 2, 28)},
                                                  std::pair{QString("20261226"), at(2026, 12, 26)},
                                                  std::pair{QString("2026-12-31"), at(2026, 12, 31)},
                                                  std::pair{QString("20260430"), at(2026, 4, 30)}}) {
                    const QString tag = QString("01-%1, %2, %3").arg(d).arg(reach == tab ? "Tab" : "right end").arg(typed);
                    QTest::newRow(qPrintable(tag)) << 0 << at(2026, 1, d) << reach << QString() << typed + "{tab}"
                                                   << kept << QString();
                }
        QTest::newRow("03-31, Tab, 20260430") << 0 << at(2026, 3, 31) << tab << QString() << "20260430{tab}"
                                              << at(2026, 4, 30) << QString();
        QTest::newRow("01-31, right end, no such day") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                       << "20260230{tab}" << at(2026, 1, 31) << kNoSuchDate;
        QTest::newRow("right end, the day alone") << 0 << at(2026, 1, 31) << rightEnd << QString() << "5{tab}"
                                                  << at(2026, 1, 5) << QString();
        QTest::newRow("right end, the day, an extra digit") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                            << "073{tab}" << at(2026, 1, 31) << kNoSuchDate;
        QTest::newRow("right end, digits past the day") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                        << "2126{tab}" << at(2026, 1, 31) << kNoSuchDate;
        QTest::newRow("right end, a point and digits") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                       << ".056{tab}" << at(2026, 1, 31) << kNoSuchDate;
        QTest::newRow("right end, a day and a dash") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                     << "701-1{tab}" << at(2026, 1, 31) << kNoSuchDate;
        // The year alone: a day the clerk did not type follows the month.
        QTest::newRow("02-29, the year") << 0 << at(2024, 2, 29) << tab << QString() << "2025{tab}" << at(2025, 2, 28)
                                         << QString();
        QTest::newRow("01-31, the month") << 0 << at(2026, 1, 31) << 5 << QString() << "04{tab}" << at(2026, 4, 30)
                                          << QString();
        QTest::newRow("the day typed, then the month") << 0 << at(2026, 1, 5) << 8 << QString() << "31{btab}04"
                                                       << at(2026, 1, 5) << kNoSuchDate;
        // Backspace and Delete edit the digits where the cursor stands.
        QTest::newRow("Backspace after the month, a digit") << 0 << at(2026, 12, 14) << 7 << QString() << "{bs}1{tab}"
                                                            << at(2026, 11, 14) << QString();
        QTest::newRow("Delete before the day, a digit") << 0 << at(2026, 12, 14) << 8 << QString() << "{del}2{tab}"
                                                        << at(2026, 12, 24) << QString();
        QTest::newRow("Backspace twice at the end, the day") << 0 << at(2026, 1, 5) << rightEnd << QString()
                                                             << "{bs}{bs}31{tab}" << at(2026, 1, 31) << QString();
        QTest::newRow("Backspace over the selected year") << 0 << at(2026, 12, 14) << tab << QString()
                                                          << "{bs}2025{tab}" << at(2025, 12, 14) << QString();
        QTest::newRow("the month erased, left") << 0 << at(2026, 12, 14) << 7 << QString() << "{bs}{bs}{tab}"
                                                << at(2026, 12, 14) << kNotWhole;
        QTest::newRow("all erased: empty") << 0 << at(2026, 12, 14) << tab << QString() << "{all}{del}{tab}" << none
                                           << QString();
        QTest::newRow("Backspace in an empty box") << 0 << none << tab << QString() << "{bs}{del}" << none << QString();
        QTest::newRow("undo never changes the date") << 0 << at(2026, 12, 14) << tab << QString()
                                                     << "2025{undo}{tab}" << at(2025, 12, 14) << QString();
        QTest::newRow("a date typed in part") << 0 << none << tab << QString() << "2026-12{tab}" << none << kNotWhole;
        // Times with a colon, typed with Shift as a keyboard does.
        QTest::newRow("time: empty lower bound") << 1 << none << tab << QString() << "2026-12-14 21:24{tab}"
                                                 << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time: empty upper bound") << 2 << none << tab << QString() << "2026-12-14 21:24{tab}"
                                                 << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time: over a whole date") << 1 << at(2026, 12, 1, 8, 5) << tab << QString()
                                                 << "{all}2026-12-14 21:24{tab}" << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time: a click in the hour") << 1 << at(2026, 12, 14, 21, 24) << 11 << QString() << "18:30{tab}"
                                                   << at(2026, 12, 14, 18, 30) << QString();
        QTest::newRow("time: right end, a whole date") << 1 << at(2026, 12, 1, 8, 5) << rightEnd << QString()
                                                       << "2026-12-14 21:24{tab}" << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time: upper bound, a day alone") << 2 << none << tab << QString() << "20261214{tab}{tab}{tab}"
                                                        << at(2026, 12, 14, 23, 59) << QString();
        // Pasted dates: trimmed and typed over the whole date, or refused.
        QTest::newRow("paste into an empty box") << 0 << none << tab << "2026-12-26\n" << "{paste}" << at(2026, 12, 26)
                                                 << QString();
        QTest::newRow("paste over a date, newline") << 0 << at(2026, 3, 5) << rightEnd << " 2026-12-26\r\n"
                                                    << "{paste}" << at(2026, 12, 26) << QString();
        QTest::newRow("paste, digits, Shift+Insert") << 0 << at(2026, 3, 5) << 6 << "20261226" << "{spaste}"
                                                     << at(2026, 12, 26) << QString();
        QTest::newRow("paste, no such day") << 0 << at(2026, 3, 5) << tab << "2026-02-30" << "{paste}" << at(2026, 3, 5)
                                            << kNoSuchDate;
        QTest::newRow("paste, not a date") << 0 << at(2026, 3, 5) << tab << "abc" << "{paste}" << at(2026, 3, 5)
                                           << kNotRead;
        QTest::newRow("paste, in part") << 0 << none << tab << "2026-12" << "{paste}" << none << kNotWhole;
        QTest::newRow("paste, a time") << 1 << none << tab << "2026-12-14 21:24\n" << "{paste}"
                                       << at(2026, 12, 14, 21, 24) << QString();
        // What the keys say is read wherever they were typed: a time with a colon, a whole date,
        // four digits at the day.
        QTest::newRow("time at the right end") << 1 << at(2026, 12, 14) << rightEnd << QString() << "21:24{tab}"
                                               << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time at the right end, Enter") << 2 << at(2026, 12, 14, 23, 59) << rightEnd << QString()
                                                      << "21:24{enter}" << at(2026, 12, 14, 21, 24) << QString();
        QTest::newRow("time typed in the day") << 1 << at(2026, 12, 14) << 9 << QString() << "21:05{tab}"
                                               << at(2026, 12, 14, 21, 5) << QString();
        QTest::newRow("time typed in the year") << 1 << at(2026, 12, 14) << 2 << QString() << "9:30{tab}"
                                                << at(2026, 12, 14, 9, 30) << QString();
        QTest::newRow("time in the minutes, no such hour") << 1 << at(2026, 12, 14, 8, 5) << rightEnd << QString()
                                                           << "25:10{tab}" << at(2026, 12, 14, 8, 5) << kNoSuchDate;
        QTest::newRow("a day and a time in the day") << 1 << at(2026, 12, 14) << 9 << QString() << "16 21:05{tab}"
                                                     << at(2026, 12, 16, 21, 5) << QString();
        QTest::newRow("upper bound, right end, a whole date") << 2 << at(2026, 12, 1, 23, 59) << rightEnd << QString()
                                                              << "2026-12-14{tab}" << at(2026, 12, 14, 23, 59)
                                                              << QString();
        // A refused entry puts back what the box held when the clerk came into it, a midnight
        // bound too, though the box was emptied on the way.
        QTest::newRow("upper bound at 00:00, emptied, refused") << 2 << at(2025, 9, 2) << tab << QString()
                                                                << "{all}{bs}{tab}{all}{bs} 8{tab}" << at(2025, 9, 2)
                                                                << kNotWhole;
        QTest::newRow("upper bound, empty, a midnight typed") << 2 << none << tab << QString()
                                                              << "2026-12-14 00:00{tab}" << at(2026, 12, 14)
                                                              << QString();
        QTest::newRow("right end, month and day") << 0 << at(2026, 1, 31) << rightEnd << QString() << "1120{tab}"
                                                  << at(2026, 11, 20) << QString();
        QTest::newRow("right end, month and day, Enter") << 0 << at(2026, 1, 31) << rightEnd << QString()
                                                         << "0229{enter}" << at(2026, 1, 31) << kNoSuchDate;
        QTest::newRow("minute box, right end, four digits") << 1 << at(2026, 12, 14) << rightEnd << QString()
                                                            << "1120{tab}" << at(2026, 12, 14, 11, 20) << QString();
        // A whole date over a filled minute box covers the day as over an empty one.
        QTest::newRow("lower bound, a whole date over a time") << 1 << at(2026, 12, 1, 8, 5) << tab << QString()
                                                               << "20261214{tab}" << at(2026, 12, 14) << QString();
        QTest::newRow("upper bound, a whole date over a time") << 2 << at(2026, 12, 1, 8, 5) << rightEnd << QString()
                                                               << "2026-12-14{tab}" << at(2026, 12, 14, 23, 59)
                                                               << QString();
        QTest::newRow("the year alone keeps the time") << 1 << at(2026, 12, 1, 8, 5) << tab << QString()
                                                       << "2025{tab}" << at(2025, 12, 1, 8, 5) << QString();
        QTest::newRow("paste, written in words") << 0 << at(2026, 3, 5) << tab << QStringLiteral("2026年12月26日")
                                                 << "{paste}" << at(2026, 3, 5) << kNotRead;
        QTest::newRow("paste, a time into a date box") << 0 << at(2026, 3, 5) << tab << "2026-12-26 10:00"
                                                       << "{paste}" << at(2026, 3, 5) << kNotRead;
        // What a Chinese input mode types, as keys or committed at once.
        QTest::newRow("full stops of a Chinese input mode") << 0 << none << tab << QString()
                                                            << QStringLiteral("2026。1。25{tab}") << at(2026, 1, 25)
                                                            << QString();
        QTest::newRow("enumeration commas") << 0 << none << tab << QString() << QStringLiteral("2026、1、12{tab}")
                                            << at(2026, 1, 12) << QString();
        QTest::newRow("full-width minus") << 0 << at(2026, 3, 5) << rightEnd << QString()
                                          << QStringLiteral("2026－1－25{tab}") << at(2026, 1, 25) << QString();
        QTest::newRow("full-width digits") << 0 << at(2026, 3, 5) << tab << QString()
                                           << QStringLiteral("２０２６１２２６{tab}") << at(2026, 12, 26) << QString();
        QTest::newRow("committed at once") << 0 << none << tab << QString()
                                           << QStringLiteral("{im:２０２６。１２。２６}{tab}") << at(2026, 12, 26)
                                           << QString();
        QTest::newRow("committed words") << 0 << at(2026, 3, 5) << tab << QString() << QStringLiteral("{im:2026年}{tab}")
                                         << at(2026, 3, 5) << kNotRead;
        QTest::newRow("a sign no date has") << 0 << at(2026, 3, 5) << tab << QString() << "2026,{tab}"
                                            << at(2026, 3, 5) << kNotRead;
    }
    void typedAnywhere()
    {
        QFETCH(int, kind);
        QFETCH(QDateTime, start);
        QFETCH(int, reach);
        QFETCH(QString, clipboard);
        QFETCH(QString, keys);
        QFETCH(QDateTime, kept);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(kind > 0, start, kind == 2);
        if (reach == -2) QVERIFY(w.reached());
        else QVERIFY(w.clickedAt(reach));
        if (!clipboard.isEmpty()) QGuiApplication::clipboard()->setText(clipboard);
        typeInto(w.box, keys);
        w.after->setFocus();
        QCOMPARE(w.box->dateTime(), kept.isValid() ? kept : w.box->minimumDateTime());
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        const QString shown = kept.isValid() ? kept.toString(w.box->displayFormat()) : QStringLiteral(" ");
        QCOMPARE(w.box->findChild<QLineEdit*>()->text(), shown);
    }

    // What is typed is the box's date as soon as a section ends, before the box is left (a tool
    // button that takes no focus reads it): a date not possible yet stays as it was until the
    // typing ends.
    void valueWhileTyping_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<int>("reach");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDateTime>("value");
        const auto at = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
        QTest::newRow("the year") << at(2026, 1, 31) << -2 << "2025" << at(2025, 1, 31);
        QTest::newRow("the month, an untyped 31st") << at(2026, 1, 31) << -2 << "202602" << at(2026, 2, 28);
        QTest::newRow("the day at the right end") << at(2026, 1, 5) << -1 << "31" << at(2026, 1, 31);
        QTest::newRow("the day, not in the month") << at(2026, 4, 5) << -1 << "31" << at(2026, 4, 5);
        QTest::newRow("a whole date at the right end") << at(2026, 1, 5) << -1 << "20261226" << at(2026, 12, 26);
        QTest::newRow("Backspace, a digit") << at(2026, 12, 14) << 7 << "\b1" << at(2026, 11, 14);
    }
    void valueWhileTyping()
    {
        QFETCH(QDateTime, start);
        QFETCH(int, reach);
        QFETCH(QString, keys);
        QFETCH(QDateTime, value);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(false, start);
        if (reach == -2) QVERIFY(w.reached());
        else QVERIFY(w.clickedAt(reach));
        qrtest::typeIntoDate(keys);
        QCOMPARE(w.box->dateTime(), value);
        QCOMPARE(QApplication::focusWidget(), w.box);
        QVERIFY(a.texts().isEmpty());
    }

    // A paste on a grid's date cell that is only selected goes into the cell through the date
    // rule: a date is the cell's at once, anything else is refused with the cell as it was.
    void pasteOnASelectedGridCell_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("shiftInsert");
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("message");
        QTest::newRow("Ctrl+V") << "2029-09-09" << false << "2029-09-09" << QString();
        QTest::newRow("Shift+Insert, a line end") << "2029-09-09\r\n" << true << "2029-09-09" << QString();
        QTest::newRow("Ctrl+V, full width") << QStringLiteral("２０２９。９。９") << false << "2029-09-09" << QString();
        QTest::newRow("no such day") << "2029-02-30" << false << "2026-03-05" << kNoSuchDate;
        QTest::newRow("written in words") << QStringLiteral("2029年9月9日") << true << "2026-03-05" << kNotRead;
    }
    void pasteOnASelectedGridCell()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, shiftInsert);
        QFETCH(QString, cell);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* g = new LineGrid(&top);
        g->setColumns({{.field = "code", .title = "编号", .width = 80},
                       {.field = "Edate", .title = "到期日期", .kind = GridColumn::Date, .width = 100}});
        g->setGeometry(0, 0, 400, 150);
        g->setText(0, "code", "A1");
        g->setText(0, "Edate", "2026-03-05");
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        g->setFocus();
        g->setCurrent(0, "Edate");
        QGuiApplication::clipboard()->setText(clipboard);
        if (shiftInsert) QTest::keyClick(g, Qt::Key_Insert, Qt::ShiftModifier);
        else QTest::keyClick(g, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(g->text(0, "Edate"), cell);
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        // Leaving the cell keeps it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(g->text(0, "Edate"), cell);
    }

    // The wheel over a date box the clerk is not in leaves the date and goes on to the form (it
    // scrolls); in the box it steps the date.
    void wheelOverABox()
    {
        qrtest::ScriptedAnswerer a;
        QWidget top;
        auto* other = new QLineEdit(&top);
        auto* box = makeBox(&top, false, QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
        box->move(0, 40);
        top.show();
        top.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&top));
        other->setFocus();
        // Whether the box kept the wheel to itself.
        const auto wheel = [&] {
            const QPoint p(box->width() / 2, box->height() / 2);
            QWheelEvent ev(p, box->mapToGlobal(p), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                           Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &ev);
            return ev.isAccepted();
        };
        for (int i = 0; i < 3; ++i) QVERIFY(!wheel());
        QCOMPARE(box->date(), QDate(2026, 1, 31));
        QCOMPARE(QApplication::focusWidget(), other);
        // In the box the wheel steps it.
        box->setFocus();
        QVERIFY(wheel());
        QVERIFY(box->date() != QDate(2026, 1, 31));
        QVERIFY(a.texts().isEmpty());
    }

    // A tool button that takes no focus ends the typing: it reads what the box shows, or the
    // typing is refused and the click does nothing more.
    void toolButtonEndsTheTyping_data()
    {
        QTest::addColumn<int>("reach");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("read");      // invalid: the click did nothing
        QTest::addColumn<QString>("message");
        QTest::newRow("one digit in the day") << -1 << "7" << QDate(2026, 3, 7) << QString();
        QTest::newRow("month and day at the right end") << -1 << "1120" << QDate(2026, 11, 20) << QString();
        QTest::newRow("no such day in April") << 6 << "4" << QDate(2026, 4, 30) << QString();
        QTest::newRow("a date in part") << -2 << "{all}2026-1" << QDate() << kNotWhole;
    }
    void toolButtonEndsTheTyping()
    {
        QFETCH(int, reach);
        QFETCH(QString, keys);
        QFETCH(QDate, read);
        QFETCH(QString, message);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(false, QDateTime(QDate(2026, 3, 31), QTime(0, 0)));
        auto* tool = new QToolButton(&w.top);
        tool->move(200, 0);
        tool->show();
        QDate seen;
        connect(tool, &QToolButton::clicked, tool, [&] { seen = w.box->date(); });
        if (reach == -2) QVERIFY(w.reached());
        else QVERIFY(w.clickedAt(reach));
        typeInto(w.box, keys);
        const QString shown = w.box->findChild<QLineEdit*>()->text();
        QTest::mouseClick(tool, Qt::LeftButton);
        QCOMPARE(seen, read);
        QCOMPARE(a.texts(), message.isEmpty() ? QStringList{} : QStringList{message});
        if (read.isValid()) QCOMPARE(shown, read.toString("yyyy-MM-dd"));
        else QCOMPARE(w.box->date(), QDate(2026, 3, 31));
        QCOMPARE(QApplication::focusWidget(), w.box);
    }

    // Shift or Control pressed for the paste ends no entry: the paste ends it, and a refused
    // entry takes the paste with it. The window empties the box while the clerk types in it
    // (as a document's Delete does), so that the text shown is not the typing's.
    void modifierOfAPasteEndsNoEntry_data()
    {
        QTest::addColumn<QString>("paste");
        QTest::newRow("Shift+Insert") << "{spaste}";
        QTest::newRow("Ctrl+V") << "{paste}";
    }
    void modifierOfAPasteEndsNoEntry()
    {
        QFETCH(QString, paste);
        qrtest::ScriptedAnswerer a;
        BoxBetween w(false, QDateTime(QDate(2026, 12, 22), QTime(0, 0)));
        QVERIFY(w.reached());
        QGuiApplication::clipboard()->setText("2026-12-26");
        typeInto(w.box, "0");
        ui::clearDate(w.box);
        typeInto(w.box, "20");
        ui::clearDate(w.box);
        typeInto(w.box, paste);
        QCOMPARE(a.texts(), QStringList{kNotWhole});
        QCOMPARE(w.box->date(), QDate(2026, 12, 22));
        QCOMPARE(w.box->findChild<QLineEdit*>()->text(), "2026-12-22");
    }

    // The menu's paste goes the same way as Ctrl+V.
    void pasteFromTheMenu()
    {
        qrtest::ScriptedAnswerer a;
        BoxBetween w(false, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
        QVERIFY(w.reached());
        QGuiApplication::clipboard()->setText("2026-12-26\n");
        QTimer::singleShot(0, [] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            QVERIFY(menu);
            for (QAction* act : menu->actions())
                if (act->objectName() == "edit-paste") act->trigger();
            menu->close();
        });
        QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), w.box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(w.box, &ev);
        QCOMPARE(w.box->date(), QDate(2026, 12, 26));
        QVERIFY(a.texts().isEmpty());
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

    // The calendar of an empty box selects today: Enter there takes today, Escape leaves the box
    // empty.
    void calendarSelectsToday()
    {
        for (const bool enter : {false, true}) {
            QWidget top;
            QDateTimeEdit* box = makeBox(&top, false, {});
            top.show();
            QVERIFY(QTest::qWaitForWindowExposed(&top));
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 6, box->height() / 2));
            QCalendarWidget* cal = box->calendarWidget();
            QTRY_VERIFY(cal->isVisible());
            QCOMPARE(cal->selectedDate(), kToday);
            QCOMPARE(box->dateTime(), box->minimumDateTime());
            auto* days = cal->findChild<QTableView*>();
            QTest::keyClick(days, enter ? Qt::Key_Return : Qt::Key_Escape);
            QTRY_VERIFY(!cal->isVisible());
            QCOMPARE(box->date(), enter ? kToday : kEmpty);
        }
    }
};

QR_TEST_MAIN(TestDateBoxes)
#include "tst_dateboxes.moc"
