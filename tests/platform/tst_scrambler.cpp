/*
 * Checks the reversible password text that EncodePwd writes and DecodePwd reads, from the outside
 * in. The upper tests go through the whole stored form: 39 digits of key fields, then three digits
 * for each GBK byte of the text. The lower ones take its parts by themselves: the byte codes, the
 * running-key XOR and the zero padding. No database is touched, and the tests share nothing but
 * one fixed stored value.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Gbk.h"
#include "platform/db/Scrambler.h"
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

namespace {
// Every character a digit and every group of three a byte value.
bool isByteCodes(const QString& s)
{
    // The digits are matched first because toInt alone would take a group such as "-01" or " 12"
    // as a number below 256.
    if (s.size() % 3 != 0 || !QRegularExpression("^[0-9]*$").match(s).hasMatch()) return false;
    for (int i = 0; i < s.size(); i += 3)
        if (s.mid(i, 3).toInt() > 255) return false;
    return true;
}
}

class TestScrambler : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<int>("gbkBytes");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("ascii") << QString("Admin#2016 pw!") << 14;
        QTest::newRow("two chinese") << QString("收银") << 4;
        // Four Chinese characters at two bytes each and seven ASCII ones make 15 bytes, so the
        // stored text has 39 + 45 = 84 digits.
        QTest::newRow("mixed") << QString("启睿超市 sa 123") << 15;
        QTest::newRow("long") << QString("密码").repeated(100) << 400;
    }
    void roundTrip()
    {
        QFETCH(QString, plain);
        QFETCH(int, gbkBytes);
        QCOMPARE(gbk::encode(plain).size(), gbkBytes);
        const QString stored = EncodePwd(plain);
        QCOMPARE(stored.size(), 39 + 3 * gbkBytes);
        QVERIFY2(isByteCodes(stored), qPrintable(stored));
        QCOMPARE(DecodePwd(stored), plain);
    }

    // The key fields are fixed: data.dat files written earlier must still read back.
    void readsAValueWrittenEarlier()
    {
        QCOMPARE(DecodePwd(StoredEarlier), QString("启睿 Admin"));
    }

    void sameTextScramblesDifferently()
    {
        const QString a = EncodePwd("secret");
        // Only calls some milliseconds apart are required to differ; nothing is promised for two
        // calls in the same instant.
        QThread::msleep(3);
        const QString b = EncodePwd("secret");
        QVERIFY(a != b);
        QCOMPARE(DecodePwd(a), QString("secret"));
        QCOMPARE(DecodePwd(b), QString("secret"));
    }

    void damagedTextIsAConversionError_data()
    {
        QTest::addColumn<QString>("stored");
        const QString good = EncodePwd("abc");
        QTest::newRow("empty") << QString();
        QTest::newRow("five digits") << QString("12345");
        QTest::newRow("38 digits") << good.left(38);
        QTest::newRow("letters in a key field") << QString("abc") + good.mid(3);
        QTest::newRow("key field not a number") << QString(39, '0') + good.mid(39);
        QTest::newRow("payload group above 255") << good.left(39) + "999";
        // toInt reads this group as -1, which a check against 255 alone would let through.
        QTest::newRow("payload group with a sign") << good.left(39) + "-01";
        QTest::newRow("payload group with a blank") << good.left(39) + " 12";
    }
    void damagedTextIsAConversionError()
    {
        QFETCH(QString, stored);
        QVERIFY_THROWS_EXCEPTION(EConvertError, DecodePwd(stored));
    }

    // A payload that is not whole groups of three gives an empty text, not an error, as long as
    // the 39 key digits are complete. Here 0 and then 4 payload digits remain.
    void raggedPayloadDecodesEmpty()
    {
        const QString stored = EncodePwd("abc");
        QCOMPARE(DecodePwd(stored.left(39)), QString());
        QCOMPARE(DecodePwd(stored.left(39 + 4)), QString());
    }

    void everyByteHasItsThreeDigits()
    {
        QByteArray all;
        for (int i = 0; i < 256; ++i) all.append(char(i));
        const QString codes = StrToCodes(all);
        QCOMPARE(codes.size(), 768);
        for (int i = 0; i < 256; ++i)
            QCOMPARE(codes.mid(3 * i, 3), QString::asprintf("%03d", i));
        QCOMPARE(CodesToStr(codes), all);
        // The good first group is not rescued: a length that is no multiple of three empties the
        // whole result, while a group above 255 throws.
        QCOMPARE(CodesToStr("0650"), QByteArray());
        QVERIFY_THROWS_EXCEPTION(EConvertError, CodesToStr("256"));
    }

    void scramblerFollowsItsKeyRule()
    {
        // The second key is (start + first scrambled byte) * mult + add: 0x1287 * 2 + 0x100.
        const QByteArray out = ScrambleXor("AB", 0x1234, 2, 0x100);
        // Each byte is XORed with the high byte of the 16-bit key: 0x41 ^ 0x12 = 0x53, then the
        // key becomes 0x260E and 0x42 ^ 0x26 = 0x64.
        QCOMPARE(out, QByteArray("\x53\x64"));
        QCOMPARE(DescrambleXor(out, 0x1234, 2, 0x100), QByteArray("AB"));
    }

    void descrambleUndoesScramble()
    {
        // The fixed seed repeats the same 200 rounds on every run, so a failure can be reproduced;
        // lengths run from 0 to 39, empty data included.
        QRandomGenerator rng(20160404);
        for (int round = 0; round < 200; ++round) {
            QByteArray data(int(rng.bounded(40)), '\0');
            for (char& c : data) c = char(rng.bounded(256));
            const quint32 s = rng.generate(), m = rng.generate(), a = rng.generate();
            const QByteArray out = ScrambleXor(data, s, m, a);
            QCOMPARE(DescrambleXor(out, s, m, a), data);
            // only the low 16 bits of the running key count
            QCOMPARE(ScrambleXor(data, s + 0x10000, m, a), out);
        }
    }

    void zeroPadding_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("padded") << qint64(7) << 3 << "007";
        QTest::newRow("zero") << qint64(0) << 5 << "00000";
        QTest::newRow("exact") << qint64(255) << 3 << "255";
        // The width is a minimum: six digits asked for in five places are not cut.
        QTest::newRow("longer kept whole") << qint64(123456) << 5 << "123456";
    }
    void zeroPadding()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(IntToZeroStr(value, width), text);
    }

private:
    // Holds 69 digits: 39 of key fields and 30 for the ten GBK bytes of the expected text. Keep it
    // as it stands, since a value made anew by EncodePwd would only repeat the round trip.
    static inline const QString StoredEarlier = QStringLiteral(
        "148140127145096205231111149190010013007199001185099181009204228066168");
};

QR_TEST_MAIN(TestScrambler)
#include "tst_scrambler.moc"
