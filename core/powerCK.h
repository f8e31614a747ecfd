#pragma once
#include "core/SqlFragment.h"
#include <QDate>
#include <QString>
#include <QStringList>

// What the operator may do and see. Every call reads the database again, so a change made in
// the rights windows counts from the next call. "Admin" (any letter case) holds every right and
// sees every row.

// The fifteen button rights of v_Operator in the order of GetPowerStr (position 1 first).
const QStringList& PowerColumns();

// A window known only by its rights key (v_Operator's Frm_ID) has the rights of the key's own
// menu entries, those that open the window of that name; a key without one has those of every
// entry that carries it. Where several entries count, a right holds only when each of them
// grants it: a right given for one entry never grants it through another.

// One right of the operator on a window, by column name (caseless) or position 1..15.
// No rights row: false. Any value other than "0" grants it; NULL does not.
// An unknown right name or position throws std::invalid_argument.
bool CheckPower(const QString& empCode, const QString& frmId, const QString& right);
bool CheckPower(const QString& empCode, const QString& frmId, int position);

// The fifteen rights as "0"/"1" characters; all "0" without a rights row, all "1" for Admin.
QString GetPowerStr(const QString& empCode, const QString& frmId);

// The fifteen rights the operator holds on one menu entry (Modules.SN): what a window opened
// from that entry may do. All "0" without a row, all "1" for Admin.
QString EntryPowerStr(const QString& empCode, const QString& sn);

// The SN of the menu entry of that caption in that group, empty when there is none.
QString MenuEntrySn(const QString& caption, const QString& group);

// The rights key (v_Operator's Frm_ID) of a window class: the key of the menu entries that open
// it, else the class name without its leading "T".
QString WindowRightsId(const QString& className);

// Whether the operator may open a window of that class: "Admin" always; a class that no menu
// entry opens (a chooser, a maintenance window) always; any other only when one of the menu
// entries that open it is granted to him. Hot keys and other windows open through the same test.
bool WindowGranted(const QString& empCode, const QString& className);

// Whether the operator of the session may not type a minus sign in the amounts and quantities
// that guard it: his negative-entry level (FhlxLevel) is not "2" and he is not "Admin".
bool MinusForbidden();

// The data scope of CurrUser as a condition on column (a checked SQL name such as "a.counterno"):
//   "lshdt_mt"     no limit
//   "lshdt_bb"     date(column) not before today less the operator's Oper_lshDT days
//   "Brand"        column among the operator's brands (Oper_Brand)
//   "counter", "baseZG"   column among the operator's sites (Oper_Counter)
//   "basemats_lb"  column among the operator's goods categories (Oper_matlb)
//   "matlb"        column in the category subtrees of the operator's top-level categories
// Kinds are caseless. Admin: no limit for every kind; any other kind returns current unchanged.
SqlFragment GetDataPower(const QString& kind, const QString& column, const SqlFragment& current = {});

// True when a month-end carry-over of the warehouse ends on or after date: the date lies in a
// closed period and audits and un-audits must refuse with "该时间段仓库已经结转,需反结转！".
bool CheckMatJz(const QString& storeNo, const QDate& date);
