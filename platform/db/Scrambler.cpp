/*
 * Turns text into a string of decimal digits and back, three digits for each byte, after XORing
 * the bytes with a running key. EncodePwd draws three key numbers from the clock, scrambles them
 * under the fixed key and puts them in front of the text, which is scrambled under those numbers.
 * DecodePwd cuts the front off at fixed positions, recovers the numbers and runs the rest
 * backwards. A stored value therefore carries all it needs, and the constants and field widths
 * must stay the same on both sides.
 */
#include "platform/db/Scrambler.h"
#include "platform/db/Gbk.h"
#include <QDateTime>

namespace {
// Fixed key of the three number fields.
constexpr quint32 KeyStart = 40981;
constexpr quint32 KeyMult = 52845;
constexpr quint32 KeyAdd = 22719;

QByteArray xorRun(const QByteArray& data, quint32 key, quint32 mult, quint32 add, bool scramble)
{
    QByteArray out(data.size(), '\0');
    for (int i = 0; i < data.size(); ++i) {
        auto in = static_cast<quint8>(data[i]);
        auto o = static_cast<quint8>(in ^ quint8((key >> 8) & 0xFF));
        out[i] = char(o);
        // Both directions feed the scrambled byte into the key, so the key runs through the same
        // values when undoing.
        quint32 c = scramble ? o : in;
        key = (key + c) * mult + add;   // 32-bit wrap-around
    }
    return out;
}

qint64 decodeField(const QString& digits)
{
    QByteArray bytes = DescrambleXor(CodesToStr(digits), KeyStart, KeyMult, KeyAdd);
    bool ok = false;
    qint64 v = QString::fromLatin1(bytes).toLongLong(&ok);
    if (!ok || bytes.isEmpty())
        throw EConvertError("'" + std::string(bytes.constData(), size_t(bytes.size())) + "' is not a valid integer value");
    // toLongLong also takes a sign or surrounding blanks, so each byte is checked to be a digit.
    for (char c : bytes)
        if (c < '0' || c > '9') throw EConvertError("invalid integer field");
    return v;
}
}

QByteArray ScrambleXor(const QByteArray& data, quint32 s, quint32 m, quint32 a) { return xorRun(data, s, m, a, true); }
QByteArray DescrambleXor(const QByteArray& data, quint32 s, quint32 m, quint32 a) { return xorRun(data, s, m, a, false); }

QString IntToZeroStr(qint64 value, int width)
{
    QString s = QString::number(value);
    return s.size() >= width ? s : s.rightJustified(width, '0');
}

QString StrToCodes(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 3);
    // The cast keeps bytes from 128 up positive: 0xC4 becomes "196".
    for (char c : bytes) out += IntToZeroStr(static_cast<quint8>(c), 3);
    return out;
}

QByteArray CodesToStr(const QString& digits)
{
    if (digits.size() % 3 != 0) return {};
    QByteArray out;
    for (int i = 0; i < digits.size(); i += 3) {
        // Exactly three digits of a byte value: a damaged text must not pass as other bytes
        // ("-01", " 12" and "999" would all convert to something).
        const QString group = digits.mid(i, 3);
        int v = 0;
        for (QChar c : group) {
            // 256 marks the group as bad, and the digits after it only raise the value, so the
            // check below refuses it.
            if (c < u'0' || c > u'9') v = 256;
            v = v * 10 + (c.unicode() - '0');
        }
        if (v > 255) throw EConvertError("'" + group.toStdString() + "' is not a valid byte code");
        out.append(char(v));
    }
    return out;
}

QString EncodePwd(const QString& plain)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QTime t = now.time();
    const QDate d = now.date();
    quint32 s = quint32(t.msec());
    // Keeps s within 256 to 999: always three digits, and its second byte, the first one XORed in,
    // is never zero.
    if (s < 256) s += 256;
    quint32 m = quint32((d.year() % 100) * 372 + d.month() * 31 + d.day() + s * 7) % 100000;
    quint32 a = quint32(t.hour() * 3600 + t.minute() * 60 + t.second() + s * 13) % 100000;
    QString out;
    out += StrToCodes(ScrambleXor(IntToZeroStr(s, 3).toLatin1(), KeyStart, KeyMult, KeyAdd));
    out += StrToCodes(ScrambleXor(IntToZeroStr(m, 5).toLatin1(), KeyStart, KeyMult, KeyAdd));
    out += StrToCodes(ScrambleXor(IntToZeroStr(a, 5).toLatin1(), KeyStart, KeyMult, KeyAdd));
    out += StrToCodes(ScrambleXor(gbk::encode(plain), s, m, a));
    return out;
}

QString DecodePwd(const QString& stored)
{
    // 39 is the three key fields at three digits a byte: 9 + 15 + 15.
    if (stored.size() < 39) throw EConvertError("'" + stored.toStdString() + "' is not a valid integer value");
    const auto s = quint32(decodeField(stored.mid(0, 9)));
    const auto m = quint32(decodeField(stored.mid(9, 15)));
    const auto a = quint32(decodeField(stored.mid(24, 15)));
    return gbk::decode(DescrambleXor(CodesToStr(stored.mid(39)), s, m, a));
}
