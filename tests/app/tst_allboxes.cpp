#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "platform/ui/DateBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/EntryGate.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QValidator>

// Every edit box of every window, the two desks among them, as it stands when the window opens
// and after 增加: where its entry ends a number box holds what the clerk typed as the number typed
// or refuses it aloud and holds what it held, a code box refuses a paste longer than it keeps, and no box keeps a filter of its own.
// A box is known by what it holds, the column behind its name, not by the filter it carries: a
// box over a number column without the shared number rules, or a date column held in a text box,
// is a fault.
namespace {

enum class Holds { Other, Number, Date };

// Columns by name (case ignored) and what every table that has one holds there; a name that
// holds numbers in one table and text in another says nothing.
QHash<QString, Holds> columnKinds()
{
    QHash<QString, Holds> kinds;
    QSet<QString> mixed;
    auto note = [&](const QString& column, const QString& type) {
        const QString c = column.toLower(), t = type.toLower();
        const Holds h = t.contains("date") || t.contains("time") ? Holds::Date
                        : t.contains("int") || t.contains("real") || t.contains("numeric") || t.contains("double")
                            ? Holds::Number
                            : Holds::Other;
        if (kinds.contains(c) && kinds.value(c) != h) mixed.insert(c);
        kinds.insert(c, h);
    };
    if (qrtest::onPostgres()) {
        for (const QSqlRecord& r : db::records("select column_name, data_type from information_schema.columns "
                                               "where table_schema = 'public'"))
            note(db::text(r.value(0)), db::text(r.value(1)));
    } else {
        for (const QSqlRecord& t : db::records("select name from sqlite_master where type = 'table'"))
            for (const QSqlRecord& r : db::records("pragma table_info(\"" + db::text(t.value(0)) + "\")"))
                note(db::text(r.value("name")), db::text(r.value("type")));
    }
    for (const QString& c : mixed) kinds.remove(c);
    return kinds;
}

// Text boxes that hold a date, read by a date rule of their window at 保存 (the card issue's
// 有效日期 and 出生日期, typed as "yyyy-mm-dd"): still to move onto the date boxes.
const QStringList kDatesAsText{"TfrmVip_FK/Edt_enddt", "TfrmVip_FK/Edt_birthday"};

// What the box's name says it holds: the column its name ends in ("Edt_zdiscount", "DBEdt_quota").
Holds holds(const QLineEdit* e, const QHash<QString, Holds>& kinds)
{
    static const QRegularExpression prefix(QStringLiteral("^(DBEdt_?|DBEdit_?|Edt_?|edt_?|Edit_?)"),
                                           QRegularExpression::CaseInsensitiveOption);
    QString name = e->objectName();
    const auto m = prefix.match(name);
    if (!m.hasMatch()) return Holds::Other;
    name = name.mid(m.capturedLength()).toLower();
    return kinds.value(name, Holds::Other);
}

enum class How { Keys, Paste };

struct Input {
    const char* name;
    QString text;
    How how;
};

const QList<Input>& numberInputs()
{
    static const QList<Input> inputs{
        {"decimal comma", "12,50", How::Keys},
        {"full width, as a Chinese input mode types", QStringLiteral("１２。５"), How::Keys},
        {"thousands pasted", "1,234", How::Paste},
        {"no number pasted", "1.2x5", How::Paste},
        {"minus", "-3", How::Keys},
        {"10 000 digits pasted", QString(10000, u'9'), How::Paste},
    };
    return inputs;
}

bool numberKind(int kind)
{
    const int base = kind >= 20 ? kind - 20 : kind;
    return base >= 2 && base <= 7;
}

// The boxes a clerk can type into: shown, enabled, not read-only, not the text part of a date,
// spin or combo box, not a grid's cell editor (the line grid gives every cell the shared filter),
// not a password. all: every edit box but those parts and editors, hidden, locked or masked too.
QList<QLineEdit*> boxesOf(QWidget* window, bool all = false)
{
    QList<QLineEdit*> out;
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!all && (!e->isVisibleTo(window) || !e->isEnabled() || e->isReadOnly() || e->echoMode() != QLineEdit::Normal))
            continue;
        QWidget* p = e->parentWidget();
        if (qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<QComboBox*>(p)) continue;
        bool inGrid = false;
        for (QWidget* a = p; a && a != window && !inGrid; a = a->parentWidget())
            inGrid = qobject_cast<QAbstractItemView*>(a) != nullptr;
        if (!inGrid) out << e;
    }
    return out;
}

void enter(QLineEdit* e, const Input& in)
{
    e->setFocus();
    e->selectAll();
    if (in.how == How::Keys) {
        qrtest::typeKeys(e, in.text);
    } else {
        QGuiApplication::clipboard()->setText(in.text);
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    }
    // Where the entry ends the box shows what it holds.
    ui::endEntry(e);
}

