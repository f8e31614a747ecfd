#include "hr/UfrmBaseDept.h"
#include "hr/Departments.h"
#include "core/WindowRegistry.h"
#include "platform/ui/Msg.h"
#include "families/tree/TreeHelpers.h"
#include <QLineEdit>
#include <QTreeWidget>

TfrmBaseDept::TfrmBaseDept(QWidget* parent) : TCategoryTreeForm(hr::dept::treeDesc(), parent)
{
    setObjectName("frmBaseDept");
    DBEdit5 = addEdit(QStringLiteral("负 责 人："), "DBEdit5");
    DBEdit6 = addEdit(QStringLiteral("部门电话："), "DBEdit6");
    DBEdit7 = addEdit(QStringLiteral("部门地址："), "DBEdit7");
    DBEdit2 = addEdit(QStringLiteral("部门全称："), "DBEdit2");
    // After the family's own handler, which fills code, name, remark and parent.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { showExtra(); });
    applyState(true);
}

void TfrmBaseDept::showExtra()
{
    const hr::dept::Extra e = hr::dept::readExtra(DBEdit3->text());
    DBEdit5->setText(e.manager);
    DBEdit6->setText(e.tel);
    DBEdit7->setText(e.address);
    DBEdit2->setText(e.allName);
}

void TfrmBaseDept::applyState(bool browsing)
{
    TCategoryTreeForm::applyState(browsing);
    for (QLineEdit* e : {DBEdit5, DBEdit6, DBEdit7, DBEdit2})
        if (e) e->setReadOnly(browsing);
}

void TfrmBaseDept::SpeedButtonAddClick()
{
    TCategoryTreeForm::SpeedButtonAddClick();
    for (QLineEdit* e : {DBEdit5, DBEdit6, DBEdit7, DBEdit2}) e->clear();
}

void TfrmBaseDept::SpeedButtonSaveClick()
{
    if (m_state == core::EditState::Browse) return;
    const cattree::TreeDesc& d = desc();
    cattree::Row row{.code = DBEdit3->text(), .name = DBEdit4->text(), .remark = DBEdit8->text(), .parent = DBEdit1->text()};
    if (auto r = cattree::checkSave(d, m_state, row)) {
        refuse(*r);
        return;
    }
    try {
        hr::dept::save(m_state, row,
                       {.allName = DBEdit2->text(), .manager = DBEdit5->text(), .tel = DBEdit6->text(), .address = DBEdit7->text()});
    } catch (const db::DbError& e) {
        refuse(core::Refusal{.message = cattree::saveError(d, e), .field = cattree::CodeField});
        return;
    }
    setState(core::EditState::Browse);
    LoadTree();
    // The saved department becomes the selected node, which shows it.
    TreeView1->setCurrentItem(FindNode(TreeView1, "[" + row.code + "]" + row.name));
    if (!TreeView1->currentItem()) showExtra();
}

void TfrmBaseDept::SpeedButtonCancelClick()
{
    TCategoryTreeForm::SpeedButtonCancelClick();
    if (m_state == core::EditState::Browse) showExtra();
}

void TfrmBaseDept::SpeedButtonDeleteClick()
{
    const QString code = DBEdit3->text().trimmed();
    const cattree::TreeDesc& d = desc();
    if (code.isEmpty()) {
        ui::message(d.noRowDelete, d.noRowCaption, ui::Icon::Info);
        return;
    }
    if (auto r = cattree::checkDelete(d, code)) {
        refuse(*r);
        return;
    }
    // The question names the department by its short name.
    if (ui::message(d.deleteQuestion.arg(DBEdit4->text().trimmed()), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    try {
        cattree::remove(d, code);
    } catch (const db::DbError& e) {
        ui::message(core::deleteErrorText(e), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    LoadTree();
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

QR_REGISTER_WINDOW(TfrmBaseDept, Mdi);
