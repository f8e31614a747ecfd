/*
 * Checks the text helpers on fixed inputs: amounts in Chinese capital words, pinyin initials, date
 * recognition, number-code decoding and the scrambled texts that carry their own key. Data-driven
 * tests get their rows from the slot of the same name ending in _data. Two helpers act as
 * independent references: eightDigitWalk rebuilds the wording of small amounts for comparison with
 * MoneyToCn, and decodeInput builds the scrambled texts that Decode must open. The last two tests
 * use a database and each starts from a fresh one; the others work on values alone.
 */
#include "tests/common/TestHarness.h"
#include "platform/db/Db.h"
#include "platform/db/Gbk.h"
#include "platform/db/Scrambler.h"
#include "core/TextHelpers.h"
#include "core/quObj.h"

namespace {
Fixed money(const char* text) { return Fixed::fromString(QString::fromLatin1(text)); }

// The capital-words walk of up to eight integer digits, literally as the words were always
// built (units leftwards, a zero flag, 万 at the ten-thousands place): MoneyToCn must keep
// its wording for every such amount.
QString eightDigitWalk(qint64 yuan, int jiao, int fen)
{
    static const QString digit = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
    // Indexed by place: 7 is the yuan digit, 3 the ten-thousands digit and 0 the ten-millions
    // digit. A ninth digit would take place to -1, so yuan must stay below 100000000 and must not
    // be negative.
    static const QString unit = QStringLiteral("仟佰拾万仟佰拾元");
    const QString n = QString::number(yuan);
    QString text;
    bool zero = false;
    for (int i = n.size() - 1, place = 7; i >= 0; --i, --place) {
        const int d = n[i].unicode() - '0';
        if (d != 0) {
            // Words are put in front because the walk runs from the last digit to the first. For
            // 100005 it gives 伍元, then 零伍元, two silent zeros, 万零伍元 and at last 壹拾万零伍元.
            text = QString(digit[d]) + unit[place] + text;
            zero = false;
        } else if (place == 7) {
            // A zero yuan digit still needs its unit but gets no 零. Setting the flag here also
            // silences the zeros next to it, so 10 reads 壹拾元 and 0 leaves just 元.
            text = QStringLiteral("元") + text;
            zero = true;
        } else {
            // A run of zeros gets a single 零, written at its rightmost digit.
            if (!zero) text = digit[0] + text;
            zero = true;
            // Added after the 零 so that it ends up to its left. It is written even for a zero
            // digit, or 10005000 would lose its 万 and read as a smaller amount.
            if (place == 3) text = QStringLiteral("万") + text;
        }
    }
    if (jiao == 0 && fen == 0) return text + QStringLiteral("整");
    // With no jiao but some fen, a bare 零 holds the jiao place: 12.05 ends in 元零伍分整.
    text += jiao != 0 ? digit[jiao] + QStringLiteral("角") : QString(digit[0]);
    if (fen != 0) text += digit[fen] + QStringLiteral("分");
    return text + QStringLiteral("整");
}

QByteArray hexCodes(const QByteArray& b) { return b.toHex().toUpper(); }
QByteArray radixCodes(const QByteArray& b, int radix)
{
    QByteArray out;
    // The cast to uchar keeps bytes above 127 from printing as negative numbers. Three digits hold
    // any byte, as the largest is 255 in decimal and 377 in octal.
    for (char c : b) out += QByteArray::number(uchar(c), radix).rightJustified(3, '0');
    return out;
}

// A text for Decode: the three key numbers under the object's fixed key, then the payload.
QString decodeInput(const QString& plain, const QString& mode, quint16 s, quint32 m, quint32 a)
{
    auto code = [&](const QByteArray& b) {
        return mode == "H" ? hexCodes(b) : radixCodes(b, mode == "D" ? 10 : 8);
    };
    auto field = [&](quint32 v, int width) {
        // Padding only widens. A number longer than its field would shift everything after it, so
        // s may have at most 3 digits, m 5 and a 7.
        return code(ScrambleXor(QByteArray::number(v).rightJustified(width, '0'),
                                TquObj::DecodeStart, TquObj::DecodeMult, TquObj::DecodeAdd));
    };
    // The key fields come to 15 bytes, which is 30 characters in hex and 45 in the three-digit
    // modes. The payload is turned into GBK before it is scrambled, so its length counts GBK bytes
    // and not characters.
    return QString::fromLatin1(field(s, 3) + field(m, 5) + field(a, 7) +
                               code(ScrambleXor(gbk::encode(plain), s, m, a)));
}
}

