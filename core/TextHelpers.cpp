#include "core/TextHelpers.h"
#include "PinyinSecondLevel.h"
#include <QDate>
#include <QRegularExpression>
#include <array>

namespace {
const QString Digits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");

// Up to four digits, without the group unit: 1010 → 壹仟零壹拾.
QString fourDigits(int n)
{
    static const QString places[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    QString out;
    bool zero = false;   // a zero is pending between two written digits
    for (int place = 3; place >= 0; --place) {
        int p10 = 1;
        for (int i = 0; i < place; ++i) p10 *= 10;
        const int d = n / p10 % 10;
        if (d == 0) {
            zero = !out.isEmpty();
            continue;
        }
        if (zero) out += Digits[0];
        zero = false;
        out += Digits[d] + places[place];
    }
    return out;
}

// A whole number in groups of four digits: 万 above the first group, 亿 above the second,
// and the part above 亿 read as a number of its own (壹万亿). Any run of zeros between two
// written digits is one 零, also across a 万 or 亿 (10005000: 壹仟万零伍仟).
QString wholeNumber(quint64 n)
{
    const auto split = [](quint64 high, QString highText, quint64 low, quint64 groupSize, QString lowText) {
        if (low == 0) return highText;
        if (high % 10 == 0 || low < groupSize / 10) highText += Digits[0];
        return highText + lowText;
    };
    if (n >= 100000000ULL) {
        const quint64 high = n / 100000000ULL, low = n % 100000000ULL;
        return split(high, wholeNumber(high) + QStringLiteral("亿"), low, 100000000ULL, wholeNumber(low));
    }
    if (n >= 10000) {
        const quint64 high = n / 10000, low = n % 10000;
        return split(high, fourDigits(int(high)) + QStringLiteral("万"), low, 10000, fourDigits(int(low)));
    }
    return fourDigits(int(n));
}

struct PyRange {
    ushort from, to;
    char letter;
};
// First-level GB2312 characters are ordered by pinyin: each letter owns one run of pairs.
constexpr std::array<PyRange, 23> FirstLevel{{
    {0xB0A1, 0xB0C4, 'A'}, {0xB0C5, 0xB2C0, 'B'}, {0xB2C1, 0xB4ED, 'C'}, {0xB4EE, 0xB6E9, 'D'},
    {0xB6EA, 0xB7A1, 'E'}, {0xB7A2, 0xB8C0, 'F'}, {0xB8C1, 0xB9FD, 'G'}, {0xB9FE, 0xBBF6, 'H'},
    {0xBBF7, 0xBFA5, 'J'}, {0xBFA6, 0xC0AB, 'K'}, {0xC0AC, 0xC2E7, 'L'}, {0xC2E8, 0xC4C2, 'M'},
    {0xC4C3, 0xC5B5, 'N'}, {0xC5B6, 0xC5BD, 'O'}, {0xC5BE, 0xC6D9, 'P'}, {0xC6DA, 0xC8BA, 'Q'},
    {0xC8BB, 0xC8F5, 'R'}, {0xC8F6, 0xCBF9, 'S'}, {0xCBFA, 0xCDD9, 'T'}, {0xCDDA, 0xCEF3, 'W'},
    {0xCEF4, 0xD1B8, 'X'}, {0xD1B9, 0xD4D0, 'Y'}, {0xD4D1, 0xD7FE, 'Z'},
}};
}

QString MoneyToCn(Fixed amount)
{
    const Fixed fen = amount.rounded(2);
    const quint64 cents = quint64(fen.abs().raw() / 100);
    const int jiao = int(cents / 10 % 10);
    const int fenDigit = int(cents % 10);
    QString out = fen.isNegative() ? QStringLiteral("负") : QString();
    out += wholeNumber(cents / 100) + QStringLiteral("元");
    if (jiao != 0 || fenDigit != 0) {
        out += jiao != 0 ? Digits[jiao] + QStringLiteral("角") : QString(Digits[0]);
        if (fenDigit != 0) out += Digits[fenDigit] + QStringLiteral("分");
    }
    return out + QStringLiteral("整");
}

bool IsDate(const QString& text)
{
    // Month and day may come without their leading zero, as people type them.
    static const QRegularExpression form(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QRegularExpressionMatch m = form.match(text.trimmed());
    return m.hasMatch() && QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid();
}

QChar GetPyChar(uchar first, uchar second)
{
    if (first >= 0xB0 && first <= 0xD7) {
        const ushort pair = ushort(first << 8 | second);
        if (pair == 0xB2CE) return QLatin1Char('S');   // 参 (shen), filed between the C runs
        const bool inRow = second >= 0xA1 && second <= 0xFE;
        for (const PyRange& r : FirstLevel) {
            if (pair < r.from || pair > r.to) continue;
            // On the first and last row of a run only real characters count.
            if ((first == r.from >> 8 || first == r.to >> 8) && !inRow) return {};
            return QLatin1Char(r.letter);
        }
        return {};
    }
    if (first >= 0xD8 && first <= 0xF7 && second >= 0xA1 && second <= 0xFE)
        return QLatin1Char(PySecondLevel[first - 0xD8][second - 0xA1]);
    return {};
}
