#include "platform/db/FixedText.h"
#include <algorithm>
#include <cstdint>
#include <cstring>

void appendFixed(QString& out, Fixed f, int decimals)
{
    constexpr int64_t Scale = Fixed::Scale;
    decimals = std::clamp(decimals, 0, 4);
    const int64_t raw = f.rounded(decimals).raw();
    const uint64_t a = raw < 0 ? 0 - uint64_t(raw) : uint64_t(raw);
    // Written backwards into one buffer: a posting makes many of these texts per line.
    char buf[32];
    char* const end = buf + sizeof buf;
    char* p = end;
    if (decimals > 0) {
        uint64_t f = a % Scale;
        char frac[4];
        for (int i = 3; i >= 0; --i, f /= 10) frac[i] = char('0' + f % 10);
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
    out.append(QLatin1StringView(p, end - p));
}
