#include "gifts/UfrmLP_info.h"
#include "gifts/UfrmLPLbQ.h"
#include "families/chooser/Pick.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

using core::EditState;
namespace gr = gifts::records;

CategoryRecordDesc TfrmLP_info::descriptor()
{
    return {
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
    };
}

TfrmLP_info::TfrmLP_info(QWidget* parent) : TCategoryRecordForm(descriptor(), parent)
{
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

    DBEdt_ord = new QLineEdit(Panel3);
    DBEdt_ord->setObjectName("DBEdt_ord");
    DBEdt_ord->hide();
    auto edit = [this](const QString& label, const char* name) {
        QLineEdit* e = addEdit(label, name);
        m_cardEdits << e;
        return e;
    };
    DBEdt_no = edit(QStringLiteral("编   码："), "DBEdt_no");
    DBEdt_no->setMaxLength(15);
    ui::installKeyFilter(DBEdt_no, 0, false);
    Edt_cdname = edit(QStringLiteral(" 名   称："), "Edt_cdname");

    auto* catRow = new QWidget(Panel3);
    auto* catLay = new QHBoxLayout(catRow);
    catLay->setContentsMargins(0, 0, 0, 0);
    DBEdt_LB = new QLineEdit(catRow);
    DBEdt_LB->setObjectName("DBEdt_LB");
    DBEdt_LB->setMaxLength(10);
    DBEdt_LB->setToolTip(QStringLiteral("双击选择"));
    Edt_lbna = new QLineEdit(catRow);
    Edt_lbna->setObjectName("Edt_lbna");
    Edt_lbna->setReadOnly(true);
    Edt_lbna->setFocusPolicy(Qt::NoFocus);
    catLay->addWidget(DBEdt_LB, 1);
    catLay->addWidget(Edt_lbna, 2);
    addPanelRow(QStringLiteral("类   别："), catRow);
    m_cardEdits << DBEdt_LB;
    connect(DBEdt_LB, &QLineEdit::textChanged, this, [this] { Edt_lbna->setText(gifts::categoryName(DBEdt_LB->text())); });

    Edt_dj = edit(QStringLiteral("单   价："), "Edt_dj");
    Edt_JF = edit(QStringLiteral("积   分:"), "Edt_JF");
    Edt_tfnum = edit(QStringLiteral("投放数："), "Edt_tfnum");
    Edt_tfnum->setEnabled(false);
    Edt_remark = edit(QStringLiteral("备  注:"), "Edt_remark");
    ckb_flag = new QCheckBox(QStringLiteral("固定资产"), Panel3);
    ckb_flag->setObjectName("ckb_flag");
    addPanelRow(QStringLiteral("类  型："), ckb_flag);
    ckb_static = new QCheckBox(Panel3);
    ckb_static->setObjectName("ckb_static");
    addPanelRow(QStringLiteral("停  用："), ckb_static);

    // Price and points: digits and a point with at most two decimals, never a minus.
    for (QLineEdit* e : {Edt_dj, Edt_JF}) ui::installKeyFilter(e, 4, false);
    for (QLineEdit* e : m_cardEdits) e->installEventFilter(this);
    setCardEdits(DBEdt_no, Edt_cdname);
    finish();

    LabelNote = new QLabel(QStringLiteral("注：固定资产不在门店收银中出现，也不能用于积分换购。"), this);
    LabelNote->setObjectName("LabelNote");
    LabelNote->setStyleSheet(QStringLiteral("color: blue"));
    if (auto* l = qobject_cast<QBoxLayout*>(layout())) l->insertWidget(l->count() - 1, LabelNote);

    // The list's pop-up menu is the one of " 维护".
    if (QToolButton* form = button("SpeedButtonForm"); form && form->menu()) {
        DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this, menu = form->menu()](const QPoint& p) { menu->exec(DBGridEh1->viewport()->mapToGlobal(p)); });
    }
}

