/*
 * Maintains gift records in a window with a category tree, a list and a card. Nearly all behaviour
 * is handed to the card base class through descriptor(), which names the functions of
 * gifts::records for listing, loading, checking, saving and deleting, and ties each card field to
 * a member of Gift. The constructor then sets the list's columns, calls finish(), fetches the
 * card's widgets by name and adds a note and a pop-up menu.
 */
#include "gifts/UfrmLP_info.h"
#include "gifts/UfrmLPLbQ.h"
#include "families/chooser/Pick.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace gr = gifts::records;
using gr::Gift;

// Texts are bound through .text and the two flags through .mark, both as pointers to members of
// Gift, so loading, checking and saving share one struct. The refusal values are the Field numbers
// by which checkSave names the edit to focus: Price = 3 leads to Edt_dj. Edt_tfnum is disabled
// because the stock procedures keep that figure. The tree and the category picker both stop at the
// first level, so treeDepth and pickDepth should change together.
CardRecordDesc<Gift> TfrmLP_info::descriptor()
{
    return {
        .record = {
            .caption = gr::caption(),
            .what = QStringLiteral("编码"),
            .rootText = QStringLiteral("【类别】"),
            .categoryTable = "LP_lb",
            .categoryCodeCol = "LB",
            .categoryNameCol = "Lbname",
            .categoryParentCol = "Parentid",
            .treeDepth = 1,
            .expandWholeTree = false,
            .standardCard = false,
            .codeField = "lp_no",
            .codeTitle = QStringLiteral("编码"),
            .nameField = "lp_name",
            .nameTitle = QStringLiteral("礼品名称"),
            .maintenance = {{.objectName = "N1", .text = QStringLiteral("礼品类别"), .windowClass = "TfrmLP_lb"}},
            .maintenanceButton = QStringLiteral("SpeedButtonForm"),
            .categoryName = gifts::categoryName,
            .listStatement = gr::listStatement,
            .proposeCode = gr::proposeCode,
            .checkDelete = gr::checkDelete,
            .remove = gr::remove,
        },
        .ordEdit = QStringLiteral("DBEdt_ord"),
        .ord = &Gift::ord,
        // Price and points: digits and a point with at most two decimals, never a minus.
        .fields = {
            {.objectName = "DBEdt_no", .label = QStringLiteral("编   码："), .text = &Gift::lp_no, .keys = 0,
             .maxLength = 15, .refusal = gr::Code},
            {.objectName = "Edt_cdname", .label = QStringLiteral(" 名   称："), .text = &Gift::lp_name, .refusal = gr::Name},
            {.objectName = "DBEdt_LB", .label = QStringLiteral("类   别："), .text = &Gift::lb, .category = true,
             .toolTip = QStringLiteral("双击选择"), .maxLength = 10, .refusal = gr::Category},
            {.objectName = "Edt_dj", .label = QStringLiteral("单   价："), .text = &Gift::dj, .keys = 4, .refusal = gr::Price},
            {.objectName = "Edt_JF", .label = QStringLiteral("积   分:"), .text = &Gift::jf, .keys = 4, .refusal = gr::Points},
            {.objectName = "Edt_tfnum", .label = QStringLiteral("投放数："), .text = &Gift::tfnum, .disabled = true},
            {.objectName = "Edt_remark", .label = QStringLiteral("备  注:"), .text = &Gift::remark},
            {.objectName = "ckb_flag", .label = QStringLiteral("类  型："), .mark = &Gift::fixedAsset,
             .boxText = QStringLiteral("固定资产")},
            {.objectName = "ckb_static", .label = QStringLiteral("停  用："), .mark = &Gift::stopped},
        },
        .picker = pickers::treePicker<TfrmLPLbQ>(),
        .pickDepth = 1,
        .load = gr::loadByOrd,
        .check = gr::checkSave,
        .save = gr::save,
    };
}

TfrmLP_info::TfrmLP_info(QWidget* parent) : TCardRecordOf(descriptor(), parent)
{
    // Lb_na and Static_na are the category's name and the stopped mark that the list statement
    // adds to each record. The hidden ord is the key by which loadByOrd finds a record.
    DBGridEh1->setColumns({
        {.field = "lp_no", .title = QStringLiteral("编码"), .width = 60, .footer = GridColumn::Count},
        {.field = "lp_name", .title = QStringLiteral("礼品名称"), .width = 100},
        {.field = "Lb_na", .title = QStringLiteral("类别"), .width = 60},
        {.field = "dj", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .format = "0.00", .width = 64},
        {.field = "JF", .title = QStringLiteral("积分"), .kind = GridColumn::Number, .format = "#.##", .width = 50,
         .footer = GridColumn::Sum},
        {.field = "TFnum", .title = QStringLiteral("投放数"), .kind = GridColumn::Number, .visible = false},
        {.field = "Remark", .title = QStringLiteral("备注"), .width = 70},
        {.field = "Static_na", .title = QStringLiteral("状态"), .width = 40},
        {.field = "ord", .title = "ord", .visible = false},
    });
    // Called once the columns are set and before the widgets are fetched; keep that order.
    finish();
    DBEdt_ord = ordEdit();
    // Names given to cardEdit() and cardMark() must match an objectName in the descriptor's
    // fields. The category edit is marked there with .category and is fetched through
    // categoryEdit() instead.
    DBEdt_no = cardEdit("DBEdt_no");
    Edt_cdname = cardEdit("Edt_cdname");
    DBEdt_LB = categoryEdit();
    Edt_lbna = categoryNameEdit();
    Edt_dj = cardEdit("Edt_dj");
    Edt_JF = cardEdit("Edt_JF");
    Edt_tfnum = cardEdit("Edt_tfnum");
    Edt_remark = cardEdit("Edt_remark");
    ckb_flag = cardMark("ckb_flag");
    ckb_static = cardMark("ckb_static");

    LabelNote = new QLabel(QStringLiteral("注：固定资产不在门店收银中出现，也不能用于积分换购。"), this);
    LabelNote->setObjectName("LabelNote");
    LabelNote->setStyleSheet(QStringLiteral("color: blue"));
    // Index count - 1 puts the note just above the last item: with three items it becomes the
    // third and the old third moves to fourth. If the layout is not a box layout, the note stays a
    // child of the window but is not laid out.
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) l->insertWidget(l->count() - 1, LabelNote);

    // The list's pop-up menu is the one of " 维护".
    if (QToolButton* form = button("SpeedButtonForm"); form && form->menu()) {
        // Qt emits customContextMenuRequested only under this policy. Without the button or its
        // menu the grid keeps its default behaviour.
        DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        // The position arrives in the viewport's coordinates, not the grid's, so it is mapped from
        // the viewport; otherwise the menu would be shifted by the header. The menu pointer is
        // captured once, so the button must keep this same menu while the window lives.
        connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this, menu = form->menu()](const QPoint& p) { menu->exec(DBGridEh1->viewport()->mapToGlobal(p)); });
    }
}

QR_REGISTER_WINDOW(TfrmLP_info, Mdi);
