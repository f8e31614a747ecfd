#pragma once
#include "core/Record.h"
#include "families/record/PartyRecord.h"
#include <QString>
#include <QVariant>
#include <optional>

// The rules of a party row (BaseCounter) that every party window shares, whatever its kind.
namespace party {

// Kinds, as stored in Stype.
inline const QString kMember = QStringLiteral("4");
inline const QString kSettlement = QStringLiteral("5");

// The code kept for the warehouse's own retail customer, refused for any new party.
inline const QString kReservedCode = QStringLiteral("ckLs");
std::optional<core::Refusal> checkNewCode(const QString& code);

// The next code of a kind: after the last code of that kind (same series and width), and free
// over all kinds, since the code is unique in the whole table. Members start at "0000001",
// settlement customers at "00001".
QString proposeCode(const QString& stype);

// The entries of "维护" of the party windows: the area, type and level windows.
QList<partyrecord::PartyDesc::Entry> maintenanceEntries();

// The value bound for a date field: NULL for an empty text, never ''.
QVariant dateValue(const QString& text);

}
