#pragma once
#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace qrtest {

// Where this process's writable memory (its heaps and mappings, not the main thread's stack,
// where the test's own calls leave their traces) holds any of the byte strings, their own
// buffers left out: one line per place found. Read through a buffer of its own, which is not
// searched.
inline QStringList memoryHolding(const QList<QByteArray>& wanted)
{
    const size_t chunk = size_t(1) << 20;
    qsizetype longest = 1;
    for (const QByteArray& w : wanted) longest = qMax(longest, w.size());
    void* buffer = ::mmap(nullptr, chunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (buffer == MAP_FAILED) return {"no buffer"};
    QStringList out;
    QFile maps("/proc/self/maps");
    const int mem = ::open("/proc/self/mem", O_RDONLY);
    if (!maps.open(QIODevice::ReadOnly) || mem < 0) out << "no /proc/self";
    const quint64 own = quint64(quintptr(buffer));
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() < 2 || !f[1].startsWith("rw") || line.contains("[vvar]") || line.contains("[vsyscall]")
            || line.contains("[stack]"))
            continue;
        const QList<QByteArray> range = f[0].split('-');
        const quint64 from = range[0].toULongLong(nullptr, 16), to = range[1].toULongLong(nullptr, 16);
        if (from <= own && own < to) continue;
        for (quint64 at = from; at < to; at += chunk - size_t(longest)) {
            const ssize_t got = ::pread(mem, buffer, size_t(qMin<quint64>(chunk, to - at)), off_t(at));
            if (got <= 0) break;
            for (const QByteArray& w : wanted) {
                const char* start = static_cast<const char*>(buffer);
                for (const char* p = start; w.size() > 0 && p + w.size() <= start + got;) {
                    const void* hit = ::memmem(p, size_t(start + got - p), w.constData(), size_t(w.size()));
                    if (!hit) break;
                    const quint64 address = at + quint64(static_cast<const char*>(hit) - start);
                    bool ownCopy = false;
                    for (const QByteArray& x : wanted) ownCopy = ownCopy || address == quint64(quintptr(x.constData()));
                    if (!ownCopy) out << QString("%1 bytes at 0x%2").arg(w.size()).arg(address, 0, 16);
                    p = static_cast<const char*>(hit) + 1;
                }
            }
            if (at + chunk >= to) break;
        }
    }
    if (mem >= 0) ::close(mem);
    ::munmap(buffer, chunk);
    out.removeDuplicates();
    return out;
}

}
