#pragma once
#include "platform/db/Db.h"
#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <functional>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

// A line between the program and the test's server that the test holds, lets go or cuts, as a
// relay, a switch or a pulled cable would: bytes from the program to the server can be held
// in the relay (a COMMIT on its way) and sent later or never; every connection through it can be
// cut at once; new connections can be refused (the server out of reach). The server's bytes to
// the program always pass. It can also answer a new connection's request for TLS itself with
// "no", as a server without TLS would, or a machine between desk and server that strips it.
// Runs on a thread of its own: the program waits inside the driver.
namespace qrtest {

class Relay {
public:
    Relay(const QString& host, int port) : m_host(host), m_port(port)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        ::setsockopt(m_listen, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_listen, 16);
        socklen_t len = sizeof a;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len);
        m_ownPort = ntohs(a.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    ~Relay()
    {
        m_stop = true;
        m_thread.join();
        for (Pair& p : m_pairs) closePair(p);
        for (const int fd : m_mute) ::close(fd);
        ::close(m_listen);
    }
    Relay(const Relay&) = delete;
    Relay& operator=(const Relay&) = delete;

    int port() const { return m_ownPort; }
    // The settings of direct, reaching its server through the relay, with the keep-alive given
    // (a silent line is given up after four of its periods).
    db::ConnSettings via(db::ConnSettings direct, int keepAlive = 1) const
    {
        direct.host = QStringLiteral("127.0.0.1");
        direct.port = m_ownPort;
        direct.keepAlive = keepAlive;
        return direct;
    }
    // Connections taken so far: the next one is numbered this.
    int accepted() const { return m_accepted; }
    // The program's bytes stay in the relay from now on, on the connections open now that were
    // taken as number from or later (a new connection passes), until let go or cut.
    void hold(int from = 0)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        for (Pair& p : m_pairs)
            if (p.number >= from) p.held = true;
    }
    // The line goes silent at a statement: the first packet of the program's that holds text
    // (a statement's words, as the program sends them in the clear) is held with everything
    // after it on that connection, as hold() does. Once, for the next such packet.
    void holdAt(const QByteArray& text)
    {
        std::lock_guard<std::mutex> l(m_mutex);
        m_holdAt = text;
    }
    // Whether the packet holdAt() waits for has come.
    bool heldAtText()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        return m_holdAt.isEmpty();
    }
    // What was held goes on to the server.
    void letGo()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        for (Pair& p : m_pairs) p.held = false;
    }
    // Every connection through the relay is closed; what was held is lost.
    void cut()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        for (Pair& p : m_pairs) closePair(p);
        m_pairs.clear();
        for (const int fd : m_mute) ::close(fd);
        m_mute.clear();
    }
    // New connections are closed as they come (the server out of reach).
    void refuse(bool on) { m_refuse = on; }
    // New connections are taken and never answered (a line that swallows packets), until cut.
    void silent(bool on) { m_silent = on; }
    // New connections are told the server takes no TLS; the rest of what they send passes.
    void refuseTls(bool on) { m_refuseTls = on; }
    // Bytes of the program's that reached the server so far.
    size_t forwarded() const { return m_forwarded; }
    // Bytes held now.
    size_t heldBytes()
    {
        std::lock_guard<std::mutex> l(m_mutex);
        size_t n = 0;
        for (const Pair& p : m_pairs) n += p.pending.size();
        return n;
    }

