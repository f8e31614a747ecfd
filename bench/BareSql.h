#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <map>
#include <string>

// What the anchors send: their own statement texts, each prepared once on the shared connection
// with positional placeholders, every value bound; their own BEGIN and COMMIT. Nothing of the
// program's statement builders or bookkeeping passes through here.
namespace bench {

// A retail bill's stock on PostgreSQL in one round trip, as a careful hand writes it there: the
// rows locked in code order, each line's cost at the stock's price, the rows moved by the grouped
// lines; the shortage count its answer. Bound: store, number, number, store, store.
extern const char* const kBillStockOnServer;

class BareSql {
public:
    // On the program's shared connection, or on one of the anchor's own.
    BareSql();
    explicit BareSql(QSqlDatabase connection);
    void prepare(const std::string& name, const QString& sql);
    // Runs a prepared statement; its rows are left to read.
    QSqlQuery& exec(const std::string& name, const QVariantList& values);
    void run(const std::string& name, const QVariantList& values) { exec(name, values).finish(); }
    // The first column of the first row.
    QVariant value(const std::string& name, const QVariantList& values);

    // One transaction: BEGIN IMMEDIATE on SQLite (the write lock at once, as any writer there
    // takes it), BEGIN on PostgreSQL; rolled back unless committed.
    class Transaction {
    public:
        explicit Transaction(BareSql& s);
        ~Transaction();
        void commit();
    private:
        BareSql& m_s;
        bool m_done = false;
    };

    // An insert of one row whose new key the caller wants back, taken as each engine gives it:
    // on PostgreSQL by RETURNING keyColumn, on SQLite as the connection's last row id (a
    // RETURNING there is a second pass over the written row).
    void prepareKeyed(const std::string& name, const QString& insertSql, const QString& keyColumn);
    // The rows of one keyed insert, sent as a document's new lines go: on PostgreSQL in one
    // pipeline, a hundred to a round trip; on SQLite one after another. Their keys, in the rows'
    // order.
    QList<qint64> insertAll(const std::string& name, const QList<QVariantList>& rows);

    bool onPostgres() const;

private:
    QSqlDatabase m_c;
    std::map<std::string, QSqlQuery> m_q;
    std::map<std::string, std::pair<QString, int>> m_text;   // the text and its placeholders
    std::map<std::string, bool> m_pgPrepared;
};

}
