#include "parties/Party.h"
#include "families/record/PartyRecord.h"
#include <QDate>

namespace party {

std::optional<core::Refusal> checkNewCode(const QString& code)
{
    if (code.trimmed().compare(kReservedCode, Qt::CaseInsensitive) == 0)
        return core::Refusal{.message = QStringLiteral("编码不能为ckls(为仓库零售而预备的编码)")};
    return std::nullopt;
}

QString proposeCode(const QString& stype)
{
    const QString first = stype == kSettlement ? QStringLiteral("00001") : QStringLiteral("0000001");
    return partyrecord::proposeCode(QStringLiteral("BaseCounter"), stype, first);
}

QVariant dateValue(const QString& text)
{
    const QDate d = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid()) return QVariant(QMetaType::fromType<QDate>());
    return d;
}

QList<partyrecord::PartyDesc::Entry> maintenanceEntries()
{
    return {{.objectName = "N1", .text = QStringLiteral("区域维护"), .windowClass = "TfrmArea"},
            {.objectName = "N2", .text = QStringLiteral("类别维护"), .windowClass = "TFrmBaseCounterLb"},
            {.objectName = "N3", .text = QStringLiteral("等级维护"), .windowClass = "TfrmBaseCounterLevel"}};
}

}
