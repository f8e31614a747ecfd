/*
 * Runs the document-query family against a small transfer database, at two levels. The lower tests
 * turn criteria and typed values into SQL fragments, and a shared helper runs each fragment on the
 * head table to compare the document numbers it selects. Statement builders are also called
 * directly with table names they must refuse. The last test drives a real window built on a
 * minimal description, from its query button to a double-click in the result grid.
 */
#include "../common/TestHarness.h"
#include "../common/WindowDriver.h"
#include "families/query/QueryForm.h"
#include <QCheckBox>
#include <QLineEdit>

// The document-query family without a member: the conditions its criteria kinds make (every
// value bound, the state boxes, goods on the lines), the fixed list of tables, and the pick mode
// that hands a number back instead of opening the document.
namespace {

using query::Criterion;
using query::Kind;

QueryDesc desc()
{
    return {.caption = QStringLiteral("单据查询"),
            .objectName = "frmDocQuery",
            .columns = documentLeadColumns() + documentTotalColumns(),
            .gridName = "DBGridEh1",
            .criteria = query::documentHeadCriteria(QStringLiteral("日期：")) + query::documentGoodsCriteria(),
            .headTable = "Mat_YKmt",
            .lineTable = "Mat_YKdt",
            .select = "lsh, orderdate, flag, hjsl, hjje, hjlsje, man_na, checkman_na, mandate, checkdate",
            .lineColumns = goodsLineColumns(false, false, true),
            .documentClass = "TfrmMat_YK"};
}

struct Window : TQueryForm {
    // The test keeps its window on the stack and still reads it after a double-click has closed
    // it, so Qt must not delete it on close.
    Window() : TQueryForm(desc()) { setAttribute(Qt::WA_DeleteOnClose, false); }
};

// The rows a condition selects from three transfers: '1' audited, '0' held, and one flagged
// otherwise ('2', as no window writes it).
QStringList select(const SqlFragment& f)
{
    QStringList out;
    // The fixed 1=1 gives the fragment's and-clause something to attach to; an empty fragment
    // therefore selects every head. The alias a must stay, because criteria name columns such as
    // a.flag.
    for (const QSqlRecord& r : db::records("select lsh from Mat_YKmt a where 1=1" + f.andClause() + " order by lsh",
                                           f.params))
        out << db::text(r.value(0));
    return out;
}

} // namespace

class TestQueryFamily : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no case sees rows left by
    // another.
    void init()
    {
        qrtest::freshDatabaseAsAdmin();
        db::execute("insert into Mat_YKmt(lsh, orderdate, flag) values('A1','2026-01-05','1'),('A2','2026-01-06','0'),"
                    "('A3','2026-01-07','2')");
        // A1 holds G1 twice, so a plain join to the lines would list it twice. A2's code and name
        // contain the LIKE wildcards _ and %.
        db::execute("insert into Mat_YKdt(lsh, Matno, Matname) values('A1','G1','可乐'),('A1','G1','可乐'),"
                    "('A2','G_2','百%事')");
    }

    void stateBoxes_data()
    {
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("off");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("已审 alone") << true << false << QStringList{"A1"};
        QTest::newRow("未审 alone") << false << true << QStringList{"A2"};
        // Both boxes ticked gives the same as neither: no restriction at all. A3 with flag '2'
        // shows it, since a test for '0' or '1' would drop it.
        QTest::newRow("both") << true << true << QStringList{"A1", "A2", "A3"};
        QTest::newRow("neither") << false << false << QStringList{"A1", "A2", "A3"};
    }
    void stateBoxes()
    {
        QFETCH(bool, on);
        QFETCH(bool, off);
        QFETCH(QStringList, rows);
        const Criterion c{.kind = Kind::States, .box = "ckb1", .box2 = "ckb2", .column = "a.flag"};
        QCOMPARE(select(query::fragment(c, {.on = on, .off = off})), rows);
    }

    // Typed values are bound and matched as they stand: a quote, % and _ are characters.
    void valuesAreCharacters_data()
    {
        QTest::addColumn<int>("criterion");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("goods code held by two lines: once") << 0 << " g1 " << QStringList{"A1"};
        QTest::newRow("an underscore is no wildcard") << 0 << "G_2" << QStringList{"A2"};
        QTest::newRow("nor does it stand for a letter") << 0 << "G_1" << QStringList{};
        QTest::newRow("a percent sign in a name") << 1 << "百%事" << QStringList{"A2"};
        // A2's name contains a percent sign, yet typing only that finds nothing: a wildcard or a
        // match anywhere in the name would return rows.
        QTest::newRow("a percent sign alone") << 1 << "%" << QStringList{};
        // Spliced into the statement as text, this would be true for every head; as a bound value
        // it is just a number no document has.
        QTest::newRow("a quote") << 2 << "A1' or '1'='1" << QStringList{};
        QTest::newRow("the number in other letters") << 2 << "a2" << QStringList{"A2"};
        QTest::newRow("a date range on the date part") << 3 << "2026-01-06" << QStringList{"A2"};
    }
    void valuesAreCharacters()
    {
        QFETCH(int, criterion);
        QFETCH(QString, typed);
        QFETCH(QStringList, rows);
        const QList<Criterion> goods = query::documentGoodsCriteria();
        const QList<Criterion> head = query::documentHeadCriteria(QStringLiteral("日期："));
        // Criteria are picked by position, so reordering either list changes what these cases
        // test.
        const Criterion c = criterion == 0 ? goods[0] : criterion == 1 ? goods[1] : criterion == 2 ? head[0] : head[4];
        query::Value v{.text = typed};
        if (criterion == 3) v.from = v.to = QDate::fromString(typed, Qt::ISODate);
        QCOMPARE(select(query::fragment(c, v, "Mat_YKdt")), rows);
    }

    // Table names come from the document tables only.
    void tablesFromTheFixedList()
    {
        const Criterion goods = query::documentGoodsCriteria().first();
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, query::fragment(goods, {.text = "G1"}, "Mat_YKdt; drop table x"));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, query::headsStatement("basestore", "*", {}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, query::linesStatement("dict_employee", "A1"));
        // A blank entry counts as no condition, even though the criterion and table are valid.
        QVERIFY(query::fragment(goods, {.text = " "}, "Mat_YKdt").isEmpty());
    }

    // In pick mode a double-click hands the number back and closes the window; nothing opens.
    void pickModeHandsTheNumberBack()
    {
        Window w;
        w.resize(1100, 700);
        w.show();
        QString got;
        w.pickNumber([&](const QString& lsh) { got = lsh; });
        qrtest::clickTool(&w, "BtnClear");
        // With this box off no state condition applies, so A3 is listed as well.
        w.box<QCheckBox>("ckb1")->setChecked(false);
        qrtest::clickTool(&w, "BtnQuery");
        QCOMPARE(qrtest::columnTexts(w.grid(), "lsh"), (QStringList{"A3", "A2", "A1"}));
        // The grid lists the highest number first, so row index 1 is A2.
        qrtest::doubleClick(w.grid(), w.grid()->model()->index(1, 1));
        QCOMPARE(got, QString("A2"));
        QVERIFY(w.isHidden());
    }
};

QR_TEST_MAIN(TestQueryFamily)
#include "tst_queryfamily.moc"
