#include "tests/common/TestHarness.h"
#include "tests/common/WindowDriver.h"
#include "basedata/ufrmBaseMats_lb.h"
#include "basedata/ufrmBaseSupplierLb.h"
#include "core/InUse.h"
#include "parties/UFrmBaseCounterLb.h"
#include "parties/UfrmArea.h"
#include <functional>

// core's one list of codes in use, as its users see it: p_delSupplier and the delete checks of
// the category trees refuse a code that a table of the list names, and no other.
namespace {

struct User {
    QString name;
    inuse::Kind kind = inuse::Kind::Supplier;
    QStringList places;                                  // "table.column", in the list's order
    std::function<QString(const QString& code)> check;  // the answer for a code
    QString refused;                                     // the answer for a code in use
    QString free;                                        // the answer for any other code
};

QString delSupplier(const QString& code)
{
    QString bRet;
    proc::p_delSupplier(code, bRet);
    return bRet;
}

User tree(const QString& name, const cattree::TreeDesc& d, const QStringList& places)
{
    return {.name = name,
            .kind = d.inUse.value_or(inuse::Kind::Supplier),
            .places = places,
            .check = [d](const QString& code) { return cattree::checkDelete(d, code).value_or(core::Refusal{}).message; },
            .refused = d.inUseMessage};
}

QList<User> users()
{
    return {{.name = "p_delSupplier",
             .kind = inuse::Kind::Supplier,
             .places = {"Mat_CGmt.sup_no", "Mat_RKmt.sup_no", "Mat_THmt.sup_no", "sup_imoney.sup_no", "sup_Fydt.sup_no"},
             .check = delSupplier,
             .refused = "1",
             .free = "0"},
            tree("TfrmBaseMats_lb", TfrmBaseMats_lb::descriptor(), {"baseMats.xiaolb", "Oper_matlb.LbNO"}),
            tree("TfrmBaseSupplierLb", TfrmBaseSupplierLb::descriptor(), {"baseSupplier.lb"}),
            tree("TfrmArea", TfrmArea::descriptor(), {"baseCounter.quyu"}),
            tree("TFrmBaseCounterLb", TFrmBaseCounterLb::descriptor(), {"baseCounter.Lb"})};
}

User user(const QString& name)
{
    for (const User& u : users())
        if (u.name == name) return u;
    return {};
}

}

class TestInUse : public QObject {
    Q_OBJECT
private slots:
    void init() { qrtest::freshDatabase(); }

    // Each user reads exactly its tables from the list: a line added to the list or lost from
    // it shows here.
    void everyUserReadsItsTablesFromTheList()
    {
        QVERIFY(TfrmBaseMats_lb::descriptor().inUse == inuse::Kind::GoodsCategory);
        QVERIFY(TfrmBaseSupplierLb::descriptor().inUse == inuse::Kind::SupplierCategory);
        QVERIFY(TfrmArea::descriptor().inUse == inuse::Kind::Area);
        QVERIFY(TFrmBaseCounterLb::descriptor().inUse == inuse::Kind::MemberType);
        for (const User& u : users()) {
            QStringList listed;
            for (const inuse::Ref& r : inuse::listed(u.kind))
                listed << QString::fromLatin1(r.table) + "." + QString::fromLatin1(r.column);
            QCOMPARE(listed, u.places);
        }
    }

    void refusesACodeNamedInEachTable_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("place");
        for (const User& u : users())
            for (const QString& p : u.places) QTest::newRow(qPrintable(u.name + " " + p)) << u.name << p;
    }
    void refusesACodeNamedInEachTable()
    {
        QFETCH(QString, user);
        QFETCH(QString, place);
        const User u = ::user(user);
        QVERIFY(u.check);
        QCOMPARE(u.check("U1"), u.free);
        // A table a later subsystem brings counts once it is there.
        qrtest::referTo(place.section('.', 0, 0), place.section('.', 1), "U1");
        QCOMPARE(u.check("U1"), u.refused);
        QCOMPARE(u.check(" U1 "), u.refused);
        QCOMPARE(u.check("U2"), u.free);
    }
};

QR_TEST_MAIN(TestInUse)
#include "tst_inuse.moc"
