/*
 * Lets the operator pick several gifts from a category tree and two text filters, and hands them
 * to other windows as gift records. The base chooser is built from descriptor(), and
 * listStatement() joins the two filters and the chosen category with ChooseMode and SiteCode. The
 * picker registered at the bottom sets mode and site, runs the dialog, and turns the picked codes
 * into records through gifts::records::picked.
 */
#include "gifts/UfrmDuoLPinfoQ.h"
#include "gifts/Gifts.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QLineEdit>

ListChooserDesc TfrmDuoLPinfoQ::descriptor()
{
    // The provider below reads each pick by the field name lp_no, which is also pickKey, so that
    // column must keep its name.
    const QList<GridColumn> picks{{.field = "lp_no", .title = "编码", .width = 70},
                                  {.field = "lp_name", .title = "名称", .width = 90},
                                  {.field = "jf", .title = "积分", .kind = GridColumn::Number, .format = "0.##", .width = 50},
                                  {.field = "dj", .title = "单价", .kind = GridColumn::Number, .format = "0.00", .width = 55}};
    return {.caption = QStringLiteral("礼品多选查询"),
            .filters = {{.label = "编 码：", .objectName = "Edt_Stypeno"}, {.label = "名称：", .objectName = "Edt_name"}},
            .gridName = QStringLiteral("DBGridEh1"),
            .columns = {{.field = "lp_no", .title = "编码", .width = 70, .footer = GridColumn::Count},
                        {.field = "lp_name", .title = "名称", .width = 90},
                        {.field = "jf", .title = "积分", .kind = GridColumn::Number, .format = "0.##", .width = 50},
                        {.field = "kynum", .title = "可用数", .kind = GridColumn::Number, .visible = false},
                        {.field = "dj", .title = "单价", .kind = GridColumn::Number, .format = "0.00", .width = 55}},
            .okName = QStringLiteral("Button1"),
            .okText = QStringLiteral("确认[&A]"),
            .cancelName = QStringLiteral("Button2"),
            .cancelText = QStringLiteral("取消[&C]"),
            .size = {820, 480},
            .startsEmpty = true,
            .rootText = "【类别】",
            .categoryTable = "LP_lb",
            .categoryCodeCol = "LB",
            .categoryNameCol = "Lbname",
            .categoryParentCol = "Parentid",
            .treeDepth = 2,
            .treeExpanded = false,
            .rootNarrows = false,
            .pickColumns = picks,
            .pickKey = QStringLiteral("lp_no"),
            .alreadyPicked = QStringLiteral("该礼品已选择!")};
}

// The names passed to filter() are the objectName values in the descriptor's filters; change them
// together.
TfrmDuoLPinfoQ::TfrmDuoLPinfoQ(QWidget* parent)
    : TMultiListChooser(descriptor(), parent), Edt_Stypeno(filter("Edt_Stypeno")), Edt_name(filter("Edt_name"))
{
    setObjectName("frmDuoLPinfoQ");
    m_grid->setFooterVisible(true);
}

db::Stmt TfrmDuoLPinfoQ::listStatement() const
{
    // An unset m_category puts no category condition on the list, while a set one must match
    // exactly.
    return gifts::chooser::list({.mode = ChooseMode,
                                 .site = SiteCode,
                                 .code = Edt_Stypeno->text(),
                                 .name = Edt_name->text(),
                                 .category = m_category});
}

QR_REGISTER_WINDOW(TfrmDuoLPinfoQ, Modal);

namespace {

// The gifts picker: the chooser in the request's mode; the picks come back as their records
// hold them, so no number is read back from the pick list's text.
const bool provided = core::providePicker<core::GiftsPick>(
    [](const core::GiftsPick& r, QWidget* parent) -> std::optional<QList<core::PickedGift>> {
        TfrmDuoLPinfoQ c(parent);
        c.ChooseMode = r.mode;
        c.SiteCode = r.siteCode;
        // Mode and site are set first because a preset code lists at once, and that query already
        // reads both.
        c.Edt_Stypeno->setText(r.codeFilter);
        ui::execDialog(&c);
        // Leaving without confirming gives nullopt, which a caller can tell apart from a list
        // without records.
        if (!c.Picked) return std::nullopt;
        QStringList codes;
        // The order of the picks is kept, since picked() returns the records in the order of the
        // codes.
        for (const auto& p : c.picks()) codes << p.value("lp_no");
        return gifts::records::picked(codes);
    });

}
