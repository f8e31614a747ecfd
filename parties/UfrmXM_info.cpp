#include "parties/UfrmXM_info.h"
#include "parties/UfrmXM_LbQ.h"
#include "families/chooser/Pick.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "core/WindowRegistry.h"
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>

using core::EditState;
namespace si = parties::serviceitems;

CategoryRecordDesc TfrmXM_info::descriptor()
{
    return {
        .caption = si::caption(),
        .what = QStringLiteral("编码"),
        .rootText = QStringLiteral("【类别】"),
        .categoryTable = "XM_Lb",
        .categoryCodeCol = "Lb",
        .categoryNameCol = "Lbname",
        .categoryParentCol = "ParentID",
        .treeDepth = 1,
        .expandWholeTree = false,
        .standardCard = false,
        .codeField = "xm_no",
        .codeTitle = QStringLiteral("编码"),
        .nameField = "xm_name",
        .nameTitle = QStringLiteral("项目名称"),
        .maintenance = {{.objectName = "N_XmLb", .text = QStringLiteral("项目类别"), .windowClass = "TfrmXM_Lb"}},
        .categoryName = si::categoryName,
        .listStatement = si::listStatement,
        .proposeCode = si::proposeCode,
        .checkDelete = si::checkDelete,
        .remove = si::remove,
    };
}

TfrmXM_info::TfrmXM_info(QWidget* parent) : TCategoryRecordForm(descriptor(), parent)
{
    DBGridEh1->setColumns({
        {.field = "xm_no", .title = QStringLiteral("编码"), .width = 60, .footer = GridColumn::Count},
        {.field = "xm_name", .title = QStringLiteral("项目名称"), .width = 110},
        {.field = "Lb_na", .title = QStringLiteral("类别"), .width = 70},
        {.field = "dj", .title = QStringLiteral("标准金额"), .kind = GridColumn::Number, .format = "#.#", .width = 64},
        {.field = "JF", .title = QStringLiteral("积分"), .kind = GridColumn::Number, .format = "#.##", .visible = false,
         .footer = GridColumn::Sum},
        {.field = "TFnum", .title = QStringLiteral("投放数"), .kind = GridColumn::Number, .visible = false},
        {.field = "Remark", .title = QStringLiteral("备注"), .width = 80},
        {.field = "Static_na", .title = QStringLiteral("状态"), .width = 40},
        {.field = "ord", .title = "ord", .visible = false},
    });

    Edt_ord = new QLineEdit(Panel3);
    Edt_ord->setObjectName("Edt_ord");
    Edt_ord->hide();
    auto edit = [this](const QString& label, const char* name) {
        QLineEdit* e = addEdit(label, name);
        m_cardEdits << e;
        return e;
    };
    Edt_xmno = edit(QStringLiteral("编   码："), "Edt_xmno");
    Edt_xmno->setMaxLength(15);
    ui::installKeyFilter(Edt_xmno, 0, false);
    Edt_xmname = edit(QStringLiteral(" 名   称："), "Edt_xmname");

    auto* catRow = new QWidget(Panel3);
    auto* catLay = new QHBoxLayout(catRow);
    catLay->setContentsMargins(0, 0, 0, 0);
    Edt_lb = new QLineEdit(catRow);
    Edt_lb->setObjectName("Edt_lb");
    Edt_lb->setMaxLength(10);
    Edt_lb->installEventFilter(this);
    Edt_lbna = new QLineEdit(catRow);
    Edt_lbna->setObjectName("Edt_lbna");
    Edt_lbna->setReadOnly(true);
    Edt_lbna->setFocusPolicy(Qt::NoFocus);
    catLay->addWidget(Edt_lb, 1);
    catLay->addWidget(Edt_lbna, 2);
    addPanelRow(QStringLiteral("类   别："), catRow);
    m_cardEdits << Edt_lb;
    connect(Edt_lb, &QLineEdit::textChanged, this, [this] { Edt_lbna->setText(si::categoryName(Edt_lb->text())); });

    Edt_dj = edit(QStringLiteral("标准 额："), "Edt_dj");
    Edt_remark = edit(QStringLiteral("备   注:"), "Edt_remark");
    ckb_static = new QCheckBox(Panel3);
    ckb_static->setObjectName("ckb_static");
    addPanelRow(QStringLiteral("停   用："), ckb_static);

    // Kept with the item, never shown.
    Edt_jf = new QLineEdit(Panel3);
    Edt_jf->setObjectName("Edt_jf");
    Edt_tfnum = new QLineEdit(Panel3);
    Edt_tfnum->setObjectName("Edt_tfnum");
    ckb_flag = new QCheckBox(QStringLiteral("固定资产"), Panel3);
    ckb_flag->setObjectName("ckb_flag");
    for (QWidget* w : std::initializer_list<QWidget*>{Edt_jf, Edt_tfnum, ckb_flag}) w->hide();
    m_cardEdits << Edt_jf << Edt_tfnum;

    // Amounts: digits and one point with at most two decimals.
    for (QLineEdit* e : {Edt_dj, Edt_jf, Edt_tfnum}) ui::installKeyFilter(e, 4, false);
    for (QLineEdit* e : m_cardEdits) e->installEventFilter(this);
    setCardEdits(Edt_xmno, Edt_xmname);
    finish();
}

