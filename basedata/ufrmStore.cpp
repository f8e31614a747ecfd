#include "basedata/ufrmStore.h"
#include "core/WindowRegistry.h"
#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>

namespace st = basedata::store;

namespace {
CategoryRecordDesc descriptor()
{
    CategoryRecordDesc d;
    d.caption = QStringLiteral("仓库维护");
    d.what = QStringLiteral("仓库");
    d.rootText = QStringLiteral("【仓库类别】");
    d.categoryTable = "basestorelb";
    d.treeDepth = 1;
    d.codeField = "StoreNo";
    d.codeTitle = QStringLiteral("仓库编码");
    d.codeWidth = 100;
    d.nameField = "StoreName";
    d.nameTitle = QStringLiteral("仓库名称");
    d.nameWidth = 180;
    d.hiddenFields = {"Address", "Manager", "Lb", "cldate", "static", "flag", "crdate", "Remark"};
    d.codeLabel = QStringLiteral("仓库编号：");
    d.nameLabel = QStringLiteral("仓库名称：");
    d.categoryLabel = QStringLiteral("仓库类别：");
    d.codePattern = "[A-Za-z0-9]*";
    d.maintenance = {{"N_StoreType", QStringLiteral("仓库类别维护"), "TfrmStoreType"}};
    d.categoryName = st::typeName;
    d.listStatement = st::listStatement;
    d.proposeCode = st::proposeCode;
    d.checkDelete = st::checkDelete;
    d.remove = st::remove;
    d.deleteError = st::deleteError;
    return d;
}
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


std::optional<codetable::Refusal> TfrmStore::saveRecord(QString& code)
{
    st::Row row;
    row.StoreNo = DBEdit3->text();
    row.StoreName = DBEdit4->text();
    row.Manager = DBEdit6->text();
    row.Lb = category();
    row.Address = DBEdit5->text();
    row.Remark = DBEdit8->text();
    row.static_ = wwCheckBox1->isChecked() ? "1" : "0";
    row.cldate = date();
    row.flag = RadioButton2->isChecked() ? "2" : "1";
    row.crdate = m_crdate;
    if (auto r = st::checkSave(m_state, row)) return r;
    try {
        st::save(m_state, row);
    } catch (const db::DbError& e) {
        return codetable::Refusal{.message = st::saveError(e), .field = st::Code};
    }
    code = row.StoreNo;
    return std::nullopt;
}

void TfrmStore::OpenStoreTypes() { findChild<QAction*>("N_StoreType")->trigger(); }

QR_REGISTER_WINDOW(TfrmStore, Mdi);
