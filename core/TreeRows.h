#pragma once
#include "core/SqlFragment.h"
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of self-referencing code tables (code, name, parent code; a top-level row has an
// empty or NULL parent), read for the trees. Table and column names come from code and are
// checked as SQL names; codes and filters enter SQL as bound values.
namespace treerows {

struct Row {
    QString code;
    QString name;
    QString parent;
    bool pass = true;   // the row meets the extra filter
};

// Codes compare without regard to case or surrounding blanks.
QString key(const QString& code);

// The children of parentCode (the top level for an empty code) in the given order.
QList<Row> children(const QString& table, const QString& codeCol, const QString& nameCol, const QString& parentCol,
                    const QString& parentCode, const QString& order, const SqlFragment& extra = {});
// Every row, ordered by code, without regard to parents.
QList<Row> all(const QString& table, const QString& codeCol, const QString& nameCol);
// The whole table in one query, grouped by parent key (NULL counts as empty).
QHash<QString, QList<Row>> wholeTable(const QString& table, const QString& codeCol, const QString& nameCol,
                                      const QString& parentCol, const QString& order, const SqlFragment& extra);

}

// Height of the subtree below code plus level (level 0: 0 for a leaf, 1 with children only...).
// A code met again on its own path (a cycle in the data) is not followed.
int GetMaxLevel(const QString& code, const QString& codeCol, const QString& parentCol,
                const QString& table, int level);

// Appends startCode and the codes of three levels below it, parents before children in code
// order; exclusion limits the first level only.
bool GetLbCodes(QStringList& codes, const QString& startCode, const QString& codeCol,
                const QString& nameCol, const QString& parentCol, const QString& table,
                const SqlFragment& exclusion);

