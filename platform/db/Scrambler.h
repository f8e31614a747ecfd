#pragma once
#include <QByteArray>
#include <QString>
#include <stdexcept>

// The reversible digit scrambler of the connection file and other stored values.
// Each value carries its own per-message key in front, so the same text scrambles
// differently every time.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray ScrambleXor(const QByteArray& data, quint32 startKey, quint32 mult, quint32 add);
QByteArray DescrambleXor(const QByteArray& data, quint32 startKey, quint32 mult, quint32 add);
QString IntToZeroStr(qint64 value, int width);
QString StrToCodes(const QByteArray& bytes);
// Empty when the length is no multiple of 3; throws EConvertError on a group that is not
// three digits from 000 to 255.
QByteArray CodesToStr(const QString& digits);

QString EncodePwd(const QString& plain);
// Throws EConvertError when the key fields do not unscramble to numbers.
QString DecodePwd(const QString& stored);
