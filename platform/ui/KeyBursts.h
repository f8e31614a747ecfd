#pragma once
#include <QString>
#include <QtGlobal>
#include <functional>

// Tells a scanner from a hand by pace: a run of printable keys into one receiver, each within a
// few milliseconds of the one before, is a burst once it is eight long. The receiver is only
// compared, never used.
namespace ui {

class KeyBursts {
public:
    static constexpr int Length = 8;     // the shortest barcode, EAN-8
    static constexpr int GapMs = 30;     // a scanner's keys come 1-20 ms apart, a hand's 60 ms and more

    explicit KeyBursts(std::function<qint64()> clock) : m_clock(std::move(clock)) {}

    // A printable key into receiver; true when it begins a new run.
    bool typed(const void* receiver, QChar key)
    {
        const qint64 now = m_clock();
        const bool fresh = receiver != m_receiver || m_run.isEmpty() || now - m_last > GapMs;
        if (fresh) m_run.clear();
        m_receiver = receiver;
        m_run += key;
        m_last = now;
        return fresh;
    }

    // A key that ends an entry (Enter, Tab): the burst it ends into receiver, or empty.
    QString ended(const void* receiver)
    {
        const qint64 now = m_clock();
        QString burst;
        if (receiver == m_receiver && m_run.size() >= Length && now - m_last <= GapMs) burst = m_run;
        m_run.clear();
        return burst;
    }

    // Any other key: a hand at work.
    void other() { m_run.clear(); }

private:
    std::function<qint64()> m_clock;
    const void* m_receiver = nullptr;
    QString m_run;
    qint64 m_last = 0;
};

} // namespace ui