QString TfrmXM_info::category() const { return Edt_lb->text().trimmed(); }

void TfrmXM_info::setCategory(const QString& code)
{
    Edt_lb->setText(code);
    Edt_lbna->setText(si::categoryName(code));
}

void TfrmXM_info::ClearItem()
{
    // Every field, the hidden ones too: a new item carries nothing over from the one shown.
    for (QLineEdit* e : m_cardEdits) e->clear();
    Edt_ord->clear();
    Edt_lbna->clear();
    ckb_static->setChecked(false);
    ckb_flag->setChecked(false);
}

void TfrmXM_info::fillCard(const si::Item& it)
{
    Edt_ord->setText(db::text(it.ord));
    Edt_xmno->setText(it.xm_no);
    Edt_xmname->setText(it.xm_name);
    setCategory(it.lb);
    Edt_dj->setText(it.dj);
    Edt_jf->setText(it.jf);
    Edt_tfnum->setText(it.tfnum);
    Edt_remark->setText(it.remark);
    ckb_static->setChecked(it.stopped);
    ckb_flag->setChecked(it.fixedAsset);
}

bool TfrmXM_info::ShowItem(const QVariant& ord)
{
    const std::optional<si::Item> it = si::loadByOrd(ord);
    if (!it) {
        ClearItem();
        return false;
    }
    fillCard(*it);
    return true;
}

void TfrmXM_info::showCurrent()
{
    if (DBGridEh1->currentRow() < 0) ClearItem();
    else ShowItem(value("ord"));
}

void TfrmXM_info::showSavedRecord(const QString& code)
{
    Q_UNUSED(code);
    // Saved outside the category listed: the card keeps the saved item.
    ShowItem(m_savedOrd);
}

void TfrmXM_info::SpeedButtonAddClick()
{
    TCategoryRecordForm::SpeedButtonAddClick();
    // Without a category the user types both code and category.
    if (category().isEmpty()) {
        Edt_xmno->clear();
        Edt_xmno->setFocus();
    }
}

std::optional<core::Refusal> TfrmXM_info::saveRecord(QString& code)
{
    si::Item it{.ord = Edt_ord->text().trimmed(),
                .xm_no = Edt_xmno->text(),
                .xm_name = Edt_xmname->text(),
                .lb = Edt_lb->text(),
                .dj = Edt_dj->text(),
                .jf = Edt_jf->text(),
                .tfnum = Edt_tfnum->text(),
                .remark = Edt_remark->text(),
                .stopped = ckb_static->isChecked(),
                .fixedAsset = ckb_flag->isChecked()};
    if (auto r = si::checkSave(m_state, it)) return r;
    try {
        si::save(m_state, it);
    } catch (const db::DbError& e) {
        return core::Refusal{.message = e.message(), .field = si::Code};
    }
    m_savedOrd = it.ord;
    ui::message(m_state == EditState::Insert ? QStringLiteral("增加成功") : QStringLiteral("修改成功"),
                QStringLiteral("提示框"), ui::Icon::Info);
    code = it.xm_no;
    return std::nullopt;
}

QWidget* TfrmXM_info::fieldWidget(int field) const
{
    switch (field) {
    case si::Code: return Edt_xmno;
    case si::Name: return Edt_xmname;
    case si::Category: return Edt_lb;
    case si::Amounts: return Edt_dj;
    default: return nullptr;
    }
}

void TfrmXM_info::applyState(bool browsing)
{
    TCategoryRecordForm::applyState(browsing);
    if (!Edt_xmno) return;
    for (QLineEdit* e : m_cardEdits) e->setReadOnly(browsing);
    // The code of a saved item never changes.
    if (m_state == EditState::Edit) Edt_xmno->setReadOnly(true);
    ckb_static->setEnabled(!browsing);
    ckb_flag->setEnabled(!browsing);
}

void TfrmXM_info::Edt_lbDblClick()
{
    if (m_state == EditState::Browse) return;
    const QString picked = pickCategory(pickers::treePicker<TfrmXM_LbQ>());
    if (!picked.isEmpty()) setCategory(picked);
}

bool TfrmXM_info::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_lb && e->type() == QEvent::MouseButtonDblClick) {
        Edt_lbDblClick();
        return true;
    }
    return TCategoryRecordForm::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TfrmXM_info, Mdi);
