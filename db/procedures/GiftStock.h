#pragma once
#include "platform/db/Db.h"
#include <QString>
#include <QStringList>
#include <QVariant>

// The gift stock procedures: the audits and un-audits of the gift documents and of the points
// redemption post their lines through them, inside the caller's transaction, and nothing else
// changes gift quantities.
//
// The stock: LP_counter holds one row per place and gift, flag '0' for a warehouse (the central
// gift store has the code '') and '1' for a site; lp_info keeps the warehouses' figures per gift,
// TFnum what they received net and synum what they handed to the sites net, so that
// TFnum - synum is what the warehouses hold.
//
// Every procedure returns @iserr: 1 when every line was applied, -1 when a quantity would fall
// below zero (then no row has changed). @sllx is the direction, as an integer or its decimal
// text, 1 or -1; any other throws db::DbError, and so does a site procedure without a site.
// The lines of one gift are added up first; each procedure moves sllx times that sum:
//   p_LPrk_updatekc, p_LPth_updatekc, p_LPsy_updatekc   into warehouse @dept_no (TFnum with it)
//   p_lpff_updatekc    out of warehouse @storeno into site @dept_no (synum with it)
//   p_lphs_updatekc    out of site @dept_no into warehouse @storeno (synum back)
//   p_lpZGSY_updatekc, p_lphg_updatekc                   into site @dept_no
// so the callers pass 1 to post a gift-in, profit and loss, distribution, recovery or site
// profit and loss, -1 to post a return or a points redemption, and the opposite to take a
// posting back. @orderdate is taken as the callers pass it; the stock keeps no dated history.
//
// Posting: the stock rows of one call are locked by one statement in the order (flag, place,
// gift), every move is checked before any is written, and a missing row is created by an
// in-move; so two desks posting the same gifts wait for each other and never lose a movement.
// A row keeps the gift record's price and points of its last move.
namespace proc {

// The parameters as the callers pass them; storeno only for the site procedures.
struct GiftStockCall {
    QString lsh;
    QString storeno;
    QString dept_no;
    QString orderdate;
    QVariant sllx;
};

// The names of the gift stock procedures, and the line table each reads.
QStringList giftStockProcedures();
QString giftStockLineTable(const QString& procedure);

// Runs the procedure of that name (case ignored) on the shared connection (inside the caller's
// transaction, or in one of its own) or on the caller's connection inside the transaction the
// caller began there. An unknown name throws db::DbError.
int giftStock(const QString& procedure, const GiftStockCall& call, const db::On& on = db::On());

int p_LPrk_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx);
int p_LPth_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx);
int p_LPsy_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx);
int p_lpff_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                    const QVariant& sllx);
int p_lphs_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                    const QVariant& sllx);
int p_lpZGSY_updatekc(const QString& lsh, const QString& storeno, const QString& dept_no, const QString& orderdate,
                      const QVariant& sllx);
int p_lphg_updatekc(const QString& lsh, const QString& dept_no, const QString& orderdate, const QVariant& sllx);

} // namespace proc
