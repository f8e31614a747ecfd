#include "platform/ui/EventOrder.h"
#include <QCoreApplication>
#include <QPointer>
#include <QVarLengthArray>
#include <algorithm>
#include <vector>

namespace ui {

namespace {

// The one filter the application holds: it asks the program's filters in their order.
class Order : public QObject {
public:
    using QObject::QObject;

    void put(EventPlace place, QObject* filter)
    {
        drop(filter);
        const auto at = std::find_if(m_filters.begin(), m_filters.end(), [place](const Entry& e) { return e.place >= place; });
        m_filters.insert(at, {place, filter});
        connect(filter, &QObject::destroyed, this, &Order::gone, Qt::UniqueConnection);
        ++m_version;
    }

    void drop(QObject* filter)
    {
        const auto n = std::erase_if(m_filters, [filter](const Entry& e) { return e.filter == filter; });
        if (n) ++m_version;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // A filter may open a message, whose loop brings filters in and takes them out: one taken
        // out meanwhile is not asked any more.
        const quint64 version = m_version;
        QVarLengthArray<QObject*, 16> order;
        for (const Entry& f : m_filters) order.append(f.filter);
        for (QObject* f : order) {
            if (m_version != version && !holds(f)) continue;
            if (f->eventFilter(o, e)) return true;
        }
        return false;
    }

private:
    struct Entry {
        EventPlace place;
        QObject* filter;
    };

    void gone(QObject* filter) { drop(filter); }
    bool holds(const QObject* f) const
    {
        return std::any_of(m_filters.begin(), m_filters.end(), [f](const Entry& e) { return e.filter == f; });
    }

    std::vector<Entry> m_filters;   // by place, the latest first within one
    quint64 m_version = 0;
};

Order* order()
{
    static QPointer<Order> o;
    if (!o && qApp) {
        o = new Order(qApp);
        qApp->installEventFilter(o);
    }
    return o;
}

} // namespace

void filterEvents(EventPlace place, QObject* filter)
{
    if (Order* o = filter ? order() : nullptr) o->put(place, filter);
}

void stopFiltering(QObject* filter)
{
    if (Order* o = filter ? order() : nullptr) o->drop(filter);
}

}
