#include "basedata/ufrmBaseSupplier.h"
#include "platform/ui/Msg.h"
#include "families/chooser/TreeChooser.h"
#include "core/WindowRegistry.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <memory>

using codetable::EditState;
namespace sp = basedata::supplier;

namespace {
CategoryRecordDesc descriptor()
{
    CategoryRecordDesc d;
    d.caption = QStringLiteral("供应商维护");
    d.what = QStringLiteral("供应商");
    d.rootText = QStringLiteral("【供应商类别】");
    d.categoryTable = "baseSupplierLb";
    d.treeDepth = 3;
    d.codeField = "SupplierNo";
    d.codeTitle = QStringLiteral("供应商编码");
    d.codeWidth = 110;
    d.nameField = "SupplierName";
    d.nameTitle = QStringLiteral("供应商名称");
    d.nameWidth = 200;
    d.hiddenFields = {"Manager", "cldate", "Lb", "Tel", "Fax", "ZipCode", "KaifuHang", "ZhangHao", "Address",
                      "Remark", "static", "crdate"};
    d.codeLabel = QStringLiteral("供应商编号：");
    d.nameLabel = QStringLiteral("供应商名称：");
    d.categoryLabel = QStringLiteral("供应商类型：");
    d.codePattern = "[A-Za-z0-9-]*";
    d.codeMaxLength = 15;
    d.focusGridOnCategory = true;
    d.askBeforeCheckDelete = false;
    d.maintenance = {{"N_SupplierLb", QStringLiteral("供应商类别维护"), "TfrmBaseSupplierLb"},
                     {"N_SupplierLevel", QStringLiteral("供应商等级维护"), "TfrmBaseSupplierLevel"}};
    d.categoryName = sp::categoryName;
    d.listStatement = sp::listStatement;
    d.proposeCode = sp::proposeCode;
    d.checkDelete = sp::checkDelete;
    d.remove = sp::remove;
    d.deleteError = sp::deleteError;
    return d;
}
}

TfrmBaseSupplier::TfrmBaseSupplier(QWidget* parent) : TCategoryRecordForm(descriptor(), parent)
{
    DBEdit5 = addField(QStringLiteral("联系电话："), "DBEdit5", "Tel");
    DBEdit8 = addField(QStringLiteral("传真电话："), "DBEdit8", "Fax");
    DBEdit7 = addField(QStringLiteral("邮政编码："), "DBEdit7", "ZipCode");
    DBEdit2 = addField(QStringLiteral("开户银行："), "DBEdit2", "KaifuHang");
    DBEdit9 = addField(QStringLiteral("银行账号："), "DBEdit9", "ZhangHao");
    DBEdit10 = addField(QStringLiteral("联系地址："), "DBEdit10", "Address");
    DBEdit11 = addField(QStringLiteral("备    注:"), "DBEdit11", "Remark");
    finish();
}


std::optional<codetable::Refusal> TfrmBaseSupplier::saveRecord(QString& code)
{
    sp::Row row{DBEdit3->text(), DBEdit4->text(), DBEdit6->text(), category(), DBEdit5->text(), DBEdit8->text(),
                DBEdit7->text(), DBEdit2->text(),  DBEdit9->text(), DBEdit10->text(), DBEdit11->text()};
    row.static_ = wwCheckBox1->isChecked() ? "1" : "0";
    row.cldate = date();
    row.crdate = m_crdate;
    if (auto r = sp::checkSave(m_state, row)) return r;
    try {
        sp::save(m_state, row);
    } catch (const db::DbError& e) {
        return codetable::Refusal{.message = sp::saveError(e), .field = sp::Code};
    }
    code = row.SupplierNo;
    return std::nullopt;
}

void TfrmBaseSupplier::wwDBLookupCombo1DblClick()
{
    if (m_state == EditState::Browse) return;
    std::unique_ptr<QWidget> w(core::createWindow("TfrmBSLchoose", this));
    auto* chooser = qobject_cast<TTreeChooser*>(w.get());
    if (!chooser) return;
    chooser->TreeDepth = 3;
    ui::execDialog(chooser);
    const QString picked = chooser->Edit1->text().trimmed();
    if (chooser->Picked && !picked.isEmpty()) wwDBLookupCombo1->setEditText(picked);
}

bool TfrmBaseSupplier::categoryDoubleClicked()
{
    wwDBLookupCombo1DblClick();
    return true;
}

void TfrmBaseSupplier::OpenSupplierCategories() { findChild<QAction*>("N_SupplierLb")->trigger(); }
void TfrmBaseSupplier::OpenSupplierLevels() { findChild<QAction*>("N_SupplierLevel")->trigger(); }

QR_REGISTER_WINDOW(TfrmBaseSupplier, Mdi);
