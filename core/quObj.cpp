#include "core/quObj.h"
#include "platform/db/Db.h"
#include "platform/db/Gbk.h"
#include "platform/db/Scrambler.h"
#include "core/TextHelpers.h"
#include <cctype>

namespace {
[[noreturn]] void notANumber(const QString& text)
{
    throw EConvertError("'" + text.toStdString() + "' is not a valid integer value");
}

// A decoded key field as a number (decimal digits only).
quint32 keyNumber(const QByteArray& bytes)
{
    const QString text = QString::fromLatin1(bytes);
    bool ok = !bytes.isEmpty();
    for (char c : bytes) ok = ok && c >= '0' && c <= '9';
    const qint64 v = ok ? text.toLongLong(&ok) : 0;
    if (!ok) notANumber(text);
    return quint32(v);
}
}

TquObj::TquObj(QObject* owner) : QObject(owner) {}

TquObj::~TquObj() = default;

qint64 TquObj::BaseToInt(const QString& digits, const QString& base) const
{
    const QString b = base.trimmed().toUpper();
    const int radix = b == "B" ? 2 : b == "O" ? 8 : 0;
    if (radix == 0) return 0;
    qint64 value = 0;
    for (QChar c : digits) {
        const int d = c.unicode() - '0';
        // A digit the base does not have would silently give another value.
        if (d < 0 || d >= radix) notANumber(digits);
        value = value * radix + d;
    }
    return value;
}

QByteArray TquObj::HexToStr(const QString& text) const
{
    if (text.size() % 2 != 0) return {};
    QByteArray out;
    for (int i = 0; i < text.size(); i += 2) {
        const QString pair = text.mid(i, 2);
        auto hex = [](QChar c) { return c.unicode() < 128 && std::isxdigit(c.unicode()); };
        if (!hex(pair[0]) || !hex(pair[1])) notANumber(pair);
        out.append(char(pair.toInt(nullptr, 16)));
    }
    return out;
}

QByteArray TquObj::DecToStr(const QString& text) const
{
    return CodesToStr(text);
}

QByteArray TquObj::OctToStr(const QString& text) const
{
    if (text.size() % 3 != 0) return {};
    QByteArray out;
    for (int i = 0; i < text.size(); i += 3) {
        const qint64 v = BaseToInt(text.mid(i, 3), "O");
        if (v > 255) notANumber(text.mid(i, 3));
        out.append(char(v));
    }
    return out;
}

QByteArray TquObj::XorStr(const QByteArray& text, quint16 startKey, quint32 mult, quint32 add) const
{
    return DescrambleXor(text, startKey, mult, add);
}

QString TquObj::Decode(const QString& stored, const QString& mode) const
{
    const QString m = mode.trimmed().toUpper();
    QByteArray (TquObj::*decoder)(const QString&) const = nullptr;
    int widths[3] = {9, 15, 21};
    if (m == "H") {
        decoder = &TquObj::HexToStr;
        widths[0] = 6, widths[1] = 10, widths[2] = 14;
    } else if (m == "D") {
        decoder = &TquObj::DecToStr;
    } else if (m == "O") {
        decoder = &TquObj::OctToStr;
    } else {
        return {};
    }
    quint32 keys[3];
    int pos = 0;
    for (int i = 0; i < 3; ++i) {
        const QByteArray field = (this->*decoder)(stored.mid(pos, widths[i]));
        keys[i] = keyNumber(XorStr(field, DecodeStart, DecodeMult, DecodeAdd));
        pos += widths[i];
    }
    const QByteArray payload = (this->*decoder)(stored.mid(pos));
    return gbk::decode(XorStr(payload, quint16(keys[0]), keys[1], keys[2]));
}

bool TquObj::ReopenQuery(db::Rows& query, const QString& sql, const QVariantMap& params) const
{
    query = db::Rows(QSqlQuery());   // closed, also when the new SQL fails
    query = db::exec(sql.trimmed(), params);
    return true;
}

QString TquObj::GetPyCode(const QByteArray& gbkText) const
{
    QString out;
    for (int i = 0; i < gbkText.size(); ++i) {
        const auto b = static_cast<uchar>(gbkText[i]);
        if (b < 0x80) {
            out += QLatin1Char(char(b));
            continue;
        }
        // Every GBK lead byte (0x81-0xFE) takes its trail byte along, so that a character
        // outside GB2312 is dropped whole instead of leaving a stray byte behind.
        if (b == 0x80 || b == 0xFF || i + 1 >= gbkText.size()) continue;
        const QChar c = GetPyChar(b, static_cast<uchar>(gbkText[i + 1]));
        if (!c.isNull()) out += c;
        ++i;
    }
    return out;
}

QString TquObj::GetPyCode(const QString& text) const
{
    return GetPyCode(gbk::encode(text));
}

QSqlDatabase TquObj::connection() const
{
    return FConnection ? FConnection() : QSqlDatabase();
}

TQuon::TQuon(QObject* owner) : TquObj(owner)
{
    FConnection = &db::connection;
}

TQuon& QuonObj()
{
    static TQuon obj;
    return obj;
}
