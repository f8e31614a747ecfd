/*
 * Drives the typed picker requests from both ends. One data-driven test wraps requests as calls,
 * lets a scripted handler act for the person at the chooser, and compares a text description of
 * the dialog with the expected one before checking what the pick returned. The other tests swap a
 * provided picker through an object that restores it on leaving scope: first to show that an empty
 * provider yields nothing, then to see which requests two windows send when their boxes are
 * double-clicked. Providers are shared per request type, so a replacement must not outlast its
 * test.
 */
#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "core/DeptPicker.h"
#include "core/Pickers.h"
#include "families/chooser/TreeChooser.h"
#include "parties/UFrmBcounter_Find.h"
#include "parties/UfrmBaseCustomerLog.h"
#include <QDialog>
#include <QLineEdit>
#include <functional>

// The typed pickers: each is provided by its subsystem at start-up and opens that subsystem's
// chooser in the mode the request names; the families and the query windows pick through them.
namespace {

using Call = std::function<std::optional<core::Picked>()>;

// The chooser as the picker set it up: its class, its mode fields and its tree depth.
QString describe(QDialog* d)
{
    // The parts come in a fixed order, class name, then the properties as listed, then the depth,
    // because the tests compare the joined string as a whole.
    QStringList out{QString::fromLatin1(d->metaObject()->className())};
    // A property the dialog lacks is skipped, while one it has but leaves empty still appears: the
    // operator pick gives "ChooseMode=", the warehouse pick shows no field at all.
    for (const char* field : {"ChooseMode", "StatusMode", "CustMode", "KcStoreNo"})
        if (d->property(field).isValid()) out << QString::fromLatin1(field) + "=" + d->property(field).toString();
    if (auto* t = qobject_cast<TTreeChooser*>(d)) out << "TreeDepth=" + QString::number(t->TreeDepth);
    return out.join(' ');
}

// A person confirming a pick: the chooser's result edits filled, the dialog accepted.
std::function<int(QDialog*)> confirms(QString* seen, const QString& codeEdit, const QString& code,
                                      const QString& nameEdit = {}, const QString& name = {})
{
    // The arguments are captured by value because the handler runs after this function has
    // returned; seen is copied as a pointer, so the string behind it must outlive the handler.
    return [=](QDialog* d) {
        *seen = describe(d);
        // The added blanks let the caller prove trimming: "C1" is entered as " C1 " and has to
        // come back as "C1".
        if (auto* e = d->findChild<QLineEdit*>(codeEdit)) e->setText(" " + code + " ");
        if (auto* e = nameEdit.isEmpty() ? nullptr : d->findChild<QLineEdit*>(nameEdit)) e->setText(name);
        return int(QDialog::Accepted);
    };
}

// Replaces a provided picker for the time of a test and puts the provided one back.
template <class Request>
struct StandIn {
    // Initialised before the constructor body runs, so it holds the earlier picker and not the
    // replacement.
    core::Picker<Request> kept = core::providedPicker<Request>();
    explicit StandIn(core::Picker<Request> p) { core::providePicker<Request>(std::move(p)); }
    // Also runs on the early return by which a failed QVERIFY or QCOMPARE leaves a test, so the
    // next test finds the earlier picker again.
    ~StandIn() { core::providePicker<Request>(kept); }
};

}

// Lets a Call travel through the QTest data table: addColumn and QFETCH need its metatype.
Q_DECLARE_METATYPE(Call)

class TestPickers : public QObject {
    Q_OBJECT

private slots:
    // QTest calls this before each data row too, not just once per test function.
    void init() { qrtest::freshDatabase(); }