class TestText : public QObject {
    Q_OBJECT
private slots:
    void moneyInWords_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("words");
        // the system's own examples
        QTest::newRow("1234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分整";
        QTest::newRow("100005") << "100005" << "壹拾万零伍元整";
        QTest::newRow("10.50") << "10.50" << "壹拾元伍角整";
        QTest::newRow("12.05") << "12.05" << "壹拾贰元零伍分整";
        QTest::newRow("0.50") << "0.50" << "元伍角整";
        QTest::newRow("0") << "0" << "元整";
        QTest::newRow("-3") << "-3" << "负叁元整";
        QTest::newRow("99999999.99") << "99999999.99" << "玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
        QTest::newRow("10005000") << "10005000" << "壹仟万零伍仟元整";
        // above eight integer digits: 亿 and 万亿
        QTest::newRow("123456789012.34") << "123456789012.34" << "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元叁角肆分整";
        // An empty 万 group leaves no 万 behind: the answer is 壹亿元整, not 壹亿万元整.
        QTest::newRow("1e8") << "100000000" << "壹亿元整";
        QTest::newRow("1e8+5") << "100000005" << "壹亿零伍元整";
        QTest::newRow("empty wan group") << "1000010000" << "壹拾亿零壹万元整";
        QTest::newRow("100010001") << "100010001" << "壹亿零壹万零壹元整";
        QTest::newRow("110000000") << "110000000" << "壹亿壹仟万元整";
        // Grouped as 10, 1000, 0000. The 万 group is full, yet 零 appears because the 亿 group ends
        // in zero; 110000000 above, whose 亿 group ends in 1, has none.
        QTest::newRow("zero ends the 亿 group") << "1010000000" << "壹拾亿零壹仟万元整";
        QTest::newRow("1e12") << "1000000000000" << "壹万亿元整";
        // Grouped as 10001, 0000, 0000: the part above 亿 can itself pass ten thousand and then has
        // its own 万 and 零.
        QTest::newRow("1000100000000") << "1000100000000" << "壹万零壹亿元整";
        QTest::newRow("2e12+1") << "2000000000001" << "贰万亿零壹元整";
        QTest::newRow("13 nines") << "9999999999999.99" << "玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分整";
        QTest::newRow("negative large") << "-500000000.5" << "负伍亿元伍角整";
        // rounded to fen, half away from zero, as the figure beside the words
        QTest::newRow("1.239") << "1.239" << "壹元贰角肆分整";
        // Rounding happens once, from the full value. Going through 1.235 first would wrongly give
        // 1.24.
        QTest::newRow("1.2349") << "1.2349" << "壹元贰角叁分整";
        QTest::newRow("half up") << "0.005" << "元零壹分整";
        QTest::newRow("carry into yuan") << "9.995" << "壹拾元整";
        QTest::newRow("negative half") << "-1.235" << "负壹元贰角肆分整";
        // The sign is judged after rounding: -0.004 becomes zero, so no 负 is written.
        QTest::newRow("negative to zero") << "-0.004" << "元整";
    }
    void moneyInWords()
    {
        QFETCH(QString, amount);
        QFETCH(QString, words);
        bool ok = false;
        const Fixed f = Fixed::fromString(amount, &ok);
        QVERIFY(ok);
        QCOMPARE(MoneyToCn(f), words);
    }

    // Every amount of up to eight integer digits keeps the wording it always had.
    void moneyKeepsTheEightDigitWording()
    {
        // A zero and two different non-zero digits in each of eight places give 3^8 = 6561
        // patterns, which covers every arrangement of zeros.
        const int digits[] = {0, 1, 7};
        for (int pattern = 0; pattern < 6561; ++pattern) {
            qint64 yuan = 0;
            // The base-3 digits of pattern pick the decimal digits, lowest first, and the first
            // one picked becomes the leading digit. Pattern 5 has remainders 2, 1, 0 and so on,
            // giving 71000000. Leading zeros produce the shorter amounts.
            for (int p = pattern, i = 0; i < 8; ++i, p /= 3) yuan = yuan * 10 + digits[p % 3];
            for (auto [jiao, fen] : {std::pair{0, 0}, {0, 7}, {1, 0}, {7, 1}}) {
                // The raw value counts ten-thousandths, hence the last factor of 100: 12 yuan 0
                // jiao 7 fen is 1207 fen, raw 120700.
                const Fixed f = Fixed::fromRaw((yuan * 100 + jiao * 10 + fen) * 100);
                QCOMPARE(MoneyToCn(f), eightDigitWalk(yuan, jiao, fen));
                // Zero yuan is left out because the pattern with no jiao and fen either is plain
                // zero, which carries no 负.
                if (yuan > 0) QCOMPARE(MoneyToCn(-f), "负" + eightDigitWalk(yuan, jiao, fen));
            }
        }
    }

