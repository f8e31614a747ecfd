#pragma once
#include "core/Session.h"
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QElapsedTimer>
#include <QTimer>

// Start-up, connection and format helpers around the Session.


// Back to the values the program starts with (before the main window fixes them).
inline void ResetUnitStart() { core::resetSession(); }

bool IsAdmin(const QString& empCode);

// Opens the shared connection from data.dat; messages for a missing or damaged file. Throws when
// another program on this computer has the embedded database file open.
bool OpenConnection(const QString& section);
// OpenConnection("Data"), then ServerInfo and the test query. Throws on a failing test query.
bool ConnectDB();

// The server clock: read once, then advanced by one second a tick.
class ServerClock : public QObject {
    Q_OBJECT
public:
    static ServerClock& instance();
    QTimer* timer() { return &m_timer; }
    void sync();        // SyncServerTime
    void tick();        // ServerClockTimer
    // The seconds gone since the last tick, added while the ticks wait (a wait for the server).
    void catchUp();
private:
    ServerClock();
    QTimer m_timer;
    // Since the last sync (or try): the ticks follow it, so a program frozen meanwhile (a long
    // wait, a modal box that held the loop) catches up at the next tick.
    QElapsedTimer m_since;
    qint64 m_ticked = 0;        // whole seconds added since then
};
void SyncServerTime();

bool GetDisplayFormat(int decimals, QString& fmt, QChar digitChar, bool thousands);
void GetSdset(const QString& sysCode, QString& out);

// Full path of an INI file of bin/ (created on demand).
QString IniFile(const QString& name);

// [INPUTPORT] of bin/SysData.ini: InitDay (kept unless a number other than 0) and DpPath (kept
// when blank) into SysSet. Without the section, the values in force are written to it.
void ReadSysDataIni();
