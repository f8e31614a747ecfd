#include "basedata/ufrmStore.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "shell/TreeHelpers.h"
#include "shell/UFrmMain.h"
#include "shell/UMyUtils.h"
#include "shell/WindowRegistry.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>

using basedata::EditState;
namespace st = basedata::store;

namespace {
const QString kNoType = QStringLiteral("#%#@");   // matches no warehouse type
const QDate kNoDate(1900, 1, 1);                  // the picker's "no date"

// Letters and digits only, turned to capitals.
class StoreCodeValidator : public QRegularExpressionValidator {
public:
    explicit StoreCodeValidator(QObject* parent)
        : QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9]*"), parent) {}
    void fixup(QString& s) const override { s = s.toUpper(); }
    State validate(QString& s, int& pos) const override
    {
        s = s.toUpper();
        return QRegularExpressionValidator::validate(s, pos);
    }
};

GridColumn col(const QString& field, const QString& title, bool visible = false, int width = 100)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.visible = visible;
    c.width = width;
    return c;
}
}

TfrmStore::TfrmStore(QWidget* parent) : TBaseDataForm(QStringLiteral("仓库维护"), parent)
{
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    setLeftOfGrid(TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { loadList(); });

    GridColumn code = col("StoreNo", QStringLiteral("仓库编码"), true, 100);
    code.footer = GridColumn::Count;
    DBGridEh1->setColumns({code, col("StoreName", QStringLiteral("仓库名称"), true, 180), col("Address", "Address"),
                           col("Manager", "Manager"), col("Lb", "Lb"), col("cldate", "cldate"), col("static", "static"),
                           col("flag", "flag"), col("crdate", "crdate"), col("Remark", "Remark")});

    DBEdit3 = addEdit(QStringLiteral("仓库编号："), "DBEdit3");
    DBEdit3->setValidator(new StoreCodeValidator(DBEdit3));
    DBEdit4 = addEdit(QStringLiteral("仓库名称："), "DBEdit4");
    DBEdit6 = addEdit(QStringLiteral("负 责 人："), "DBEdit6");
    wwDBDateTimePicker1 = new QDateEdit(Panel3);
    wwDBDateTimePicker1->setObjectName("wwDBDateTimePicker1");
    wwDBDateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    wwDBDateTimePicker1->setMinimumDate(kNoDate);
    wwDBDateTimePicker1->setSpecialValueText(QStringLiteral(" "));
    wwDBDateTimePicker1->setCalendarPopup(true);
    addPanelRow(QStringLiteral("成立时间："), wwDBDateTimePicker1);

    auto* typeRow = new QWidget(Panel3);
    auto* typeLay = new QHBoxLayout(typeRow);
    typeLay->setContentsMargins(0, 0, 0, 0);
    wwDBLookupCombo1 = new QComboBox(typeRow);
    wwDBLookupCombo1->setObjectName("wwDBLookupCombo1");
    wwDBLookupCombo1->setEditable(true);
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    Edit1 = new QLineEdit(typeRow);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    typeLay->addWidget(wwDBLookupCombo1, 1);
    typeLay->addWidget(Edit1, 2);
    addPanelRow(QStringLiteral("仓库类别："), typeRow);
    wwDBLookupCombo1->installEventFilter(this);
    connect(wwDBLookupCombo1, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { Edit1->setText(st::typeName(t.section(' ', 0, 0))); });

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

    DBEdit5 = addEdit(QStringLiteral("仓库地址："), "DBEdit5");
    DBEdit8 = addEdit(QStringLiteral("备   注:"), "DBEdit8");
    wwCheckBox1 = new QCheckBox(Panel3);
    wwCheckBox1->setObjectName("wwCheckBox1");
    addPanelRow(QStringLiteral("是否停用："), wwCheckBox1);

    QToolButton* wh = addToolButton("ToolButtonWh", QStringLiteral("维护"));
    wh->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(wh);
    QAction* types = menu->addAction(QStringLiteral("仓库类别维护"));
    types->setObjectName("N_StoreType");
    connect(types, &QAction::triggered, this, &TfrmStore::OpenStoreTypes);
    wh->setMenu(menu);

    CheckBox1->setChecked(AutoCode);
    setState(EditState::Browse);
    loadTypes();
    LoadTree();
    loadList();
}

void TfrmStore::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    if (!DBEdit3) return;
    TreeView1->setEnabled(browsing);
    for (QLineEdit* e : {DBEdit3, DBEdit4, DBEdit6, DBEdit5, DBEdit8}) e->setReadOnly(browsing);
    if (m_state == EditState::Edit) DBEdit3->setReadOnly(true);
    wwDBLookupCombo1->setEnabled(!browsing);
    wwDBDateTimePicker1->setReadOnly(browsing);
    wwDBDateTimePicker1->setCalendarPopup(!browsing);
    wwCheckBox1->setEnabled(!browsing);
    RadioButton1->setEnabled(!browsing);
    RadioButton2->setEnabled(!browsing);
}

void TfrmStore::loadTypes()
{
    const QSignalBlocker block(wwDBLookupCombo1);
    const QString keep = wwDBLookupCombo1->currentText();
    wwDBLookupCombo1->clear();
    for (const QSqlRecord& r : db::records("select lb,lbname from basestorelb order by lb"))
        wwDBLookupCombo1->addItem(db::text(r.value(0)) + " " + db::text(r.value(1)), db::text(r.value(0)));
    wwDBLookupCombo1->setEditText(keep);
}

