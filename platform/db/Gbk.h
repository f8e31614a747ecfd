#pragma once
#include <QByteArray>
#include <QString>

// The system's code page: passwords are scrambled and pinyin initials found on GBK bytes.
namespace gbk {
QByteArray encode(const QString& text);     // characters GBK lacks become '?'
QString decode(const QByteArray& bytes);    // invalid sequences become U+FFFD
}
