#include "basedata/ufrmStore.h"
#include "core/RightsOpener.h"
#include "core/WindowRegistry.h"
#include <QAction>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace st = basedata::store;

CategoryRecordDesc TfrmStore::descriptor()
{
    return {
        .caption = QStringLiteral("仓库维护"),
        .what = QStringLiteral("仓库"),
        .rootText = QStringLiteral("【仓库类别】"),
        .categoryTable = "basestorelb",
        .treeDepth = 1,
        .codeField = "StoreNo",
        .codeTitle = QStringLiteral("仓库编码"),
        .codeWidth = 100,
        .nameField = "StoreName",
        .nameTitle = QStringLiteral("仓库名称"),
        .nameWidth = 180,
        .hiddenFields = {"Address", "Manager", "Lb", "cldate", "static", "flag", "crdate", "Remark"},
        .codeLabel = QStringLiteral("仓库编号："),
        .nameLabel = QStringLiteral("仓库名称："),
        .categoryLabel = QStringLiteral("仓库类别："),
        .codeMaxLength = 15,
        .maintenance = {{.objectName = "N_StoreType", .text = QStringLiteral("仓库类别维护"), .windowClass = "TfrmStoreType"}},
        .categoryName = st::typeName,
        .listStatement = st::listStatement,
        .proposeCode = st::proposeCode,
        .checkDelete = st::checkDelete,
        .remove = st::remove,
    };
}

TfrmStore::TfrmStore(QWidget* parent) : TCategoryRecordForm(descriptor(), parent)
{
    auto* kindRow = new QWidget(Panel3);
    auto* kindLay = new QHBoxLayout(kindRow);
    kindLay->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = new QRadioButton(QStringLiteral("成品仓"), kindRow);
    RadioButton1->setObjectName("RadioButton1");
    RadioButton2 = new QRadioButton(QStringLiteral("原料仓"), kindRow);
    RadioButton2->setObjectName("RadioButton2");
    kindLay->addWidget(RadioButton1);
    kindLay->addWidget(RadioButton2);
    kindLay->addStretch(1);
    addPanelRow(QStringLiteral("性   质："), kindRow);

    DBEdit5 = addField(QStringLiteral("仓库地址："), "DBEdit5", "Address");
    DBEdit8 = addField(QStringLiteral("备   注:"), "DBEdit8", "Remark");
    finish();
}

void TfrmStore::applyState(bool browsing)
{
    TCategoryRecordForm::applyState(browsing);
    if (!RadioButton1) return;
    RadioButton1->setEnabled(!browsing);
    RadioButton2->setEnabled(!browsing);
}

void TfrmStore::showCurrent()
{
    TCategoryRecordForm::showCurrent();
    if (value("flag") == "1") RadioButton1->setChecked(true);
    else if (value("flag") == "2") RadioButton2->setChecked(true);
}

void TfrmStore::SpeedButtonAddClick()
{
    TCategoryRecordForm::SpeedButtonAddClick();
    RadioButton1->setChecked(true);
}

std::optional<core::Refusal> TfrmStore::saveRecord(QString& code)
{
    st::Row row{.StoreNo = DBEdit3->text(),
                .StoreName = DBEdit4->text(),
                .Manager = DBEdit6->text(),
                .Lb = category(),
                .Address = DBEdit5->text(),
                .Remark = DBEdit8->text(),
                .cldate = date(),
                .flag = RadioButton2->isChecked() ? "2" : "1",
                .static_ = wwCheckBox1->isChecked() ? "1" : "0",
                .crdate = m_crdate};
    if (auto r = st::checkSave(m_state, row)) return r;
    try {
        st::save(m_state, row);
    } catch (const db::DbError& e) {
        return core::Refusal{.message = st::saveError(e), .field = st::Code};
    }
    code = row.StoreNo;
    return std::nullopt;
}

void TfrmStore::OpenStoreTypes() { findChild<QAction*>("N_StoreType")->trigger(); }

QR_REGISTER_WINDOW(TfrmStore, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmStoreType, TfrmStore);
