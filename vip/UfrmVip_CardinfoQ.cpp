#include "vip/UfrmVip_CardinfoQ.h"
#include "vip/VipCards.h"
#include "core/WindowRegistry.h"
#include "families/chooser/Pick.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

ListChooserDesc TfrmVip_CardinfoQ::descriptor()
{
    return {.caption = QStringLiteral("会员卡查询"),
            .filters = {{.label = QStringLiteral("编 码："), .objectName = "Edt_code"},
                        {.label = QStringLiteral("名 称："), .objectName = "Edt_name"},
                        {.label = QStringLiteral("手机："), .objectName = "Edt_tel"}},
            .columns = {{.field = "card_id", .title = QStringLiteral("卡号"), .width = 110, .footer = GridColumn::Count},
                        {.field = "cd_name", .title = QStringLiteral("会员名称"), .width = 100},
                        {.field = "tel", .title = QStringLiteral("手机"), .width = 110},
                        {.field = "CardValue", .title = QStringLiteral("卡余额"), .kind = GridColumn::Number,
                         .width = 80, .footer = GridColumn::Sum},
                        {.field = "sjjf", .title = QStringLiteral("当前积分"), .kind = GridColumn::Number, .width = 80,
                         .footer = GridColumn::Sum},
                        // The member travels with the row for the callers that read it.
                        {.field = "cd_no", .title = QStringLiteral("会员编号"), .visible = false}},
            .resultField = "card_id",
            .okText = QStringLiteral("确认[&A]"),
            .cancelText = QStringLiteral("取消[&C]"),
            .size = {720, 460},
            .startsEmpty = true,
            .typeAheadFilter = "Edt_code",
            .rootText = QStringLiteral("【类别】"),
            .categoryTable = "Vip_Lb",
            .categoryCodeCol = "Lb",
            .categoryNameCol = "LbName",
            .categoryParentCol = "ParentID",
            .treeDepth = 3,
            .rootNarrows = false};
}

TfrmVip_CardinfoQ::TfrmVip_CardinfoQ(QWidget* parent)
    : TCategoryListChooser(descriptor(), parent), Edt_name(filter("Edt_name")), Edt_tel(filter("Edt_tel"))
{
    setObjectName("frmVip_CardinfoQ");
    for (auto [edit, name] : {std::pair{&Edit2, "Edit2"}, std::pair{&Edit3, "Edit3"}, std::pair{&Edit4, "Edit4"}}) {
        *edit = new QLineEdit(this);
        (*edit)->setObjectName(name);
        (*edit)->hide();
    }
}

db::Stmt TfrmVip_CardinfoQ::listStatement() const
{
    return vip::cards::chooserList({.code = Edt_code->text(),
                                    .name = Edt_name->text(),
                                    .tel = Edt_tel->text(),
                                    .statusMode = StatusMode,
                                    .category = m_category.value_or(QString())});
}

void TfrmVip_CardinfoQ::confirm()
{
    const bool any = grid()->rowCount() > 0 && grid()->currentRow() >= 0;
    Edit2->setText(any ? db::text(value("cd_no")) : QString());
    Edit3->setText(any ? db::text(value("cd_name")) : QString());
    Edit4->setText(any ? db::text(value("tel")) : QString());
    TCategoryListChooser::confirm();
}

void TfrmVip_CardinfoQ::done(int r)
{
    // The modes hold for one showing.
    ChooseMode.clear();
    StatusMode.clear();
    TCategoryListChooser::done(r);
}

QR_REGISTER_WINDOW(TfrmVip_CardinfoQ, Modal);

namespace {
// The card picker of every subsystem: the card number and the member's name.
const bool provided = core::providePicker<core::CardPick>(
    [](const core::CardPick& r, QWidget* parent) -> std::optional<core::Picked> {
        TfrmVip_CardinfoQ c(parent);
        c.ChooseMode = QStringLiteral("all");
        c.StatusMode = r.lostAndStoppedToo ? QStringLiteral("1") : QString();
        c.Edt_tel->setText(r.tel.trimmed());
        return pickers::run(c, "Edit1", "Edit3");
    });
}
