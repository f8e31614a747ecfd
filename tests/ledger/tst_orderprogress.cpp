/*
 * Checks the purchase order progress figures twice on the same seeded data: once on the rows of
 * the SQL statement itself, once through the window that the menu entry leads to. The database is
 * rebuilt and seeded before each test, so neither depends on what the other left behind. The
 * statement test compares rows flattened into short strings; the window test presses the tool
 * buttons, types criteria and reads the grid cells and the footer.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "core/WindowRegistry.h"
#include "db/schema/MenuTable.h"
#include "platform/ui/ResultGrid.h"
#include "purchasing/OrderProgress.h"
#include "purchasing/UfrmMat_CgjdQ.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>

// Purchase order progress in base units: ordered 10 at rate 12 with 60 received shows 120 / 60 /
// 60; unaudited receipts and receipts made against no order count nothing; an over-delivery
// shows a negative open quantity and leaves the open-only list.
namespace {

// Order days are counted from the current date because the window's starting date moves with it
// too: O1 from yesterday falls inside the last week, O3 from ten days back outside it. O2 carries
// flag 0 and appears in no expected list.
void seed()
{
    const QDate today = QDate::currentDate();
    db::execute("insert into basemats(matno, matname, xiaolb, unit) values('G1','矿泉水','01','瓶'),('G2','面粉','02','kg')");
    db::execute("insert into baseMats_lb(CodeNo, CodeName) values('01','饮料'),('02','粮油')");
    struct Order {
        QString lsh, flag;
        QDate day;
        QList<std::tuple<QString, QString, QString>> lines;     // goods, num, hsl
    };
    for (const Order& o : QList<Order>{{"O1", "1", today.addDays(-1), {{"G1", "10", "12"}, {"G2", "1.5", "1"}}},
                                       {"O2", "0", today, {{"G1", "5", "1"}}},
                                       {"O3", "1", today.addDays(-10), {{"G1", "3", "1"}}}}) {
        db::execute("insert into Mat_CGmt(lsh, flag, orderdate, sup_no, sup_name) values(:l, :f, :d, 'P1', '供货一厂')",
                    {{"l", o.lsh}, {"f", o.flag}, {"d", db::dateText(o.day)}});
        // Ordered quantities are stored in the order's unit next to their rate, so the base figure
        // has to be multiplied out: 10 at 12 gives 120, 1.5 at 1 stays 1.5.
        for (const auto& [g, n, h] : o.lines)
            db::execute("insert into Mat_CGdt(lsh, Matno, num, hsl) values(:l, :g, :n, :h)",
                        {{"l", o.lsh}, {"g", g}, {"n", n}, {"h", h}});
    }
    struct Receipt {
        QString lsh, flag, order, goods, base;
    };
    // For O1 and G1 only RK1 may count; letting RK2 in would make 110 received. RK4 brings 2
    // against 1.5 ordered, hence -0.5 open, and RK5 leaves 2 of the 3 on O3.
    for (const Receipt& r : QList<Receipt>{{"RK1", "1", "O1", "G1", "60"},
                                           {"RK2", "0", "O1", "G1", "50"},
                                           {"RK3", "1", "", "G1", "5"},
                                           {"RK4", "1", "O1", "G2", "2"},
                                           {"RK5", "1", "O3", "G1", "1"}}) {
        db::execute("insert into Mat_RKmt(lsh, flag, yslsh, orderdate) values(:l, :f, :o, :d)",
                    {{"l", r.lsh}, {"f", r.flag}, {"o", r.order}, {"d", db::dateText(QDate::currentDate())}});
        // The received quantity is already in base units here, so no rate goes with it.
        db::execute("insert into Mat_RKdt(lsh, Matno, hsnum) values(:l, :g, :b)", {{"l", r.lsh}, {"g", r.goods}, {"b", r.base}});
    }
}

// order|goods|ordered|received|open
QStringList rowsOf(const db::Stmt& s)
{
    // The format drops trailing zeros, so 120 compares equal however many decimals the database
    // hands back. Rows keep the statement's order, which the comparisons therefore check as well.
    QStringList out;
    for (const QSqlRecord& r : db::records(s.sql, s.params))
        out << QStringList{db::text(r.value("Lsh")), db::text(r.value("MatNo")), Fixed::fromVariant(r.value("num")).format("0.####"),
                           Fixed::fromVariant(r.value("RKnum")).format("0.####"),
                           Fixed::fromVariant(r.value("WRnum")).format("0.####")}
                   .join('|');
    return out;
}

}

class TestOrderProgress : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        seed();
    }

    void figures()
    {
        using purchasing::progress::statement;
        QCOMPARE(rowsOf(statement({}, false)), (QStringList{"O1|G1|120|60|60", "O1|G2|1.5|2|-0.5", "O3|G1|3|1|2"}));
        QCOMPARE(rowsOf(statement({}, true)), (QStringList{"O1|G1|120|60|60", "O3|G1|3|1|2"}));
        // The criteria choose the orders, the category through the goods.
        QCOMPARE(rowsOf(statement(purchasing::progress::categoryIs("02"), false)), QStringList{"O1|G2|1.5|2|-0.5"});
    }

    void window()
    {
        const menu::MenuEntry* e = menu::resolveMenu(QStringLiteral("商品订单进度查询"), QStringLiteral("商品管理"));
        QVERIFY(e);
        std::unique_ptr<QWidget> made(core::createWindow(e->className));
        auto* w = qobject_cast<TfrmMat_CgjdQ*>(made.get());
        QVERIFY(w);
        w->show();
        // The order date starts a week back: O3 is older.
        qrtest::clickTool(w, "BtnQuery");
        ResultGrid* g = w->grid();
        QCOMPARE(qrtest::columnTexts(g, "MatNo"), (QStringList{"G1", "G2"}));
        QCOMPARE(g->model()->index(0, g->columnOf("num")).data().toString(), QString("120"));
        QCOMPARE(g->model()->index(0, g->columnOf("RKnum")).data().toString(), QString("60"));
        QCOMPARE(g->model()->index(0, g->columnOf("WRnum")).data().toString(), QString("60"));
        // 60 open on G1 plus -0.5 on G2: the over-delivery lowers the sum.
        QCOMPARE(g->footerText(g->columnOf("WRnum")), QString("59.5"));
        w->ckb_wrk->setChecked(true);
        qrtest::retype(qrtest::find<QLineEdit>(w, "EdtMatno"), "G1");
        QTest::keyClick(qrtest::find<QLineEdit>(w, "EdtMatno"), Qt::Key_Return);
        QCOMPARE(qrtest::columnTexts(g, "Lsh"), QStringList{"O1"});
        qrtest::clickTool(w, "BtnClear");
        QVERIFY(!w->ckb_wrk->isChecked());
        qrtest::clickTool(w, "BtnQuery");
        // Clearing drops the goods number, the open-only tick and the date bound that kept O3 out,
        // so the over-delivered line and the old order both come back.
        QCOMPARE(qrtest::columnTexts(g, "Lsh"), (QStringList{"O1", "O1", "O3"}));
        qrtest::retype(qrtest::find<QLineEdit>(w, "Edtmat_lb"), "02");
        QCOMPARE(qrtest::find<QLineEdit>(w, "Edtmat_lbname")->text(), QString("粮油"));
        qrtest::clickTool(w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(g, "MatNo"), QStringList{"G2"});
    }
};

QR_TEST_MAIN(TestOrderProgress)
#include "tst_orderprogress.moc"