    void everyPickerOpensItsChooser_data()
    {
        using Key = core::EmployeePick::Key;
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("chooser");
        QTest::addColumn<QString>("codeEdit");
        QTest::addColumn<QString>("nameEdit");
        // The defaults fit a chooser with its code in Edit1 and no name to return; an empty
        // nameEdit makes the test expect an empty name.
        auto row = [](const char* name, Call c, const char* chooser, const char* codeEdit = "Edit1",
                      const char* nameEdit = "") {
            QTest::newRow(name) << c << QString(chooser) << QString(codeEdit) << QString(nameEdit);
        };
        row("goods", [] { return core::pick(core::GoodsPick{.mode = "ck", .storeNo = "W1"}); },
            "TfrmBMatsQ ChooseMode=ck KcStoreNo=W1");
        row("warehouse", [] { return core::pick(core::StorePick{}); }, "TfrmBstoreQ");
        row("supplier", [] { return core::pick(core::SupplierPick{}); }, "TfrmBsupplierQ");
        row("operator", [] { return core::pick(core::EmployeePick{}); }, "TfrmBUserQ ChooseMode=");
        row("employee", [] { return core::pick(core::EmployeePick{.key = Key::EmployeeCode}); },
            "TfrmBUserQ ChooseMode=employee");
        row("employee by job number", [] { return core::pick(core::EmployeePick{.key = Key::JobNumber}); },
            "TfrmBUserQ ChooseMode=employee_gh");
        row("site", [] { return core::pick(core::SitePick{}); }, "TfrmBCounterQ ChooseMode=123 CustMode=");
        row("any party", [] { return core::pick(core::PartyPick{}); }, "TfrmBCounterQ ChooseMode=1234 CustMode=");
        row("member", [] { return core::pick(core::MemberPick{}); }, "TfrmBCounterQ ChooseMode= CustMode=customer");
        row("settlement customer", [] { return core::pick(core::SettlementCustomerPick{}); },
            "TfrmBCounterQ ChooseMode= CustMode=customer_Fkkh");
        row("on-account customer", [] { return core::pick(core::OnAccountCustomerPick{}); },
            "TfrmBCounterQ_Gz ChooseMode=customer_Fk");
        row("area", [] { return core::pick(core::AreaPick{.treeDepth = 2}); }, "TfrmAreachoose TreeDepth=2");
        row("areas", [] { return core::pick(core::AreasPick{}); }, "TfrmBquyuDuoQ");
        row("party category", [] { return core::pick(core::PartyCategoryPick{.treeDepth = 1}); },
            "TfrmCounterLbQ TreeDepth=1");
        row("party categories", [] { return core::pick(core::PartyCategoriesPick{}); }, "TfrmCounterLbDuoQ");
        row("set-meal template", [] { return core::pick(core::SetMealTemplatePick{}); }, "TfrmBSetMealMbQ",
            "Edit1", "Edit2");
        row("weekdays", [] { return core::pick(core::WeekdaysPick{}); }, "TFrmBweekQ", "Edit0", "Edit2");
        row("remark", [] { return core::pick(core::RemarkPick{}); }, "TfrmBRemarkQ");
        row("card", [] { return core::pick(core::CardPick{.lostAndStoppedToo = true}); },
            "TfrmVip_CardinfoQ ChooseMode=all StatusMode=1", "Edit1", "Edit3");
        // pickDept answers with a bare code, so it is wrapped into a Picked to fit the Call
        // signature; the name stays empty, as this row expects.
        row("department", [] {
            const auto code = core::pickDept({.treeDepth = 2});
            return code ? std::optional(core::Picked{.code = *code}) : std::nullopt;
        }, "TfrmDptchoose TreeDepth=2");
    }
    // Confirmed, the pick is the trimmed code (and the name where the chooser has one);
    // cancelled, nothing.
    void everyPickerOpensItsChooser()
    {
        QFETCH(Call, call);
        QFETCH(QString, chooser);
        QFETCH(QString, codeEdit);
        QFETCH(QString, nameEdit);
        QString seen;
        {
            qrtest::ScriptedAnswerer a;
            // Queued before the call, because the dialog has to be answered while call() is still
            // running.
            a.dialogs << confirms(&seen, codeEdit, "C1", nameEdit, "名称");
            const std::optional<core::Picked> got = call();
            QCOMPARE(seen, chooser);
            QVERIFY(got);
            QCOMPARE(got->code, QString("C1"));
            QCOMPARE(got->name, nameEdit.isEmpty() ? QString() : QString("名称"));
        }
        {
            qrtest::ScriptedAnswerer a;
            a.dialogs << [&](QDialog* d) {
                seen = describe(d);
                return int(QDialog::Rejected);
            };
            QVERIFY(!call());
            QCOMPARE(seen, chooser);
        }
        {
            // Confirmed without a code: no pick either.
            qrtest::ScriptedAnswerer a;
            // An empty code is entered as two blanks, so this also covers text that becomes empty
            // by trimming.
            a.dialogs << confirms(&seen, codeEdit, "");
            QVERIFY(!call());
        }
    }