void TfrmStore::LoadTree()
{
    const QString keep = NodeCode(TreeView1->currentItem());
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【仓库类别】")});
    FillTree(TreeView1, root, QString(), "lb", "lbname", "Parentid", "basestorelb", 1, QString());
    TreeView1->expandAll();
    QTreeWidgetItem* current = root;
    for (int i = 0; i < root->childCount(); ++i)
        if (!keep.isEmpty() && NodeCode(root->child(i)).compare(keep, Qt::CaseInsensitive) == 0) current = root->child(i);
    TreeView1->setCurrentItem(current);
}

QString TfrmStore::selectedType() const
{
    QTreeWidgetItem* n = TreeView1->currentItem();
    return n && n->parent() ? NodeCode(n) : kNoType;
}

void TfrmStore::loadList(const QString& code)
{
    const db::Stmt s = st::listStatement(selectedType());
    reloadList(s.sql, s.params, "StoreNo", code);
}

void TfrmStore::setDate(const QDate& d) { wwDBDateTimePicker1->setDate(d.isValid() ? d : kNoDate); }
QDate TfrmStore::date() const
{
    return wwDBDateTimePicker1->date() == kNoDate ? QDate() : wwDBDateTimePicker1->date();
}

void TfrmStore::showCurrent()
{
    const bool has = DBGridEh1->currentRow() >= 0;
    auto v = [&](const char* f) { return has ? db::text(DBGridEh1->value(f)) : QString(); };
    DBEdit3->setText(v("StoreNo"));
    DBEdit4->setText(v("StoreName"));
    DBEdit6->setText(v("Manager"));
    DBEdit5->setText(v("Address"));
    DBEdit8->setText(v("Remark"));
    wwDBLookupCombo1->setEditText(v("Lb"));
    Edit1->setText(st::typeName(v("Lb")));
    setDate(QDate::fromString(v("cldate").left(10), "yyyy-MM-dd"));
    wwCheckBox1->setChecked(v("static") == "1");
    if (v("flag") == "1") RadioButton1->setChecked(true);
    else if (v("flag") == "2") RadioButton2->setChecked(true);
    m_crdate = v("crdate");
}

void TfrmStore::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    for (QLineEdit* e : {DBEdit3, DBEdit4, DBEdit6, DBEdit5, DBEdit8}) e->clear();
    setDate({});
    wwCheckBox1->setChecked(false);
    m_crdate = db::dateText(db::serverNow().date());
    const QString type = selectedType();
    wwDBLookupCombo1->setEditText(type == kNoType ? QString() : type);
    Edit1->setText(st::typeName(wwDBLookupCombo1->currentText()));
    DBEdit3->setFocus();
    if (CheckBox1->isChecked()) {
        try {
            DBEdit3->setText(st::proposeCode());
            DBEdit4->setFocus();
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()));
        }
    }
    RadioButton1->setChecked(true);
}

void TfrmStore::SpeedButtonEditClick()
{
    if (DBEdit3->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的仓库无法修改信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    DBEdit4->setFocus();
}

void TfrmStore::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    st::Row row;
    row.StoreNo = DBEdit3->text();
    row.StoreName = DBEdit4->text();
    row.Manager = DBEdit6->text();
    row.Lb = wwDBLookupCombo1->currentText().section(' ', 0, 0);
    row.Address = DBEdit5->text();
    row.Remark = DBEdit8->text();
    row.static_ = wwCheckBox1->isChecked() ? "1" : "0";
    row.cldate = date();
    row.flag = RadioButton2->isChecked() ? "2" : "1";
    row.crdate = m_crdate;
    if (auto r = st::checkSave(m_state, row)) {
        QWidget* focus = r->field == st::Name ? static_cast<QWidget*>(DBEdit4)
                         : r->field == st::Type ? static_cast<QWidget*>(wwDBLookupCombo1)
                                                : static_cast<QWidget*>(DBEdit3);
        refuse(r->message, focus);
        return;
    }
    try {
        st::save(m_state, row);
    } catch (const db::DbError& e) {
        refuse(st::saveError(e), DBEdit3);
        return;
    }
    setState(EditState::Browse);
    loadList(row.StoreNo);
}

void TfrmStore::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    const QString keep = m_state == EditState::Edit ? DBEdit3->text().trimmed() : QString();
    setState(EditState::Browse);
    loadList(keep);
}

void TfrmStore::SpeedButtonDeleteClick()
{
    const QString code = DBEdit3->text().trimmed();
    if (code.isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的仓库无法删除信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    if (ui::message(QStringLiteral("确定删除“%1”仓库吗？").arg(code), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    if (auto r = st::checkDelete(code)) {
        refuse(r->message);
        return;
    }
    try {
        st::remove(code);
    } catch (const db::DbError& e) {
        refuse(st::deleteError(e));
        return;
    }
    LoadTree();
    loadList();
}

void TfrmStore::SpeedButtonRefreshClick()
{
    const QString keep = DBEdit3->text().trimmed();
    LoadTree();
    loadList(keep);
    loadTypes();
}

void TfrmStore::OpenStoreTypes()
{
    TFrmMain* main = TFrmMain::instance();
    if (!main) return;
    if (!main->setChildForm("TfrmStoreType")) main->ShowMDIForm1("TfrmStoreType");
    main->SetBorderIcon();
}

QR_REGISTER_WINDOW(TfrmStore, Mdi);