private:
    struct Pair {
        int desk = -1, server = -1;
        int number = 0;
        bool held = false;
        bool opening = true;   // nothing but requests for an encrypted link sent yet
        std::vector<char> pending;
    };

    static void closePair(Pair& p)
    {
        if (p.desk >= 0) ::close(p.desk);
        if (p.server >= 0) ::close(p.server);
        p.desk = p.server = -1;
    }

    bool forward(int fd, const char* data, size_t n)
    {
        if (!sendAll(fd, data, n)) return false;
        m_forwarded += n;
        return true;
    }

    // PostgreSQL's request for TLS (8 bytes: length 8, code 80877103); GSSENCRequest is 80877104.
    static quint32 requestCode(const char* data, ssize_t n)
    {
        if (n < 8 || ntohl(*reinterpret_cast<const quint32*>(data)) != 8) return 0;
        return ntohl(*reinterpret_cast<const quint32*>(data + 4));
    }

    static bool sendAll(int fd, const char* data, size_t n)
    {
        while (n > 0) {
            const ssize_t w = ::send(fd, data, n, MSG_NOSIGNAL);
            if (w <= 0) return false;
            data += w;
            n -= size_t(w);
        }
        return true;
    }

    int connectServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(quint16(m_port));
        ::inet_pton(AF_INET, m_host == "localhost" ? "127.0.0.1" : qPrintable(m_host), &a.sin_addr);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd);
            return -1;
        }
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return fd;
    }

    void run()
    {
        char buf[65536];
        while (!m_stop) {
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}};
            {
                std::lock_guard<std::mutex> l(m_mutex);
                for (const Pair& p : m_pairs) {
                    fds.push_back({p.desk, POLLIN, 0});
                    fds.push_back({p.server, POLLIN, 0});
                }
            }
            ::poll(fds.data(), fds.size(), 20);
            std::lock_guard<std::mutex> l(m_mutex);
            if (fds[0].revents & POLLIN) {
                const int desk = ::accept(m_listen, nullptr, nullptr);
                if (desk >= 0 && m_silent) {
                    m_mute.push_back(desk);
                    ++m_accepted;
                } else if (desk >= 0) {
                    const int server = m_refuse ? -1 : connectServer();
                    if (server < 0) ::close(desk);
                    else m_pairs.push_back(Pair{.desk = desk, .server = server, .number = m_accepted});
                    ++m_accepted;
                }
            }
            for (Pair& p : m_pairs) {
                if (p.desk < 0) continue;
                if (!p.held && !p.pending.empty()) {
                    if (!forward(p.server, p.pending.data(), p.pending.size())) closePair(p);
                    p.pending.clear();
                }
                if (p.desk < 0) continue;
                // A pair polled this round: its descriptors are among fds.
                for (const pollfd& f : fds) {
                    if (!(f.revents & (POLLIN | POLLHUP | POLLERR)) || p.desk < 0) continue;
                    if (f.fd == p.desk) {
                        ssize_t n = ::recv(p.desk, buf, sizeof buf, 0);
                        const char* from = buf;
                        if (n > 0 && p.opening) {
                            const quint32 code = requestCode(buf, n);
                            p.opening = code == 80877104 || code == 80877103;
                            if (code == 80877103 && m_refuseTls) {
                                // Answered here; the server never hears of it.
                                sendAll(p.desk, "N", 1);
                                from += 8;
                                n -= 8;
                                if (n == 0) continue;
                            }
                        }
                        if (n > 0 && !p.held && !m_holdAt.isEmpty()
                            && QByteArray::fromRawData(from, n).contains(m_holdAt)) {
                            p.held = true;
                            m_holdAt.clear();
                        }
                        if (n <= 0) {
                            // The program closed: what it had sent still goes, unless held.
                            if (!p.held && !p.pending.empty()) forward(p.server, p.pending.data(), p.pending.size());
                            if (!p.held) closePair(p);
                            else {
                                ::close(p.desk);
                                p.desk = -2;
                            }
                        } else if (p.held) {
                            p.pending.insert(p.pending.end(), from, from + n);
                        } else if (!forward(p.server, from, size_t(n))) {
                            closePair(p);
                        }
                    } else if (f.fd == p.server) {
                        const ssize_t n = ::recv(p.server, buf, sizeof buf, 0);
                        if (n <= 0 || !sendAll(p.desk, buf, size_t(n))) closePair(p);
                    }
                }
            }
            // A program gone while its bytes were held: they go once let go, then the line closes.
            for (Pair& p : m_pairs) {
                if (p.desk == -2 && !p.held) {
                    if (!p.pending.empty()) forward(p.server, p.pending.data(), p.pending.size());
                    p.pending.clear();
                    ::close(p.server);
                    p.server = -1;
                    p.desk = -1;
                }
            }
            std::erase_if(m_pairs, [](const Pair& p) { return p.desk == -1; });
        }
    }

    QString m_host;
    int m_port;
    int m_listen = -1;
    int m_ownPort = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_refuse{false};
    std::atomic<bool> m_silent{false};
    std::atomic<bool> m_refuseTls{false};
    std::atomic<size_t> m_forwarded{0};
    std::vector<int> m_mute;
    QByteArray m_holdAt;
    std::atomic<int> m_accepted{0};
    std::mutex m_mutex;
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};

// The shared connection opened through a relay of its own while it lives (keep-alive 1 s; adjust
// changes the settings further), and straight to the server again afterwards.
struct ThroughRelay {
    db::ConnSettings direct = db::settings();
    Relay relay{direct.host, direct.port};
    bool opened = false;
    explicit ThroughRelay(const std::function<void(db::ConnSettings&)>& adjust = {})
    {
        db::ConnSettings via = relay.via(direct);
        if (adjust) adjust(via);
        opened = db::open(via);
    }
    ~ThroughRelay()
    {
        relay.letGo();
        db::open(direct);
    }
    ThroughRelay(const ThroughRelay&) = delete;
    ThroughRelay& operator=(const ThroughRelay&) = delete;
};

}
