#include "platform/db/FixedText.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The digits of f written backwards to end; returns where they start.
char* fixedChars(Fixed f, int decimals, char* end)
{
    constexpr int64_t Scale = Fixed::Scale;
    decimals = std::clamp(decimals, 0, 4);
    const int64_t raw = f.rounded(decimals).raw();
    const uint64_t a = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    // Written backwards into one buffer: a posting makes many of these texts per line.
    char* p = end;
    if (decimals > 0) {
        uint64_t rest = a % Scale;
        char frac[4];
        for (int i = 3; i >= 0; --i, rest /= 10) frac[i] = char('0' + rest % 10);
        p -= decimals;
        std::memcpy(p, frac, size_t(decimals));
        *--p = '.';
    }
    uint64_t w = a / Scale;
    do {
        *--p = char('0' + w % 10);
        w /= 10;
    } while (w);
    if (raw < 0) *--p = '-';
    return p;
}

}

void appendFixed(QString& out, Fixed f, int decimals)
{
    char buf[32];
    char* const end = buf + sizeof buf;
    const char* p = fixedChars(f, decimals, end);
    out.append(QLatin1StringView(p, end - p));
}

void appendFixed(QByteArray& out, Fixed f, int decimals)
{
    char buf[32];
    char* const end = buf + sizeof buf;
    const char* p = fixedChars(f, decimals, end);
    out.append(p, end - p);
}
