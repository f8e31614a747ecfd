#pragma once
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

// Every file the program writes goes through here, so that none is reached through a symbolic
// link planted at its name or at a folder of the program's own (bin/, the picture folder, …):
// another account could make the program overwrite a file of the user's. A file is made under a
// random name in its folder, held open from the start, and takes its name whole; no temporary
// name can be planted beforehand.
namespace nolink {

// open(2) that refuses a symbolic link at the last part of path (errno ELOOP) and keeps the
// descriptor from child programs.
int open(const QString& path, int flags, unsigned mode = 0600);

// True when path is a symbolic link (dangling or not).
bool isLink(const QString& path);

// "文件 … 是一个符号链接…": the refusal, naming the file.
QString linkRefused(const QString& path);

// "无法写入文件 …": a write that failed for another reason, naming the file.
QString cannotWrite(const QString& path);

// Why path may not be written: a link at its name or at a folder of the program's on the way
// (naming both); empty when nothing is planted.
QString refusal(const QString& path);

// One file being written. The folder is reached without a link below the program folder and
// held open; the temporary is made there (mode 0600) and put in place by commit(). Dropped
// without a commit, the temporary goes.
class Writing {
public:
    // mode: of a new file; an existing one keeps its own unless keepMode is false.
    explicit Writing(const QString& path, unsigned mode = 0600, bool keepMode = true);
    ~Writing();
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

    bool ok() const { return m_why.isEmpty(); }
    // Why the file cannot be or was not written, naming it.
    const QString& why() const { return m_why; }
    // The temporary's name for a library that opens files by name: reached through the folder
    // held open, so that the folder cannot be swapped for a link meanwhile. Another program
    // cannot reach this one's descriptors: for it, the folder's path.
    QString temporary(bool forAnotherProgram = false) const;
    // The temporary, open for reading and writing; Writing closes it.
    int descriptor() const { return m_fd; }
    // Starts the temporary as a copy of the file at the name, when there is one.
    bool copyOld();
    // The temporary, flushed, takes the name; refused when a link is at the name now. flush:
    // the folder too.
    bool commit(bool flush = false);

private:
    QString m_path, m_folder;
    QByteArray m_name, m_temp;
    int m_dir = -1, m_fd = -1;
    unsigned m_mode;
    bool m_keepMode;
    QString m_why;
};

// data written whole to path: readers see the old file or the new one. The file is always
// flushed before it takes the name; flush: the folder too. A new file gets mode, an existing one
// keeps its own.
bool replace(const QString& path, const QByteArray& data, QString* why = nullptr, bool flush = false,
             unsigned mode = 0644);

// For a library that writes a whole file by name (SQLite, libxlsxwriter, libzip, QSettings,
// the PDF printer): fill writes the temporary's name and says whether it went well; fromOld
// starts it as a copy of the existing file. *why: the refusal or, when fill failed without
// saying, that the file could not be written.
bool writeThrough(const QString& path, const std::function<bool(const QString& temporary)>& fill,
                  QString* why = nullptr, unsigned mode = 0600, bool fromOld = false);

// ---- a small file rewritten in place ----
// A note rewritten with every bill (a desk's bill in doubt) is kept in two slots, each with its
// sequence number, length and checksum, written in turn and flushed with one fdatasync; the
// reader takes the valid slot of the higher number. A kill or power cut tears at most the slot
// being written: the other holds the note before it, whole. The file itself is made (and its
// folder flushed) only when it is missing, still in the plain form an earlier version wrote,
// or too small for the note.
struct SlotRead {
    enum State { Missing, Plain, Slots, Torn, Failed };
    State state = Missing;
    QByteArray data;   // Plain: the file as it stands; Slots: the newer valid slot
};
SlotRead readSlots(const QString& path);
// data as the newer slot of path. Refused (false, *why) where a link is planted and where the
// file holds no valid slot (Torn): what it held may still be wanted, so it is never written over.
// flush false: no fdatasync, for a note whose loss in a power cut is harmless; until a flushed
// write follows, the slot the last flushed write left is not written over, so a cut never takes
// both that note and the one after it.
bool writeSlot(const QString& path, const QByteArray& data, QString* why = nullptr, unsigned mode = 0600,
               bool flush = true);
// As writeSlot, the note made from what the file holds now (read once for both; Missing or
// Plain as the reader sees them): a note of several entries that changes one of them. Nothing
// made (nullopt): the file is left as it is, and that is no refusal.
using Rewrite = std::function<std::optional<QByteArray>(const SlotRead& now)>;
bool writeSlot(const QString& path, const Rewrite& data, QString* why = nullptr, unsigned mode = 0600,
               bool flush = true);
// As writeSlot, but the whole write is left to a worker while the caller goes on (a desk's note
// written ahead of its bill: it must be on the disk before the bill's COMMIT, not before its first
// statement; its crossing-out, once the bill is known saved). Writes left behind are done in the
// order given, and every later writeSlot or readSlots of this program waits for them first. True
// once handed over: flushBehind() says whether the last flushed one was written and reached the
// disk; one left unflushed that fails says why among the program's warnings.
bool writeSlotBehind(const QString& path, const QByteArray& data, unsigned mode = 0600, bool flush = true);
bool writeSlotBehind(const QString& path, const Rewrite& data, unsigned mode = 0600, bool flush = true);
// Waits for the writes left to the worker: false (*why naming the file, or saying what was
// refused) when the last flushed one failed; true when none was left or it was already asked for.
bool flushBehind(QString* why = nullptr);
// The fdatasyncs writeSlot has made in this program (the cost a note adds to a bill).
quint64 slotFlushes();
// "文件 … 已损坏…": neither slot of the file can be read, naming it.
QString tornRefused(const QString& path);

namespace fault {
// Tests only (off in the program), the next flushed write left to the worker: handed runs on the
// caller's thread as it is handed over, held on the worker once the bytes are written, before
// its fdatasync (a flush held, the disk slow); held false: the flush fails.
void aroundNextFlush(std::function<void()> handed, std::function<bool()> held);
}

// A new empty file of a random name in the folder of path, made by this call (mode 0600);
// empty when none could be made or the folder is refused.
QString temporaryBeside(const QString& path);

}
