#include "parties/UfrmBaseCustomer.h"
#include "core/RightsOpener.h"
#include "parties/Party.h"
#include "parties/UfrmImPort_BaseCustomer.h"
#include "core/InUse.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include <QMenu>

partyrecord::PartyDesc TfrmBaseCustomer::descriptor()
{
    const QString label = core::session().Switches.CustName;
    return {
        .caption = (label.isEmpty() ? QStringLiteral("客户") : label) + QStringLiteral("维护"),
        .stype = party::kMember,
        .codeStart = QStringLiteral("0000001"),
        .findDialog = QStringLiteral("TFrmBcounter_Find"),
        .datesRequired = true,
        .settlementField = true,
        .hiddenListFields = {"setMealname", "setMealHjsl", "psDate", "Mark_Na"},
        .addressLabel = QStringLiteral("配送地址："),
        .hiddenCard = {"Fkno", "mark", "discount", "Manager", "Area", "Cldate", "Stype"},
        .maintenance = party::maintenanceEntries(),
        .inUse = proc::p_delCounter,
    };
}

TfrmBaseCustomer::TfrmBaseCustomer(QWidget* parent) : TPartyRecordForm(descriptor(), parent)
{
    // The member import sits in "维护" but stays hidden, as the menu has it.
    if (auto* menu = findChild<QMenu*>("PopupMenu1")) {
        QAction* a = menu->addAction(QStringLiteral("Excel导入"));
        a->setObjectName("N5");
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this] {
            if (TfrmImPort_BaseCustomer::ImportMembers(this) > 0) SpeedButtonRefreshClick();
        });
    }
}

QR_REGISTER_WINDOW(TfrmBaseCustomer, Mdi);
// The set-meal templates, opened from the party windows, work under the member window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmBaseSetMealMb, TfrmBaseCustomer);
