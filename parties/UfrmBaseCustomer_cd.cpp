#include "parties/UfrmBaseCustomer_cd.h"
#include "core/RightsOpener.h"
#include "parties/Party.h"
#include "parties/Sites.h"
#include "core/InUse.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/record/PartyChildGrids.h"
#include "parties/UfrmXM_infoDuoQ.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QKeyEvent>
#include <memory>

partyrecord::PartyDesc TfrmBaseCustomer_cd::descriptor()
{
    const bool dayItems = core::session().Switches.DayXmVisible;
    QStringList hiddenList{"setMealname", "setMealHjsl", "psDate"};
    QStringList hiddenCard{"BDate", "Edate", "gdno", "payment", "shno", "delivery", "discount", "Manager", "Area",
                           "Cldate", "Fkno", "Stype"};
    // Only where daily items are in use can a site be given the mark.
    if (!dayItems) {
        hiddenList << "Mark_Na";
        hiddenCard << "mark";
    }
    return {
        .caption = core::session().Switches.CashDeskName + QStringLiteral("维护"),
        .stype = QStringLiteral("1"),
        .codeStart = QStringLiteral("001"),
        .findDialog = QStringLiteral("TFrmBcustomer_cd_Find"),
        // The site's service items are shown: no other window gives a site its items.
        .childPages = {partyrecord::Child::Items},
        .datesRequired = true,
        .dayItemField = true,
        .supplyChannel = true,
        .soleTypeAndLevel = true,
        .hiddenListFields = hiddenList,
        .hiddenCard = hiddenCard,
        .maintenance = party::maintenanceEntries(),
        .inUse = proc::p_delCounter,
        .afterSave = sites::itemPriceStatements,
    };
}

TfrmBaseCustomer_cd::TfrmBaseCustomer_cd(QWidget* parent) : TPartyRecordForm(descriptor(), parent)
{
    LineGrid* g = PageControl1->AdvGrid_XM;
    g->viewport()->installEventFilter(this);
    connect(g, &LineGrid::cellChanged, this, &TfrmBaseCustomer_cd::itemChanged);
}

void TfrmBaseCustomer_cd::itemChanged(int line, const QString& field)
{
    if (m_filling || m_state == core::EditState::Browse || field != QLatin1String("XM_no")) return;
    LineGrid* g = PageControl1->AdvGrid_XM;
    const QString code = g->text(line, "XM_no").trimmed();
    m_filling = true;
    for (int i = 0; i < g->lineCount() && !code.isEmpty(); ++i)
        if (i != line && g->text(i, "XM_no").trimmed().compare(code, Qt::CaseInsensitive) == 0) {
            for (const char* f : {"XM_no", "XM_name", "GG", "Unit", "price"}) g->setText(line, f, QString());
            m_filling = false;
            ui::message(QStringLiteral("该 项目 已存在,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Info);
            g->setCurrent(i, "XM_no");
            return;
        }
    const sites::CatalogueItem item = sites::catalogueItem(code);
    if (!item.code.isEmpty()) g->setText(line, "XM_no", item.code);
    g->setText(line, "XM_name", item.name);
    g->setText(line, "GG", item.gg);
    g->setText(line, "Unit", item.unit);
    g->setText(line, "price", item.code.isEmpty() ? QString() : item.price.format(core::session().SysSet.MoneyFmt));
    m_filling = false;
}

void TfrmBaseCustomer_cd::pickItems()
{
    std::unique_ptr<QWidget> w(core::createWindow("TfrmXM_infoDuoQ", this));
    auto* q = qobject_cast<TfrmXM_infoDuoQ*>(w.get());
    if (!q) return;
    LineGrid* g = PageControl1->AdvGrid_XM;
    q->ChooseMode = QStringLiteral("all");
    ui::execDialog(q);
    if (!q->Picked) return;
    int line = std::max(0, g->currentLine());
    for (const QMap<QString, QString>& pick : q->picks()) {
        // The picks go from the current line down; a filled line gets a new one after the last.
        while (line < g->lineCount() && !g->text(line, "XM_no").trimmed().isEmpty()) ++line;
        if (line >= g->lineCount()) g->setLineCount(line + 1);
        g->setText(line, "XM_no", pick.value("xm_no").trimmed());
        if (g->text(line, "XM_no").isEmpty()) return;   // a repeated item: said and emptied
        ++line;
    }
}

bool TfrmBaseCustomer_cd::eventFilter(QObject* o, QEvent* e)
{
    LineGrid* g = PageControl1 ? PageControl1->AdvGrid_XM : nullptr;
    if (g && o == g->viewport() && e->type() == QEvent::MouseButtonDblClick && m_state != core::EditState::Browse) {
        const QString f = g->currentField();
        if (f == QLatin1String("XM_no") || f == QLatin1String("XM_name")) {
            pickItems();
            return true;
        }
    }
    return TPartyRecordForm::eventFilter(o, e);
}

void TfrmBaseCustomer_cd::SpeedButtonSaveClick()
{
    if (m_state == core::EditState::Browse) return;
    if (const QString refused = sites::checkItemLines(PageControl1->lines(partyrecord::Child::Items)); !refused.isEmpty()) {
        ui::message(refused, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    TPartyRecordForm::SpeedButtonSaveClick();
}

QR_REGISTER_WINDOW(TfrmBaseCustomer_cd, Mdi);
// Opened from here (and from the other party windows, which hand over their own rights when they
// open them), without a menu entry of their own.
QR_WINDOW_RIGHTS_FROM(TfrmArea, TfrmBaseCustomer_cd);
QR_WINDOW_RIGHTS_FROM(TFrmBaseCounterLb, TfrmBaseCustomer_cd);
QR_WINDOW_RIGHTS_FROM(TfrmBaseCounterLevel, TfrmBaseCustomer_cd);