// What is wrong with the box after the input: empty when it took the number typed or said no.
QString verdict(QLineEdit* e, const Input& in, const QString& before, bool said)
{
    const QString t = e->text().trimmed();
    const int kind = ui::keyFilterKind(e);
    const int decimals = (kind >= 20 ? kind - 20 : kind) - 2;
    if (in.text == "12,50" || in.text == QStringLiteral("１２。５")) {
        bool ok = false;
        const Fixed v = Fixed::fromString(t, &ok);
        if (said) return e->text() == before ? QString() : "changed to \"" + t + "\" with a refusal";
        if (decimals >= 1 && ok && v == Fixed::fromString("12.5") && (t == "12.5" || t == "12.50")) return {};
        return "took \"" + t + "\" silently";
    }
    if (in.text == "1,234") {
        bool ok = false;
        const Fixed v = Fixed::fromString(t, &ok);
        if ((said && e->text() == before) || (!said && ok && v == Fixed(1234))) return {};
        return "took \"" + t + "\"" + (said ? " with a refusal" : " silently");
    }
    if (in.text == "-3") {
        // Taken as typed, or refused aloud with the box as it was: never a minus dropped unsaid.
        if (said) return e->text() == before ? QString() : "changed to \"" + t + "\" with a refusal";
        if (ui::keyFilterRefusesMinus(e)) return "took \"" + t + "\" without a word";
        return t == "-3" ? QString() : "took \"" + t + "\" silently";
    }
    // Pasted text that is no number, or more digits than any column keeps: refused aloud.
    if (!said) return "took the paste silently as \"" + t.left(20) + "\"";
    return e->text() == before ? QString() : "changed to \"" + t.left(20) + "\" with a refusal";
}

} // namespace

class TestAllBoxes : public QObject {
    Q_OBJECT

    QStringList m_faults;
    int m_numbers = 0, m_codes = 0, m_byColumn = 0;
    QHash<QString, Holds> m_kinds;

    void tryBoxes(const QString& where, QWidget* window, qrtest::ScriptedAnswerer& a)
    {
        for (QLineEdit* e : boxesOf(window, true))
            if (e->validator()) m_faults << where + "/" + e->objectName() + ": a validator of its own";
        // By what the box holds: editable boxes over a number column are number boxes, and a date
        // is held in a date box.
        for (QLineEdit* e : boxesOf(window)) {
            const Holds h = holds(e, m_kinds);
            if (h == Holds::Other) continue;
            ++m_byColumn;
            const QString name = where + "/" + e->objectName();
            const bool dateAsText = kDatesAsText.contains(where.section(u'(', 0, 0) + "/" + e->objectName());
            if (h == Holds::Date) {
                if (!dateAsText) m_faults << name + ": a date column in a text box";
            } else if (!numberKind(ui::keyFilterKind(e))) m_faults << name + ": a number column without the number rules";
        }
        for (const QDateTimeEdit* d : window->findChildren<QDateTimeEdit*>())
            if (!ui::isDateBox(d)) m_faults << where + "/" + d->objectName() + ": a date box of its own";
        for (QLineEdit* e : boxesOf(window)) {
            const QString name = where + "/" + e->objectName();
            if (e->validator()) continue;
            const int kind = ui::keyFilterKind(e);
            if (numberKind(kind)) {
                ++m_numbers;
                for (const Input& in : numberInputs()) {
                    e->clear();
                    const QString before = e->text();
                    a.clear();
                    enter(e, in);
                    const QString fault = verdict(e, in, before, !a.shown.isEmpty());
                    if (!fault.isEmpty()) m_faults << name + " " + in.name + ": " + fault;
                    e->clear();
                }
            } else if (kind == 0 || kind == 20) {
                ++m_codes;
                const QString before = e->text();
                a.clear();
                enter(e, {"long code", QString(10000, u'7'), How::Paste});
                // A code without a length of its own is checked at the save.
                if (e->maxLength() >= 32767) continue;
                if (a.shown.isEmpty() || e->text() != before)
                    m_faults << name + ": a long code paste taken as \"" + e->text().left(20) + "\"";
            }
        }
    }

private slots:
    void init()
    {
        qrtest::freshDatabase();
        ResetUnitStart();
        qrtest::loginAs("Admin");
        core::applyStartupSettings();
        m_kinds = columnKinds();
    }

    void everyBoxTakesWhatIsTypedOrSaysNo()
    {
        qrtest::ScriptedAnswerer answers;
        for (const QString& cls : core::registeredWindows()) {
            std::unique_ptr<QWidget> w(core::createWindow(cls, nullptr));
            if (!w) continue;
            w->show();
            qrtest::settle();
            tryBoxes(cls, w.get(), answers);
            for (const char* add : {"SpeedButtonAdd", "speedbuttonAdd"}) {
                auto* b = w->findChild<QToolButton*>(add);
                if (!b || !b->isVisibleTo(w.get()) || !b->isEnabled()) continue;
                QTest::mouseClick(b, Qt::LeftButton);
                qrtest::settle();
                tryBoxes(cls + "(增加)", w.get(), answers);
                break;
            }
            w->hide();
        }
        qInfo("%d number boxes, %d code boxes, %d known by their column", m_numbers, m_codes, m_byColumn);
        QVERIFY(m_numbers > 0 && m_codes > 0 && m_byColumn > 0);
        QVERIFY2(m_faults.isEmpty(), qPrintable("\n" + m_faults.join('\n')));
    }
};

QR_TEST_MAIN(TestAllBoxes)
#include "tst_allboxes.moc"
