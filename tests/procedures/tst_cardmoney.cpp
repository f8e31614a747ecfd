#include "../common/TestHarness.h"
#include "db/procedures/VipCards.h"

// Card money: the one statement that moves a card's stored value and points, and the guards
// that keep it from a card that is not issued or would fall short.
namespace {

// Balance, points, points earned and points spent, or "none".
QString cardRow(const QString& id)
{
    const QList<QSqlRecord> r =
        db::records("select Cardvalue, SJjf, TotalJF, ReturnJF from Vip_Cardinfo where card_id = :c", {{"c", id}});
    if (r.isEmpty()) return QStringLiteral("none");
    QStringList out;
    for (int i = 0; i < 4; ++i) out << Fixed::fromVariant(r[0].value(i)).toString(2);
    return out.join(' ');
}

Fixed fx(const char* s) { return Fixed::fromString(s); }

}
Q_DECLARE_METATYPE(proc::CardMoney)

class TestCardMoney : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        qrtest::freshDatabase();
        // V1 issued, 59.99 and 10 points; V2 lost; V3 issued, of a kind outside the members'.
        db::execute("insert into Vip_Cardinfo(card_id, Lb, stype, static, Cardvalue, SJjf, TotalJF, ReturnJF) "
                    "values('V1', 'L1', '1', '2', 59.99, 10, 30, 20), ('V2', 'L1', '1', '3', 100, 10, 10, 0), "
                    "('V3', 'L1', '9', '2', 100, 10, 10, 0)");
    }

    void guards_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<proc::CardMoney>("move");
        QTest::addColumn<int>("guard");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("after");
        const auto none = int(proc::CardGuard::None), issued = int(proc::CardGuard::Issued),
                   member = int(proc::CardGuard::IssuedMember);
        const proc::CardMoney sale{.value = -fx("59.99"), .points = fx("-6.5"), .earned = fx("3.5"),
                                   .returned = Fixed(10), .spent = Fixed(10)};
        QTest::newRow("the whole balance and all points") << "V1" << sale << issued << true << "0.00 3.50 33.50 30.00";
        QTest::newRow("one cent more than the balance")
            << "V1" << proc::CardMoney{.value = -fx("60.00")} << issued << false << "";
        QTest::newRow("more points spent than held, though more earned")
            << "V1" << proc::CardMoney{.points = Fixed(9), .earned = Fixed(20), .returned = Fixed(11), .spent = Fixed(11)}
            << issued << false << "";
        QTest::newRow("a return taking more points than are left")
            << "V1" << proc::CardMoney{.value = Fixed(5), .points = fx("-10.01"), .earned = fx("-10.01")} << issued
            << false << "";
        QTest::newRow("a lost card") << "V2" << proc::CardMoney{.value = Fixed(-1)} << issued << false << "";
        QTest::newRow("a lost card taking back a bill") << "V2" << proc::CardMoney{.value = Fixed(1)} << none << true << "101.00 10.00 10.00 0.00";
        QTest::newRow("a recharge of another kind of card") << "V3" << proc::CardMoney{.value = Fixed(1)} << member
                                                           << false << "";
        QTest::newRow("a recharge lowering the balance to zero")
            << "V1" << proc::CardMoney{.value = -fx("59.99")} << member << true << "0.00 10.00 30.00 20.00";
        QTest::newRow("no such card") << "V9" << proc::CardMoney{.value = Fixed(1)} << none << false << "";
    }
    void guards()
    {
        QFETCH(QString, card);
        QFETCH(proc::CardMoney, move);
        QFETCH(int, guard);
        QFETCH(bool, moved);
        QFETCH(QString, after);
        const QString before = cardRow(card);
        QCOMPARE(proc::moveCardMoney(db::On(), card, move, proc::CardGuard(guard), {.kind = "sale"}), moved);
        QCOMPARE(cardRow(card), moved ? after : before);
    }

    // The sale's move, then its exact reverse, leaves every column as it was.
    void saleAndBack()
    {
        const QString before = cardRow("V1");
        const proc::CardMoney sale{.value = -fx("12.34"), .points = fx("1.5"), .earned = fx("4.5"),
                                   .returned = Fixed(3), .spent = Fixed(3)};
        QVERIFY(proc::moveCardMoney(db::On(), "V1", sale, proc::CardGuard::Issued, {.kind = "sale"}));
        QCOMPARE(cardRow("V1"), QString("47.65 11.50 34.50 23.00"));
        const proc::CardMoney back{.value = -sale.value, .points = -sale.points, .earned = -sale.earned,
                                   .returned = -sale.returned};
        QVERIFY(proc::moveCardMoney(db::On(), "V1", back, proc::CardGuard::None, {.kind = "sale"}));
        QCOMPARE(cardRow("V1"), before);
    }

    // What a move leaves is stored as its four places: 59.99 less 12.34 is 47.65, not the
    // binary 47.650000000000006 that SQLite's REAL sum would store.
    void balancesAreStoredToTheirPlaces()
    {
        QVERIFY(proc::moveCardMoney(db::On(), "V1", {.value = -fx("12.34"), .points = fx("0.1")}, proc::CardGuard::Issued, {.kind = "sale"}));
        QVERIFY(proc::moveCardMoney(db::On(), "V1", {.points = fx("0.2")}, proc::CardGuard::Issued, {.kind = "sale"}));
        QCOMPARE(db::scalar("select count(*) from Vip_Cardinfo where card_id = 'V1' and Cardvalue = 47.65 "
                            "and SJjf = 10.3").toInt(),
                 1);
    }

    // A balance or points sum the statement works out itself keeps to its column, as a bound
    // figure does: at the column's edge pushed beyond it, it is refused aloud, naming the
    // column, and nothing of the transaction stays (V3's move before it included); just inside it
    // is stored exactly. SQLite refuses a sum its REAL would not give back; PostgreSQL keeps it.
    void sumsKeepToTheColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QString>("stored");   // empty: refused
        QTest::newRow("balance pushed beyond") << "Cardvalue" << "99999999999999.00" << "1.00" << "";
        QTest::newRow("balance pushed below") << "Cardvalue" << "-99999999999999.50" << "-0.50" << "";
        QTest::newRow("balance just inside") << "Cardvalue" << "99999999999998.50" << "0.50" << "99999999999999.00";
        QTest::newRow("balance a REAL does not give back")
            << "Cardvalue" << "99999999999999.50" << "0.49" << (qrtest::onPostgres() ? "99999999999999.99" : "");
        QTest::newRow("points pushed beyond") << "SJjf" << "99999999999999.00" << "1.00" << "";
    }
    void sumsKeepToTheColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, start);
        QFETCH(QString, moved);
        QFETCH(QString, stored);
        db::execute("update Vip_Cardinfo set " + column + " = :v where card_id = 'V1'",
                    {{"v", QVariant::fromValue(fx(qPrintable(start)))}});
        const QString before = cardRow("V1"), other = cardRow("V3");
        const Fixed m = fx(qPrintable(moved));
        const proc::CardMoney move = column == "Cardvalue" ? proc::CardMoney{.value = m} : proc::CardMoney{.points = m};
        const QString said = qrtest::figureRefusal([&] {
            db::Transaction t;
            const bool moved = proc::moveCardMoney(db::On(), "V3", {.value = Fixed(1)}, proc::CardGuard::None, {.kind = "sale"})
                && proc::moveCardMoney(db::On(), "V1", move, proc::CardGuard::None, {.kind = "sale"});
            t.commit();
            return moved ? QString() : QStringLiteral("not moved");
        });
        if (stored.isEmpty()) {
            // Beyond the column the trigger names it; a sum no REAL gives back is named itself.
            const bool beyond = QString(QTest::currentDataTag()).contains("pushed");
            QVERIFY2(qrtest::refusesBeyondColumn(said, beyond ? "Vip_Cardinfo." + column : QString()), qPrintable(said));
            QCOMPARE(cardRow("V1"), before);
            QCOMPARE(cardRow("V3"), other);
            return;
        }
        QVERIFY2(said.isEmpty(), qPrintable(said));
        // As text: PostgreSQL's driver reads a numeric through a double.
        QCOMPARE(Fixed::fromString(db::text(db::scalar("select " + db::dialect::castText(column)
                                                             + " from Vip_Cardinfo where card_id = 'V1'")))
                     .toString(2),
                 stored);
    }
};

QR_TEST_MAIN(TestCardMoney)
#include "tst_cardmoney.moc"
