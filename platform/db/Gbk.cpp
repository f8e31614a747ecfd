/*
 * Converts between QString and GBK bytes through one iconv loop, with UTF-8 as the form between,
 * putting a replacement where iconv refuses input.
 */
#include "platform/db/Gbk.h"
#include <iconv.h>
#include <cerrno>

namespace {
QByteArray convert(const QByteArray& in, const char* to, const char* from, const QByteArray& bad)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == iconv_t(-1)) return {};
    QByteArray out;
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    char buf[512];
    while (srcLeft > 0) {
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buf, int(dst - buf));
        if (r == size_t(-1)) {
            // Only the buffer is full: src already stands past what was converted, so the next
            // round goes on from there.
            if (errno == E2BIG) continue;
            // skip one unconvertible or broken unit
            out.append(bad);
            // A refused UTF-8 character is skipped whole by its lead byte: four bytes from 0xF0
            // give one '?'. From GBK, one byte goes.
            int step = 1;
            if (QByteArray(from) == "UTF-8") {
                unsigned char c = static_cast<unsigned char>(*src);
                step = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            }
            // A sequence cut short at the end would otherwise wrap srcLeft.
            step = int(qMin<size_t>(size_t(step), srcLeft));
            src += step;
            srcLeft -= size_t(step);
        }
    }
    iconv_close(cd);
    return out;
}
}

namespace gbk {
QByteArray encode(const QString& text)
{
    return convert(text.toUtf8(), "GBK", "UTF-8", "?");
}

QString decode(const QByteArray& bytes)
{
    return QString::fromUtf8(convert(bytes, "UTF-8", "GBK", "\xEF\xBF\xBD"));
}
}