QString TfrmLP_info::category() const { return DBEdt_LB->text().trimmed(); }

void TfrmLP_info::setCategory(const QString& code)
{
    DBEdt_LB->setText(code);
    Edt_lbna->setText(gifts::categoryName(code));
}

void TfrmLP_info::ClearItem()
{
    // Every field and both marks: a new record carries nothing over from the one shown.
    for (QLineEdit* e : m_cardEdits) e->clear();
    DBEdt_ord->clear();
    Edt_lbna->clear();
    ckb_static->setChecked(false);
    ckb_flag->setChecked(false);
}

void TfrmLP_info::fillCard(const gr::Gift& g)
{
    DBEdt_ord->setText(db::text(g.ord));
    DBEdt_no->setText(g.lp_no);
    Edt_cdname->setText(g.lp_name);
    setCategory(g.lb);
    Edt_dj->setText(g.dj);
    Edt_JF->setText(g.jf);
    Edt_tfnum->setText(g.tfnum);
    Edt_remark->setText(g.remark);
    ckb_static->setChecked(g.stopped);
    ckb_flag->setChecked(g.fixedAsset);
}

bool TfrmLP_info::ShowItem(const QVariant& ord)
{
    const std::optional<gr::Gift> g = gr::loadByOrd(ord);
    if (!g) {
        ClearItem();
        return false;
    }
    fillCard(*g);
    return true;
}

void TfrmLP_info::showCurrent()
{
    if (DBGridEh1->currentRow() < 0) ClearItem();
    else ShowItem(value("ord"));
}

void TfrmLP_info::showSavedRecord(const QString& code)
{
    Q_UNUSED(code);
    // Saved outside the category listed: the card keeps the saved record.
    ShowItem(m_savedOrd);
}

std::optional<core::Refusal> TfrmLP_info::saveRecord(QString& code)
{
    gr::Gift g{.ord = DBEdt_ord->text().trimmed(),
               .lp_no = DBEdt_no->text(),
               .lp_name = Edt_cdname->text(),
               .lb = DBEdt_LB->text(),
               .dj = Edt_dj->text(),
               .jf = Edt_JF->text(),
               .remark = Edt_remark->text(),
               .stopped = ckb_static->isChecked(),
               .fixedAsset = ckb_flag->isChecked()};
    if (auto r = gr::checkSave(m_state, g)) return r;
    try {
        gr::save(m_state, g);
    } catch (const db::DbError& e) {
        return core::Refusal{.message = e.message(), .field = gr::Code};
    }
    m_savedOrd = g.ord;
    code = g.lp_no;
    return std::nullopt;
}

QWidget* TfrmLP_info::fieldWidget(int field) const
{
    switch (field) {
    case gr::Code: return DBEdt_no;
    case gr::Name: return Edt_cdname;
    case gr::Category: return DBEdt_LB;
    case gr::Price: return Edt_dj;
    case gr::Points: return Edt_JF;
    default: return nullptr;
    }
}

void TfrmLP_info::applyState(bool browsing)
{
    TCategoryRecordForm::applyState(browsing);
    if (!DBEdt_no) return;
    for (QLineEdit* e : m_cardEdits) e->setReadOnly(browsing);
    // The code of a saved record never changes.
    if (m_state == EditState::Edit) DBEdt_no->setReadOnly(true);
    ckb_static->setEnabled(!browsing);
    ckb_flag->setEnabled(!browsing);
}

void TfrmLP_info::DBEdt_LBDblClick()
{
    if (m_state == EditState::Browse) return;
    const auto picked = pickers::treePicker<TfrmLPLbQ>()({.treeDepth = 1}, this);
    if (picked && !picked->isEmpty()) setCategory(*picked);
}

bool TfrmLP_info::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBEdt_LB && e->type() == QEvent::MouseButtonDblClick) {
        DBEdt_LBDblClick();
        return true;
    }
    return TCategoryRecordForm::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TfrmLP_info, Mdi);