    void pinyinCode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("code");
        QTest::newRow("name and latin") << "张三abc" << "ZSabc";
        QTest::newRow("digits and ascii kept") << "A-1 李_2." << "A-1 L_2.";
        QTest::newRow("full-width symbols dropped") << "王，（五）！１" << "WW";
        // 参 is 0xB2CE, inside the run 0xB2C1 to 0xB4ED that otherwise means C, so the range lookup
        // needs an exception for it.
        QTest::newRow("B2CE is S") << "参加" << "SJ";
        QTest::newRow("second level") << "亓佘邸郦冫亻齄" << "QSDLBRZ";
        QTest::newRow("second level first row") << "亍丨" << "CS";
        QTest::newRow("no initial gives a blank") << "饣礻虍" << "   ";
        // Both bytes of such a character must go. The second byte of 丂 is 0x40, which would show
        // up as @ if just the lead byte were skipped.
        QTest::newRow("outside GB2312 dropped whole") << "丂a們b" << "ab";
        QTest::newRow("empty") << "" << "";
    }
    void pinyinCode()
    {
        QFETCH(QString, text);
        QFETCH(QString, code);
        QCOMPARE(QuonObj().GetPyCode(text), code);
        QCOMPARE(QuonObj().GetPyCode(gbk::encode(text)), code);
    }

    void pinyinOfRawBytes()
    {
        // a lead byte at the end has no character; a broken pair is consumed as a pair
        QCOMPARE(QuonObj().GetPyCode(QByteArray("ab\xD5")), QString("ab"));
        // Row 0xD5 lies inside the Z run, so the pair counts as Z although 0x41 is no valid second
        // byte. The 0x41 is used up and does not come out as A; x follows as plain text.
        QCOMPARE(QuonObj().GetPyCode(QByteArray("\xD5\x41x")), QString("Zx"));
    }

    void firstLevelRangeEdges()
    {
        // Each run starts one code after the previous one ends, so a boundary that is off by one
        // shows up as the neighbour's letter.
        const struct { ushort from, to; char letter; } ranges[] = {
            {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
            {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
            {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
            {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
            {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
            {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7FE, 'Z'},
        };
        for (const auto& r : ranges) {
            QCOMPARE(GetPyChar(uchar(r.from >> 8), uchar(r.from)), QChar(r.letter));
            QCOMPARE(GetPyChar(uchar(r.to >> 8), uchar(r.to)), QChar(r.letter));
        }
        // whole-row rule: inside a run any second byte counts, on its end rows only A1..FE
        QCOMPARE(GetPyChar(0xB1, 0x40), QChar('B'));
        // Row 0xB0 holds the end of A and the start of B, so second bytes outside A1..FE belong to
        // neither and give a null QChar.
        QCOMPARE(GetPyChar(0xB0, 0xFF), QChar());
        QCOMPARE(GetPyChar(0xB0, 0xA0), QChar());
        // not Chinese characters
        QCOMPARE(GetPyChar(0xA3, 0xAC), QChar());
        // The rows just outside the table, 0xAF before 0xB0 and 0xF8 after 0xF7, and then a second
        // byte just below 0xA1 in a second-level row.
        QCOMPARE(GetPyChar(0xAF, 0xFE), QChar());
        QCOMPARE(GetPyChar(0xF8, 0xA1), QChar());
        QCOMPARE(GetPyChar(0xD8, 0xA0), QChar());
    }

    // The generated second-level table: letters of pinyin initials only, blank exactly at
    // the three characters without one, and its first row as the system has always had it.
    void secondLevelTableIsComplete()
    {
        QString row;
        for (int s = 0xA1; s <= 0xFE; ++s) row += GetPyChar(0xD8, uchar(s));
        QVERIFY(row.startsWith("CJWGNSPGCGNESYPB"));
        for (int f = 0xD8; f <= 0xF7; ++f) {
            for (int s = 0xA1; s <= 0xFE; ++s) {
                const QChar c = GetPyChar(uchar(f), uchar(s));
                const int pair = f << 8 | s;
                const bool blank = pair == 0xE2BB || pair == 0xECEA || pair == 0xF2AE;
                // A blank here is a real space, unlike the null QChar returned for bytes that are
                // no Chinese character. I, U and V are ruled out because no pinyin syllable starts
                // with them.
                QVERIFY2(blank ? c == ' ' : (c >= 'A' && c <= 'Z' && c != 'I' && c != 'U' && c != 'V'),
                         qPrintable(QString::number(pair, 16)));
            }
        }
    }

    void isDate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("date");
        QTest::newRow("program format") << "2016-04-04" << true;
        QTest::newRow("blanks around") << " 2016-04-04 " << true;
        QTest::newRow("unpadded") << "2016-4-4" << true;
        QTest::newRow("day unpadded") << "2016-04-4" << true;
        QTest::newRow("month unpadded") << "2016-4-04" << true;
        QTest::newRow("end of year unpadded") << "2016-12-31" << true;
        QTest::newRow("leap day") << "2000-02-29" << true;
        QTest::newRow("leap day unpadded") << "2016-2-29" << true;
        QTest::newRow("no such day") << "2016-02-30" << false;
        QTest::newRow("no such day unpadded") << "2016-2-30" << false;
        // 1900 divides by 100 but not by 400, so it is no leap year; 2000 above is one.
        QTest::newRow("no leap day") << "1900-2-29" << false;
        QTest::newRow("month 13") << "2016-13-1" << false;
        QTest::newRow("day 0") << "2016-4-0" << false;
        QTest::newRow("three-digit day") << "2016-04-004" << false;
        QTest::newRow("two-digit year") << "16-4-4" << false;
        QTest::newRow("year 0") << "0000-01-01" << false;
        QTest::newRow("other separator") << "2016/04/04" << false;
        QTest::newRow("with time") << "2016-04-04 10:00:00" << false;
        // Unicode classes these as digits too, so a test such as QChar::isDigit would let them
        // through.
        QTest::newRow("full-width digits") << "２０１６-４-４" << false;
        // QString::toInt reads "+4" as 4, so converting the parts is not enough to refuse this.
        QTest::newRow("sign") << "2016-+4-4" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("text") << "today" << false;
    }
    void isDate()
    {
        QFETCH(QString, text);
        QFETCH(bool, date);
        QCOMPARE(IsDate(text), date);
    }

    void decoders()
    {
        const TquObj& q = QuonObj();
        QCOMPARE(q.HexToStr("41626A"), QByteArray("Abj"));
        QCOMPARE(q.HexToStr("d5c5"), QByteArray("\xD5\xC5"));
        // An incomplete last group makes the whole result empty without an exception, whereas a
        // foreign digit throws. The decimal and octal decoders keep the same rule.
        QCOMPARE(q.HexToStr("414"), QByteArray());
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.HexToStr("4G"));
        // The explicit length is needed because the expected bytes end in a zero, where a plain
        // literal would be cut off.
        QCOMPARE(q.DecToStr("065098255000"), QByteArray("Ab\xFF\0", 4));
        QCOMPARE(q.DecToStr("06509"), QByteArray());
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.DecToStr("06x"));
        QCOMPARE(q.OctToStr("101142377"), QByteArray("Ab\xFF"));
        QCOMPARE(q.OctToStr("1011"), QByteArray());
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.OctToStr("108"));
        // All digits are valid octal, but 400 is 256 and does not fit a byte.
        QVERIFY_THROWS_EXCEPTION(EConvertError, q.OctToStr("400"));
    }

    void baseToInt_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("base");
        QTest::addColumn<qint64>("value");
        QTest::newRow("binary") << "1011" << "B" << qint64(11);
        QTest::newRow("binary lower case") << "100" << "b" << qint64(4);
        QTest::newRow("octal") << "777" << "O" << qint64(511);
        QTest::newRow("octal lower case") << "017" << "o" << qint64(15);
        // An unknown base letter yields 0 and does not throw; foreign digits under a known base do
        // throw.
        QTest::newRow("other letter") << "777" << "H" << qint64(0);
        QTest::newRow("empty") << "" << "B" << qint64(0);
    }
    void baseToInt()
    {
        QFETCH(QString, digits);
        QFETCH(QString, base);
        QFETCH(qint64, value);
        QCOMPARE(QuonObj().BaseToInt(digits, base), value);
    }

    void baseToIntRefusesForeignDigits()
    {
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().BaseToInt("102", "B"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().BaseToInt("78", "O"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().BaseToInt("1 1", "B"));
    }

    void xorStrUndoesTheScrambler()
    {
        const QByteArray texts[] = {"", "password", gbk::encode("收银员01"), QByteArray("\0\xFF\x80", 3)};
        // The key is passed directly here, so it may exceed the field widths of decodeInput: 65535
        // would not fit the three digits there.
        const struct { quint16 s; quint32 m, a; } keys[] = {{0, 0, 0}, {256, 12345, 678}, {999, 99999, 99999}, {65535, 52845, 22719}};
        for (const QByteArray& t : texts)
            for (const auto& k : keys)
                QCOMPARE(QuonObj().XorStr(ScrambleXor(t, k.s, k.m, k.a), k.s, k.m, k.a), t);
    }

    void decodeCarriesItsOwnKey_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("plain");
        QTest::newRow("hex") << "H" << "sa";
        QTest::newRow("decimal") << "D" << "收银台 01";
        QTest::newRow("octal") << "O" << "Password!";
        QTest::newRow("empty payload") << "D" << "";
    }
    void decodeCarriesItsOwnKey()
    {
        QFETCH(QString, mode);
        QFETCH(QString, plain);
        // 4097 is stored as 04097, so the padded form of a key number is read back as well.
        const QString stored = decodeInput(plain, mode, 731, 4097, 1234567);
        // Decimal "收银台 01" is 9 GBK bytes, so 45 + 27 = 72 characters.
        QCOMPARE(stored.size(), (mode == "H" ? 30 : 45) + (mode == "H" ? 2 : 3) * int(gbk::encode(plain).size()));
        QCOMPARE(QuonObj().Decode(stored, mode), plain);
        QCOMPARE(QuonObj().Decode(stored, mode.toLower()), plain);
    }

    void decodeRefusesDamagedKeys()
    {
        const QString stored = decodeInput("abc", "D", 731, 4097, 1234567);
        // An unknown mode gives an empty text even for sound input, while a damaged key throws.
        QCOMPARE(QuonObj().Decode(stored, "X"), QString());
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().Decode(QString(), "D"));
        // The first nine characters are the first key number. Nine zeros are well-formed decimal
        // codes, so this damage shows only once the bytes are unscrambled and read as a number;
        // the "zz" below already fails as a code.
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().Decode(QString(9, '0') + stored.mid(9), "D"));
        QVERIFY_THROWS_EXCEPTION(EConvertError, QuonObj().Decode("zz" + stored.mid(2), "D"));
    }

    void reopenQueryRunsTheNewSql()
    {
        qrtest::freshDatabase();
        db::execute("insert into Base_sdset(code,istrue) values('zzq','7')");
        db::Rows q = db::exec("select 1");
        // The query starts out holding another result, the SQL has blanks and a line break around
        // it, and "ZZQ" must find the row stored as "zzq", so the comparison has to ignore case.
        QVERIFY(QuonObj().ReopenQuery(q, "  select istrue from Base_sdset where code = :c \n", {{"c", "ZZQ"}}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("7"));
        QVERIFY_THROWS_EXCEPTION(db::DbError, QuonObj().ReopenQuery(q, "select * from no_such_table"));
        // After a failure the query must not stay active, or a caller could go on reading rows of
        // the earlier statement.
        QVERIFY(!q.isActive());
    }

    void oneSharedObjectOnTheSharedConnection()
    {
        qrtest::freshDatabase();
        // Compares addresses: both calls must return the same object, not equal copies.
        QCOMPARE(&QuonObj(), &QuonObj());
        QCOMPARE(QuonObj().connection().connectionName(), db::connection().connectionName());
        // An object constructed directly has no usable connection of its own; only the shared one
        // is tied to the program's connection.
        QVERIFY(!TquObj().connection().isValid());
    }
};

QR_TEST_MAIN(TestText)
#include "tst_text.moc"
