#include "StatsFixture.h"
#include "StatsTestKit.h"
#include "../common/TestHarness.h"
#include "families/stats/StatsForm.h"
#include "families/stats/StatsReport.h"
#include <algorithm>
#include <cmath>

// A statistics search sums its lines per exact keys first (SQLite in memory, PostgreSQL on the
// keys' spelling) before the statement's own grouping runs over them: every member, kind and
// option must give the very rows the grouped statement gives by itself, also where codes differ
// only in letter case.
namespace {

using namespace statstest;

const QStringList kMembers{"TfrmMat_CGQ",      "TfrmMat_RTSQ",        "TfrmMat_RKQ",    "TfrmMat_sqQ",    "TfrmSup_inmoneyQ",
                           "TfrmMat_PDQ",      "TfrmMat_TLQ",         "TfrmMat_YkQ",    "TfrmCust_inmoneyQ",
                           "TfrmCust_inmoneyQ_Gz", "TfrmMat_XsQ",     "TfrmMat_xchuPosQ", "TfrmVip_JzQ", "TfrmVip_JzQday",
                           "TfrmVip_CzTJ",     "TfrmLp_FFTJ",         "TfrmLp_RkTJ",    "TfrmLp_XSTJ",    "TFrmVIP_xsFx",
                           "TfrmVip_CzXsTj",   "TfrmVip_JFTJ"};

// The rows as texts, letters in one case (a group of codes spelt two ways shows one spelling),
// numbers to six places; sorted, as rows equal in their order columns may come either way.
QStringList rowsOf(const db::Stmt& s)
{
    QStringList out;
    db::Rows q = db::exec(s.sql, s.params);
    while (q.next()) {
        QStringList r;
        for (int c = 0; c < q.record().count(); ++c) {
            const QVariant v = q.value(c);
            const int t = v.typeId();
            if (t == QMetaType::Double || t == QMetaType::LongLong || t == QMetaType::Int)
                r << QString::number(v.toDouble(), 'f', 6);
            else r << v.toString().toLower();
        }
        out << r.join('|');
    }
    out.sort();
    return out;
}

// What each member may hold: every kind, with no option, each option alone and all together.
QList<stats::State> statesOf(const TStatForm& w)
{
    const stats::Report& r = w.report();
    QList<stats::State> out;
    const qsizetype kinds = std::max<qsizetype>(1, r.kinds.size());
    for (int k = 0; k < kinds; ++k) {
        stats::State base = w.state();
        base.kind = k;
        base.detail = false;
        base.on.clear();
        out << base;
        QSet<QString> all;
        for (const stats::Option& o : r.options) {
            if (o.detail) continue;
            stats::State one = base;
            one.on = {o.box};
            out << one;
            all << o.box;
        }
        if (!r.exclusive && all.size() > 1) {
            stats::State every = base;
            every.on = all;
            out << every;
        }
    }
    return out;
}

}

class TestStatsPreGroup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qrtest::freshDatabaseAsAdmin();
        seedDocuments();
        // Codes in the other letter case, and a line of the same item under another name.
        for (const QString& pair : kPairs) {
            const QString head = pair.section('|', 0, 0), lines = pair.section('|', 1, 1);
            doc(head, lines, head.mid(4, 2).toUpper() + "4", "1", headOf(head, 1),
                {{.matno = "g1", .num = "0.5", .price = "9.99", .amount = "5"},
                 {.matno = "G2", .num = "1.5", .price = "3.33", .amount = "4.99", .unit = QStringLiteral("箱")}});
        }
    }

    void sameRowsAsTheStatement_data()
    {
        QTest::addColumn<QString>("cls");
        for (const QString& c : kMembers) QTest::newRow(qPrintable(c)) << c;
    }
    void sameRowsAsTheStatement()
    {
        QFETCH(QString, cls);
        auto w = open(cls);
        QVERIFY(w);
        int preGrouped = 0;
        for (const stats::State& s : statesOf(*w)) {
            QStringList plain;
            try {
                plain = rowsOf(stats::statement(w->report(), s));
            } catch (const std::runtime_error&) {
                // What the member refuses (no kind of figures ticked) it refuses either way.
                QVERIFY_THROWS_EXCEPTION(std::runtime_error, stats::search(w->report(), s));
                continue;
            }
            const db::HeldStmt held = stats::search(w->report(), s);
            preGrouped += stats::preGrouped(held);
            QCOMPARE(rowsOf(held.stmt), plain);
        }
        // The goods-line and ledger members' start search groups in two steps (the desks' own
        // statements already do on PostgreSQL).
        const bool desk = cls == "TfrmMat_xchuPosQ" || cls == "TfrmVip_JzQ";
        if (!(desk && qrtest::onPostgres()) && !cls.startsWith("TfrmLp") && !cls.startsWith("TfrmVip_C") && cls != "TfrmVip_JzQday" && cls != "TFrmVIP_xsFx"
            && cls != "TfrmVip_JFTJ")
            QVERIFY(preGrouped > 0);
    }

    // Names that follow from a site's or card's row are read through its row key after the
    // lines are summed, not carried through every line.
    void namesThroughRowKeys()
    {
        if (qrtest::onPostgres()) QSKIP("SQLite's pre-grouping");
        for (const QString cls : {"TfrmMat_xchuPosQ", "TfrmVip_JzQ"}) {
            auto w = open(cls);
            QVERIFY(w);
            const db::HeldStmt held = stats::search(w->report(), w->state());
            QVERIFY2(held.stmt.sql.contains(QLatin1String("left join BaseCounter f_c on f_c.ord = c.k")), qPrintable(held.stmt.sql));
            QVERIFY(held.stmt.sql.contains(QLatin1String("f_c.countername as countername")));
        }
    }

    // The window shows the pre-grouped rows with the footer the statement's rows give.
    void windowFooter()
    {
        auto w = open("TfrmMat_CGQ");
        QVERIFY(w);
        qrtest::ScriptedAnswerer a;
        qrtest::clickTool(w.get(), "BtnQuery");
        QVERIFY(a.texts().isEmpty());
        const Fixed want = Fixed::fromVariant(db::scalar(
            "select sum(b.alMoney) from Mat_CGmt a, Mat_CGdt b where a.lsh = b.lsh and a.flag = '1'"));
        QCOMPARE(footer(w->grid(), "alMoney"), want);
        // G1 and g1 with the same name and unit are one row.
        int g1 = 0;
        for (int r = 0; r < w->grid()->rowCount(); ++r)
            g1 += db::text(w->grid()->value(r, "MatNo")).compare("G1", Qt::CaseInsensitive) == 0
                && db::text(w->grid()->value(r, "Sup_No")) == "P1";
        QVERIFY(g1 >= 1);
    }
};

QR_TEST_MAIN(TestStatsPreGroup)
#include "tst_statspregroup.moc"