    // Without a provider a pick answers nothing and shows nothing.
    void nothingWithoutAProvider()
    {
        // An empty function object takes the provider's place until the end of this test.
        StandIn<core::StorePick> none({});
        qrtest::ScriptedAnswerer a;
        bool shown = false;
        a.dialogs << [&](QDialog*) {
            shown = true;
            return int(QDialog::Accepted);
        };
        QVERIFY(!core::pick(core::StorePick{}));
        QVERIFY(!shown);
    }

    // The party find dialog and the change-log query pick through the typed pickers, whatever
    // chooser stands behind them, with the depth each box asks for.
    void windowsPickByType()
    {
        QList<int> depths;
        StandIn<core::AreaPick> area([&](const core::AreaPick& r, QWidget* parent) -> std::optional<core::Picked> {
            depths << r.treeDepth;
            // Answers nothing without a parent widget, so the A9 expected below also proves that
            // the find dialog passed one.
            if (!parent) return std::nullopt;
            return core::Picked{.code = "A9"};
        });
        StandIn<core::PartyCategoryPick> type([&](const core::PartyCategoryPick& r, QWidget*) -> std::optional<core::Picked> {
            depths << r.treeDepth;
            return core::Picked{.code = "L9"};
        });
        StandIn<core::WeekdaysPick> days([](const core::WeekdaysPick&, QWidget*) -> std::optional<core::Picked> {
            // Code and name differ so that the test can tell the boxes apart: the name belongs in
            // Edt_psDate, the code in Edt_psDay.
            return core::Picked{.code = "2, 4", .name = "星期一,星期三"};
        });
        // Replaces the picker for this request type alone; P7 arrives only if the log window asks
        // for a PartyPick and not, say, a SitePick.
        StandIn<core::PartyPick> party([](const core::PartyPick&, QWidget*) -> std::optional<core::Picked> {
            return core::Picked{.code = "P7"};
        });
        TFrmBcounter_Find find;
        find.show();
        QTest::mouseDClick(find.Edt_quyu, Qt::LeftButton);
        QTest::mouseDClick(find.Edt_LB, Qt::LeftButton);
        QTest::mouseDClick(find.Edt_psDate, Qt::LeftButton);
        QCOMPARE(find.Edt_quyu->text(), QString("A9"));
        QCOMPARE(find.Edt_LB->text(), QString("L9"));
        QCOMPARE(find.Edt_psDate->text(), QString("星期一,星期三"));
        QCOMPARE(find.Edt_psDay->text(), QString("2, 4"));
        // The area box was double-clicked first and asked for depth 3, the category box second for
        // depth 2.
        QCOMPARE(depths, (QList<int>{3, 2}));

        TfrmBaseCustomerLog log;
        log.show();
        auto* customer = log.findChild<QLineEdit*>("EdtCust_no");
        QVERIFY(customer);
        QTest::mouseDClick(customer, Qt::LeftButton);
        QCOMPARE(customer->text(), QString("P7"));
    }
};

QR_TEST_MAIN(TestPickers)
#include "tst_pickers.moc"
