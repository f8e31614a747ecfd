#include "platform/db/NoLink.h"
#include "platform/db/Paths.h"
#include <QCryptographicHash>
#include <QDir>
#include <QtEndian>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QDebug>
#include <QRandomGenerator>
#include <QStringList>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolink {

namespace {

QByteArray enc(const QString& s) { return QFile::encodeName(s); }

QString shown(const QString& path) { return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()); }

QString folderRefused(const QString& folder, const QString& path)
{
    return QStringLiteral("文件夹 %1 是一个符号链接,本程序不会写入其中的文件 %2。请删除这个链接后再试。")
        .arg(QDir::toNativeSeparators(folder), shown(path));
}

bool linkAt(int dir, const QByteArray& name)
{
    struct stat st {};
    return ::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

// The program folder when folder is it or lies below it, else empty.
QString programFolderAbove(const QString& folder)
{
    const QString program = paths::programDir();
    if (program.isEmpty()) return {};
    const QString base = QDir::cleanPath(QFileInfo(program).absoluteFilePath());
    return folder == base || folder.startsWith(base + '/') ? base : QString();
}

// The folder of path, open; below the program folder no part of the way may be a link (the
// program folder itself may be reached through one). -1 with *why.
int openFolder(const QString& path, QString* folderOut, QString* why)
{
    const QString folder = QFileInfo(QDir::cleanPath(QFileInfo(path).absoluteFilePath())).path();
    *folderOut = folder;
    const QString base = programFolderAbove(folder);
    int fd = ::open(enc(base.isEmpty() ? folder : base).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QString reached = base;
    const QStringList parts = base.isEmpty() ? QStringList() : folder.mid(base.size()).split('/', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (fd < 0) break;
        reached += '/' + part;
        const int next = ::openat(fd, enc(part).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const bool link = next < 0 && linkAt(fd, enc(part));
        ::close(fd);
        fd = next;
        if (link) {
            *why = folderRefused(reached, path);
            return -1;
        }
    }
    if (fd < 0) *why = cannotWrite(path);
    return fd;
}

// A new file of a random name in dir, never one that was there.
int makeTemporary(int dir, const QByteArray& name, QByteArray* temp)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray t = '.' + name + '.';
        for (int i = 0; i < 12; ++i) t += letters[QRandomGenerator::system()->bounded(int(sizeof letters) - 1)];
        const int fd = ::openat(dir, t.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *temp = t;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    for (qsizetype done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

// ---- the two slots ----
// A slot: a mark no plain text holds (it begins with a NUL), its sequence number, the length of
// its data and a checksum of all three, then the data.
constexpr char kSlotMark[8] = {'\0', 'Q', 'R', 'S', 'L', 'O', 'T', '1'};
constexpr qsizetype kSlotHead = 8 + 8 + 4 + 32;
constexpr qsizetype kSmallestSlot = 4096;

QByteArray slotSum(quint64 seq, QByteArrayView data)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    const quint64 s = qToLittleEndian(seq);
    const quint32 n = qToLittleEndian(quint32(data.size()));
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&s), sizeof s));
    h.addData(QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
    h.addData(data);
    return h.result();
}

QByteArray slotBytes(quint64 seq, const QByteArray& data)
{
    const quint64 s = qToLittleEndian(seq);
    const quint32 n = qToLittleEndian(quint32(data.size()));
    return QByteArray(kSlotMark, sizeof kSlotMark) + QByteArray(reinterpret_cast<const char*>(&s), sizeof s) +
           QByteArray(reinterpret_cast<const char*>(&n), sizeof n) + slotSum(seq, data) + data;
}

// The slot of size bytes at at, as its head gives it: its sequence number and data, not yet
// checked against its sum.
struct SlotHead {
    quint64 seq = 0;
    QByteArrayView data, sum;
};
std::optional<SlotHead> slotHead(const QByteArray& bytes, qsizetype at, qsizetype size)
{
    const char* p = bytes.constData() + at;
    if (size < kSlotHead || std::memcmp(p, kSlotMark, sizeof kSlotMark) != 0) return std::nullopt;
    const quint32 len = qFromLittleEndian<quint32>(p + 16);
    if (len > quint64(size - kSlotHead)) return std::nullopt;
    return SlotHead{.seq = qFromLittleEndian<quint64>(p + 8),
                    .data = QByteArrayView(p + kSlotHead, len),
                    .sum = QByteArrayView(p + 20, 32)};
}

struct Slots {
    SlotRead read;
    qsizetype size = 0;   // of one slot
    int newer = -1;
    quint64 seq = 0;      // the newer slot's
};

// The file holds its two slots in its two halves: the newer whole one is read (the older is
// summed only when the newer is torn).
Slots parseSlots(const QByteArray& bytes)
{
    Slots out;
    const qsizetype half = bytes.size() / 2;
    if (bytes.size() % 2 == 0 && half >= kSlotHead) {
        const std::optional<SlotHead> head[2] = {slotHead(bytes, 0, half), slotHead(bytes, half, half)};
        int order[2] = {0, 1};
        if (head[1] && (!head[0] || head[1]->seq > head[0]->seq)) std::swap(order[0], order[1]);
        for (const int i : order) {
            if (!head[i] || head[i]->sum != slotSum(head[i]->seq, head[i]->data)) continue;
            out.newer = i;
            out.seq = head[i]->seq;
            out.read = {SlotRead::Slots, head[i]->data.toByteArray()};
            out.size = half;
            return out;
        }
    }
    // Plain text never holds a NUL; a file of slots with neither whole does.
    if (bytes.contains('\0')) out.read.state = SlotRead::Torn;
    else out.read = {SlotRead::Plain, bytes};
    return out;
}

bool readAll(int fd, QByteArray* out)
{
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        out->append(buf, n);
    }
}

bool pwriteAll(int fd, const QByteArray& data, off_t at)
{
    for (qsizetype done = 0; done < data.size();) {
        const ssize_t n = ::pwrite(fd, data.constData() + done, size_t(data.size() - done), at + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

} // namespace

QString cannotWrite(const QString& path) { return QStringLiteral("无法写入文件 %1").arg(shown(path)); }

int open(const QString& path, int flags, unsigned mode)
{
    return ::open(enc(path).constData(), flags | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
}

bool isLink(const QString& path)
{
    struct stat st {};
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QString linkRefused(const QString& path)
{
    return QStringLiteral("文件 %1 是一个符号链接,本程序不会写入它指向的文件。请删除这个链接后再试。").arg(shown(path));
}

QString refusal(const QString& path)
{
    QString folder, why;
    const int dir = openFolder(path, &folder, &why);
    if (dir < 0) return why == cannotWrite(path) ? QString() : why;
    const bool link = linkAt(dir, enc(QFileInfo(path).fileName()));
    ::close(dir);
    return link ? linkRefused(path) : QString();
}

Writing::Writing(const QString& path, unsigned mode, bool keepMode) : m_path(path), m_mode(mode), m_keepMode(keepMode)
{
    m_name = enc(QFileInfo(path).fileName());
    m_dir = openFolder(path, &m_folder, &m_why);
    if (m_dir < 0) return;
    if (m_name.isEmpty()) {
        m_why = cannotWrite(path);
        return;
    }
    if (linkAt(m_dir, m_name)) {
        m_why = linkRefused(path);
        return;
    }
    m_fd = makeTemporary(m_dir, m_name, &m_temp);
    if (m_fd < 0) m_why = cannotWrite(path);
}

Writing::~Writing()
{
    if (m_fd >= 0) ::close(m_fd);
    if (m_dir >= 0 && !m_temp.isEmpty()) ::unlinkat(m_dir, m_temp.constData(), 0);
    if (m_dir >= 0) ::close(m_dir);
}

QString Writing::temporary(bool forAnotherProgram) const
{
    if (!ok() || m_temp.isEmpty()) return {};
    const QString held = QStringLiteral("/proc/self/fd/%1").arg(m_dir);
    return (!forAnotherProgram && QFileInfo(held).isDir() ? held : m_folder) + '/' + QFile::decodeName(m_temp);
}

bool Writing::copyOld()
{
    if (!ok()) return false;
    const int old = ::openat(m_dir, m_name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (old < 0) {
        if (errno == ENOENT) return true;
        m_why = errno == ELOOP ? linkRefused(m_path) : cannotWrite(m_path);
        return false;
    }
    bool good = true;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(old, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            good = n == 0;
            break;
        }
        if (!(good = writeAll(m_fd, buf, n))) break;
    }
    ::close(old);
    if (!good) m_why = cannotWrite(m_path);
    return good;
}

bool Writing::commit(bool flush)
{
    if (!ok() || m_temp.isEmpty()) return false;
    // A library may have put a file of its own in the temporary's place: flushed by name.
    struct stat st {};
    int fd = ::fstatat(m_dir, m_temp.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)
        ? ::openat(m_dir, m_temp.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC)
        : -1;
    // Always on the disk before the rename: a file system that does not order data before a
    // rename would otherwise leave an empty file after a power cut.
    bool good = fd >= 0 && ::fsync(fd) == 0;
    struct stat old {};
    const bool exists = ::fstatat(m_dir, m_name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISLNK(old.st_mode)) {
        m_why = linkRefused(m_path);
        good = false;
    }
    const mode_t wanted = exists && m_keepMode && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : mode_t(m_mode);
    if (good) good = ::fchmod(fd, wanted) == 0;
    if (fd >= 0) good = ::close(fd) == 0 && good;
    if (m_fd >= 0) good = ::close(m_fd) == 0 && good;
    m_fd = -1;
    if (good) good = ::renameat(m_dir, m_temp.constData(), m_dir, m_name.constData()) == 0;
    if (!good) {
        ::unlinkat(m_dir, m_temp.constData(), 0);
        m_temp.clear();
        if (m_why.isEmpty()) m_why = cannotWrite(m_path);
        return false;
    }
    m_temp.clear();
    if (flush) ::fsync(m_dir);
    return true;
}

bool replace(const QString& path, const QByteArray& data, QString* why, bool flush, unsigned mode)
{
    Writing w(path, mode);
    const bool good = w.ok() && writeAll(w.descriptor(), data.constData(), data.size()) && w.commit(flush);
    if (!good && why) *why = w.why().isEmpty() ? cannotWrite(path) : w.why();
    return good;
}

bool writeThrough(const QString& path, const std::function<bool(const QString&)>& fill, QString* why, unsigned mode,
                  bool fromOld)
{
    Writing w(path, mode);
    if (!w.ok() || (fromOld && !w.copyOld())) {
        if (why) *why = w.why();
        return false;
    }
    if (!fill(w.temporary())) {
        if (why && why->isEmpty()) *why = cannotWrite(path);
        return false;
    }
    if (w.commit()) return true;
    if (why) *why = w.why();
    return false;
}

QString temporaryBeside(const QString& path)
{
    QString folder, why;
    const int dir = openFolder(path, &folder, &why);
    if (dir < 0) return {};
    QByteArray temp;
    const int fd = makeTemporary(dir, enc(QFileInfo(path).fileName()), &temp);
    ::close(dir);
    if (fd < 0) return {};
    ::close(fd);
    return folder + '/' + QFile::decodeName(temp);
}

QString tornRefused(const QString& path)
{
    return QStringLiteral("文件 %1 已损坏,无法读出。本程序不会覆盖它:请让管理员查看后再删除。").arg(shown(path));
}

namespace {
void waitBehind();
}

SlotRead readSlots(const QString& path)
{
    // What this program left to its worker is read as written.
    waitBehind();
    const int fd = ::open(enc(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {errno == ENOENT ? SlotRead::Missing : SlotRead::Failed, {}};
    QByteArray bytes;
    const bool good = readAll(fd, &bytes);
    ::close(fd);
    if (!good) return {SlotRead::Failed, {}};
    return parseSlots(bytes).read;
}

namespace {
// The last slot this program wrote of each file, and whether it was flushed.
struct LastSlot {
    dev_t dev = 0;
    ino_t ino = 0;
    quint64 seq = 0;
    bool flushed = true;
};
QHash<QString, LastSlot>& lastSlots()
{
    static QHash<QString, LastSlot> all;
    return all;
}
std::atomic<quint64> g_slotFlushes{0};
bool flushed(int fd)
{
    ++g_slotFlushes;
    return ::fdatasync(fd) == 0;
}

enum class Flush { Now, Skip, OnWorker };

// The write itself, on whichever thread does it. OnWorker: flushed here, already counted when it
// was handed over; held runs before its fdatasync.
bool writeSlotAs(const QString& path, const Rewrite& rewrite, QString* why, unsigned mode, Flush how,
                 const std::function<bool()>& held = {})
{
    const auto refused = [why](const QString& said) {
        if (why) *why = said;
        return false;
    };
    QString folder, folderWhy;
    const int dir = openFolder(path, &folder, &folderWhy);
    if (dir < 0) return refused(folderWhy);
    const int fd = ::openat(dir, enc(QFileInfo(path).fileName()).constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    const int error = errno;
    ::close(dir);
    if (fd < 0 && error == ELOOP) return refused(linkRefused(path));
    if (fd < 0 && error != ENOENT) return refused(cannotWrite(path));
    Slots now;
    std::optional<QByteArray> data;
    if (fd >= 0) {
        QByteArray bytes;
        struct stat st {};
        const bool read = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && readAll(fd, &bytes);
        if (read) now = parseSlots(bytes);
        if (read && now.read.state != SlotRead::Torn && !(data = rewrite(now.read))) {
            ::close(fd);
            return true;
        }
        if (read && now.read.state == SlotRead::Slots && kSlotHead + data->size() <= now.size) {
            // Over the older slot (or the torn one): the newer stays whole until this one is. A
            // newer slot this program left unflushed may be lost in a cut: it is the one written
            // over, the older (flushed) standing. A newer slot of unknown state (another run's)
            // is flushed first.
            const auto last = lastSlots().constFind(path);
            const bool known = last != lastSlots().cend() && last->dev == st.st_dev && last->ino == st.st_ino && last->seq == now.seq;
            bool good = known || flushed(fd);
            const int slot = known && !last->flushed ? now.newer : 1 - now.newer;
            good = good && pwriteAll(fd, slotBytes(now.seq + 1, *data), off_t(slot) * now.size);
            const LastSlot written{.dev = st.st_dev, .ino = st.st_ino, .seq = now.seq + 1, .flushed = how != Flush::Skip};
            if (how == Flush::OnWorker) good = good && (!held || held()) && ::fdatasync(fd) == 0;
            else good = good && (how != Flush::Now || flushed(fd));
            good = ::close(fd) == 0 && good;
            if (good) lastSlots().insert(path, written);
            else lastSlots().remove(path);
            return good || refused(cannotWrite(path));
        }
        ::close(fd);
        if (!read) return refused(cannotWrite(path));
        if (now.read.state == SlotRead::Torn) return refused(tornRefused(path));
    } else if (!(data = rewrite(now.read))) {
        return true;
    }
    // Missing, plain or too small: made anew, once, with its folder flushed.
    qsizetype size = kSmallestSlot;
    while (size < kSlotHead + data->size()) size *= 2;
    QByteArray whole(2 * size, '\0');
    const QByteArray first = slotBytes(now.seq + 1, *data);
    whole.replace(0, first.size(), first);
    lastSlots().remove(path);
    if (!replace(path, whole, why, true, mode)) return false;
    // Flushed whole: its first slot is known.
    struct stat made {};
    if (::stat(enc(path).constData(), &made) == 0)
        lastSlots().insert(path, LastSlot{.dev = made.st_dev, .ino = made.st_ino, .seq = now.seq + 1, .flushed = true});
    return true;
}

// One thread kept for the writes left behind (two a bill: the note ahead of it, flushed, and its
// crossing-out): started with the first, it then waits for the next rather than a thread being
// started for each. They are done in the order handed; whatever else writes or reads a note of
// this program waits until none is left. The outcome of the last flushed one is kept until
// flushBehind() asks for it.
class Writer {
public:
    struct Job {
        QString path;
        Rewrite rewrite;
        unsigned mode = 0600;
        bool flush = true;
        std::function<bool()> held;
    };

    void hand(Job job)
    {
        {
            const std::lock_guard lock(m_lock);
            m_jobs.push_back(std::move(job));
            if (!m_started) {
                // Never joined: it outlives every static that might still hand it a write.
                std::thread([this] { run(); }).detach();
                m_started = true;
            }
        }
        m_ready.notify_one();
    }

    // Until every write handed over is done. One the worker has not begun yet is done here rather
    // than waited for (on a busy machine the worker may wait long for its turn); nothing to wait
    // for while this thread does one (a fault hook that reads the note while its flush is held).
    void waitAll()
    {
        if (t_writing) return;
        std::unique_lock lock(m_lock);
        for (;;) {
            m_idle.wait(lock, [this] { return !m_busy; });
            if (m_jobs.empty()) return;
            doFirst(lock);
        }
    }

    // The last flushed write's outcome (none: true), once.
    bool outcome(QString* why)
    {
        waitAll();
        const std::lock_guard lock(m_lock);
        const bool good = m_good;
        if (!good && why) *why = m_why;
        m_good = true;
        m_why.clear();
        return good;
    }

private:
    // The first job, done by this thread: the lock is held before and after, not meanwhile.
    void doFirst(std::unique_lock<std::mutex>& lock)
    {
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_busy = true;
        lock.unlock();
        QString why;
        t_writing = true;
        const bool good = writeSlotAs(job.path, job.rewrite, &why, job.mode, job.flush ? Flush::OnWorker : Flush::Skip, job.held);
        t_writing = false;
        // Nobody waits for a write left unflushed: it says why it failed where the program's
        // warnings go.
        if (!good && !job.flush) qWarning("%s", qPrintable(why));
        const bool flush = job.flush;
        job = Job{};
        lock.lock();
        if (flush) {
            m_good = good;
            m_why = good ? QString() : why;
        }
        m_busy = false;
        m_idle.notify_all();
        m_ready.notify_one();
    }
    [[noreturn]] void run()
    {
        for (;;) {
            std::unique_lock lock(m_lock);
            m_ready.wait(lock, [this] { return !m_jobs.empty() && !m_busy; });
            doFirst(lock);
        }
    }

    static thread_local bool t_writing;
    std::mutex m_lock;
    std::condition_variable m_ready, m_idle;
    std::deque<Job> m_jobs;
    bool m_started = false, m_busy = false, m_good = true;
    QString m_why;
};
thread_local bool Writer::t_writing = false;
Writer& writer()
{
    static Writer* const w = new Writer;
    // What is still left to the worker when the program ends is done first, while what the
    // writes use still stands.
    lastSlots();
    struct WaitAtExit {
        ~WaitAtExit() { w->waitAll(); }
    };
    static const WaitAtExit atExit;
    return *w;
}
void waitBehind() { writer().waitAll(); }
std::function<void()> g_flushHanded;
std::function<bool()> g_flushHeld;
}

quint64 slotFlushes() { return g_slotFlushes; }

bool writeSlot(const QString& path, const QByteArray& data, QString* why, unsigned mode, bool flush)
{
    return writeSlot(path, [&](const SlotRead&) { return data; }, why, mode, flush);
}

bool writeSlot(const QString& path, const Rewrite& data, QString* why, unsigned mode, bool flush)
{
    // Two writes of a file never cross: whatever writes a note waits for those left behind.
    waitBehind();
    return writeSlotAs(path, data, why, mode, flush ? Flush::Now : Flush::Skip);
}

bool writeSlotBehind(const QString& path, const QByteArray& data, unsigned mode, bool flush)
{
    return writeSlotBehind(path, [data](const SlotRead&) { return data; }, mode, flush);
}

bool writeSlotBehind(const QString& path, const Rewrite& data, unsigned mode, bool flush)
{
    Writer::Job job{.path = path, .rewrite = data, .mode = mode, .flush = flush};
    if (flush) {
        ++g_slotFlushes;
        if (const auto handed = std::exchange(g_flushHanded, {})) handed();
        job.held = std::exchange(g_flushHeld, {});
    }
    writer().hand(std::move(job));
    return true;
}

bool flushBehind(QString* why) { return writer().outcome(why); }

namespace fault {
void aroundNextFlush(std::function<void()> handed, std::function<bool()> held)
{
    g_flushHanded = std::move(handed);
    g_flushHeld = std::move(held);
}
}

}
