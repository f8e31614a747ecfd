#pragma once
#include <QByteArray>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include "platform/db/Db.h"
#include <QString>
#include <stdexcept>

// The shared helper object of the windows: text decoders, pinyin initials and query helpers.
// One instance, QuonObj(), lives for the whole program; it is owned, never shown.

// An error of the shared routines whose message the window shows as it stands.
class EShowableError : public std::runtime_error {
public:
    explicit EShowableError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }
private:
    QString m_message;
};

// Raised by the helper object's numbering routines.
class EquObjError : public EShowableError {
public:
    using EShowableError::EShowableError;
};

// Raised by the shared numbering, grid-row and query routines.
class EMyUtilsError : public EShowableError {
public:
    using EShowableError::EShowableError;
};

class TquObj : public QObject {
    Q_OBJECT
public:
    // The key of the three number fields of a text made for Decode.
    static constexpr quint16 DecodeStart = 29517;
    static constexpr quint16 DecodeMult = 41263;
    static constexpr quint16 DecodeAdd = 18839;

    explicit TquObj(QObject* owner = nullptr);
    ~TquObj() override;

    // Digits read in base 2 ("B") or 8 ("O"), either case; any other letter gives 0.
    // Throws EConvertError on a character that is no digit of the base.
    qint64 BaseToInt(const QString& digits, const QString& base) const;
    // Pairs of hex digits to bytes; an odd length gives empty. Throws EConvertError on a non-hex pair.
    QByteArray HexToStr(const QString& text) const;
    // Groups of three decimal digits to bytes; a length that is no multiple of 3 gives empty.
    // Throws EConvertError on a group that is no byte value.
    QByteArray DecToStr(const QString& text) const;
    // The same with octal groups.
    QByteArray OctToStr(const QString& text) const;
    // Undoes ScrambleXor with the same three numbers (only the low 16 bits of the key count).
    QByteArray XorStr(const QByteArray& text, quint16 startKey, quint32 mult, quint32 add) const;
    // A stored text that carries its own key numbers, in mode "H", "D" or "O" (either case);
    // any other mode gives empty. Throws EConvertError when a key field is no number.
    QString Decode(const QString& stored, const QString& mode) const;

    // Runs the trimmed SQL anew in `query` on the shared connection; database errors
    // (db::DbError) reach the caller, and the query is left closed then.
    bool ReopenQuery(db::Rows& query, const QString& sql, const QVariantMap& params = {}) const;

    // Pinyin initials of GBK text: 张三abc → ZSabc. Single-byte characters stay; symbols and
    // characters without a letter are dropped.
    QString GetPyCode(const QByteArray& gbkText) const;
    QString GetPyCode(const QString& text) const;

    // The shared connection, once a TQuon has attached it.
    QSqlDatabase connection() const;

protected:
    QSqlDatabase (*FConnection)() = nullptr;
};

class TQuon : public TquObj {
    Q_OBJECT
public:
    explicit TQuon(QObject* owner = nullptr);
};

// The program's one helper object.
TQuon& QuonObj();
