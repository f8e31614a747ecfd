#include "basedata/ufrmBaseSupplier.h"
#include "core/RightsOpener.h"
#include "basedata/UfrmBSLchoose.h"
#include "families/chooser/Pick.h"
#include "platform/ui/Msg.h"
#include "core/WindowRegistry.h"
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

using core::EditState;
namespace sp = basedata::supplier;

CategoryRecordDesc TfrmBaseSupplier::descriptor()
{
    return {
        .caption = QStringLiteral("供应商维护"),
        .what = QStringLiteral("供应商"),
        .rootText = QStringLiteral("【供应商类别】"),
        .categoryTable = "baseSupplierLb",
        .treeDepth = 3,
        .codeField = "SupplierNo",
        .codeTitle = QStringLiteral("供应商编码"),
        .codeWidth = 110,
        .nameField = "SupplierName",
        .nameTitle = QStringLiteral("供应商名称"),
        .nameWidth = 200,
        .hiddenFields = {"Manager", "cldate", "Lb", "Tel", "Fax", "ZipCode", "KaifuHang", "ZhangHao", "Address",
                         "Remark", "static", "crdate"},
        .codeLabel = QStringLiteral("供应商编号："),
        .nameLabel = QStringLiteral("供应商名称："),
        .categoryLabel = QStringLiteral("供应商类型："),
        .codeExtraChars = "-",
        .codeMaxLength = 15,
        .focusGridOnCategory = true,
        .askBeforeCheckDelete = false,
        .maintenance = {{.objectName = "N_SupplierLb", .text = QStringLiteral("供应商类别维护"),
                         .windowClass = "TfrmBaseSupplierLb"},
                        {.objectName = "N_SupplierLevel", .text = QStringLiteral("供应商等级维护"),
                         .windowClass = "TfrmBaseSupplierLevel"}},
        .categoryName = sp::categoryName,
        .listStatement = sp::listStatement,
        .proposeCode = sp::proposeCode,
        .checkDelete = sp::checkDelete,
        .remove = sp::remove,
    };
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

std::optional<core::Refusal> TfrmBaseSupplier::saveRecord(QString& code)
{
    sp::Row row{.SupplierNo = DBEdit3->text(),
                .SupplierName = DBEdit4->text(),
                .Manager = DBEdit6->text(),
                .Lb = category(),
                .Tel = DBEdit5->text(),
                .Fax = DBEdit8->text(),
                .ZipCode = DBEdit7->text(),
                .KaifuHang = DBEdit2->text(),
                .ZhangHao = DBEdit9->text(),
                .Address = DBEdit10->text(),
                .Remark = DBEdit11->text(),
                .cldate = date(),
                .static_ = wwCheckBox1->isChecked() ? "1" : "0",
                .crdate = m_crdate};
    if (auto r = sp::checkSave(m_state, row)) return r;
    try {
        sp::save(m_state, row);
    } catch (const db::DbError& e) {
        return core::Refusal{.message = sp::saveError(e), .field = sp::Code};
    }
    code = row.SupplierNo;
    return std::nullopt;
}

void TfrmBaseSupplier::wwDBLookupCombo1DblClick()
{
    if (m_state == EditState::Browse) return;
    const QString picked = pickCategory(pickers::treePicker<TfrmBSLchoose>());
    if (!picked.isEmpty()) wwDBLookupCombo1->setEditText(picked);
}

bool TfrmBaseSupplier::categoryDoubleClicked()
{
    wwDBLookupCombo1DblClick();
    return true;
}

void TfrmBaseSupplier::OpenSupplierCategories() { findChild<QAction*>("N_SupplierLb")->trigger(); }
void TfrmBaseSupplier::OpenSupplierLevels() { findChild<QAction*>("N_SupplierLevel")->trigger(); }

QR_REGISTER_WINDOW(TfrmBaseSupplier, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmBaseSupplierLb, TfrmBaseSupplier);
QR_WINDOW_RIGHTS_FROM(TfrmBaseSupplierLevel, TfrmBaseSupplier);
