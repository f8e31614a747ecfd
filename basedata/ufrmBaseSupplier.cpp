#include "basedata/ufrmBaseSupplier.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include "shell/FormTitle.h"
#include "shell/TreeChooser.h"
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
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

using basedata::EditState;
namespace sp = basedata::supplier;

namespace {
const QString kNoCategory = QStringLiteral("#%#@");   // matches no supplier category
const QDate kNoDate(1900, 1, 1);                      // the picker's "no date"

// Letters, digits and "-", turned to capitals.
class SupplierCodeValidator : public QRegularExpressionValidator {
public:
    explicit SupplierCodeValidator(QObject* parent)
        : QRegularExpressionValidator(QRegularExpression("[A-Za-z0-9-]*"), parent) {}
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

void openChild(const QString& className)
{
    TFrmMain* main = TFrmMain::instance();
    if (!main) return;
    SetMDIRedraw(0);
    if (!main->setChildForm(className)) main->ShowMDIForm1(className);
    SetMDIRedraw(1);
    main->SetBorderIcon();
}
}

TfrmBaseSupplier::TfrmBaseSupplier(QWidget* parent) : TBaseDataForm(QStringLiteral("供应商维护"), parent)
{
    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    setLeftOfGrid(TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] {
        loadList();
        DBGridEh1->setFocus();
    });

    GridColumn code = col("SupplierNo", QStringLiteral("供应商编码"), true, 110);
    code.footer = GridColumn::Count;
    QList<GridColumn> cols{code, col("SupplierName", QStringLiteral("供应商名称"), true, 200)};
    for (const char* f : {"Manager", "cldate", "Lb", "Tel", "Fax", "ZipCode", "KaifuHang", "ZhangHao", "Address",
                          "Remark", "static", "crdate"})
        cols << col(f, f);
    DBGridEh1->setColumns(cols);

    DBEdit3 = addEdit(QStringLiteral("供应商编号："), "DBEdit3");
    DBEdit3->setValidator(new SupplierCodeValidator(DBEdit3));
    DBEdit3->setMaxLength(15);
    DBEdit4 = addEdit(QStringLiteral("供应商名称："), "DBEdit4");
    DBEdit6 = addEdit(QStringLiteral("负 责 人："), "DBEdit6");
    wwDBDateTimePicker1 = new QDateEdit(Panel3);
    wwDBDateTimePicker1->setObjectName("wwDBDateTimePicker1");
    wwDBDateTimePicker1->setDisplayFormat("yyyy-MM-dd");
    wwDBDateTimePicker1->setMinimumDate(kNoDate);
    wwDBDateTimePicker1->setSpecialValueText(QStringLiteral(" "));
    addPanelRow(QStringLiteral("成立时间："), wwDBDateTimePicker1);

    auto* catRow = new QWidget(Panel3);
    auto* catLay = new QHBoxLayout(catRow);
    catLay->setContentsMargins(0, 0, 0, 0);
    wwDBLookupCombo1 = new QComboBox(catRow);
    wwDBLookupCombo1->setObjectName("wwDBLookupCombo1");
    wwDBLookupCombo1->setEditable(true);
    wwDBLookupCombo1->setInsertPolicy(QComboBox::NoInsert);
    wwDBLookupCombo1->lineEdit()->installEventFilter(this);
    Edit1 = new QLineEdit(catRow);
    Edit1->setObjectName("Edit1");
    Edit1->setReadOnly(true);
    catLay->addWidget(wwDBLookupCombo1, 1);
    catLay->addWidget(Edit1, 2);
    addPanelRow(QStringLiteral("供应商类型："), catRow);
    connect(wwDBLookupCombo1, &QComboBox::currentTextChanged, this,
            [this] { Edit1->setText(sp::categoryName(category())); });

    DBEdit5 = addEdit(QStringLiteral("联系电话："), "DBEdit5");
    DBEdit8 = addEdit(QStringLiteral("传真电话："), "DBEdit8");
    DBEdit7 = addEdit(QStringLiteral("邮政编码："), "DBEdit7");
    DBEdit2 = addEdit(QStringLiteral("开户银行："), "DBEdit2");
    DBEdit9 = addEdit(QStringLiteral("银行账号："), "DBEdit9");
    DBEdit10 = addEdit(QStringLiteral("联系地址："), "DBEdit10");
    DBEdit11 = addEdit(QStringLiteral("备    注:"), "DBEdit11");
    wwCheckBox1 = new QCheckBox(Panel3);
    wwCheckBox1->setObjectName("wwCheckBox1");
    addPanelRow(QStringLiteral("是否停用："), wwCheckBox1);

    QToolButton* wh = addToolButton("ToolButtonWh", QStringLiteral("维护"));
    wh->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(wh);
    QAction* cats = menu->addAction(QStringLiteral("供应商类别维护"));
    cats->setObjectName("N_SupplierLb");
    connect(cats, &QAction::triggered, this, &TfrmBaseSupplier::OpenSupplierCategories);
    QAction* levels = menu->addAction(QStringLiteral("供应商等级维护"));
    levels->setObjectName("N_SupplierLevel");
    connect(levels, &QAction::triggered, this, &TfrmBaseSupplier::OpenSupplierLevels);
    wh->setMenu(menu);

    CheckBox1->setChecked(AutoCode);
    setState(EditState::Browse);
    loadCategories();
    LoadTree();
    loadList();
}

QList<QLineEdit*> TfrmBaseSupplier::textEdits() const
{
    return {DBEdit3, DBEdit4, DBEdit6, DBEdit5, DBEdit8, DBEdit7, DBEdit2, DBEdit9, DBEdit10, DBEdit11};
}

QString TfrmBaseSupplier::stateText(EditState s) const
{
    switch (s) {
    case EditState::Insert: return QStringLiteral("增加");
    case EditState::Edit: return QStringLiteral("修改");
    default: return QStringLiteral("浏览");
    }
}

void TfrmBaseSupplier::applyState(bool browsing)
{
    TBaseDataForm::applyState(browsing);
    if (!DBEdit3) return;
    TreeView1->setEnabled(browsing);
    for (QLineEdit* e : textEdits()) e->setReadOnly(browsing);
    if (m_state == EditState::Edit) DBEdit3->setReadOnly(true);
    wwDBLookupCombo1->setEnabled(!browsing);
    wwDBDateTimePicker1->setReadOnly(browsing);
    wwDBDateTimePicker1->setCalendarPopup(!browsing);
    wwCheckBox1->setEnabled(!browsing);
}

QString TfrmBaseSupplier::category() const { return wwDBLookupCombo1->currentText().section(' ', 0, 0).trimmed(); }

void TfrmBaseSupplier::loadCategories()
{
    const QSignalBlocker block(wwDBLookupCombo1);
    const QString keep = wwDBLookupCombo1->currentText();
    wwDBLookupCombo1->clear();
    for (const QSqlRecord& r : db::records("select Lb,Lbname from baseSupplierLb order by Lb"))
        wwDBLookupCombo1->addItem(db::text(r.value(0)) + " " + db::text(r.value(1)), db::text(r.value(0)));
    wwDBLookupCombo1->setEditText(keep);
}

void TfrmBaseSupplier::LoadTree()
{
    const QString keep = NodeCode(TreeView1->currentItem());
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【供应商类别】")});
    FillTree(TreeView1, root, QString(), "Lb", "Lbname", "Parentid", "baseSupplierLb", 3, QString());
    TreeView1->expandAll();
    QTreeWidgetItem* current = keep.isEmpty() ? nullptr : FindNode(TreeView1, "[" + keep + "]" + sp::categoryName(keep));
    TreeView1->setCurrentItem(current ? current : root);
}

QString TfrmBaseSupplier::selectedCategory() const
{
    QTreeWidgetItem* n = TreeView1->currentItem();
    return n && n->parent() ? NodeCode(n) : kNoCategory;
}

void TfrmBaseSupplier::loadList(const QString& code)
{
    const db::Stmt s = sp::listStatement(selectedCategory());
    reloadList(s.sql, s.params, "SupplierNo", code);
}

void TfrmBaseSupplier::setDate(const QDate& d) { wwDBDateTimePicker1->setDate(d.isValid() ? d : kNoDate); }
QDate TfrmBaseSupplier::date() const
{
    return wwDBDateTimePicker1->date() == kNoDate ? QDate() : wwDBDateTimePicker1->date();
}

void TfrmBaseSupplier::showCurrent()
{
    const bool has = DBGridEh1->currentRow() >= 0;
    auto v = [&](const char* f) { return has ? db::text(DBGridEh1->value(f)) : QString(); };
    const QList<QPair<QLineEdit*, const char*>> fields{
        {DBEdit3, "SupplierNo"}, {DBEdit4, "SupplierName"}, {DBEdit6, "Manager"}, {DBEdit5, "Tel"},
        {DBEdit8, "Fax"},        {DBEdit7, "ZipCode"},      {DBEdit2, "KaifuHang"}, {DBEdit9, "ZhangHao"},
        {DBEdit10, "Address"},   {DBEdit11, "Remark"}};
    for (const auto& [edit, field] : fields) edit->setText(v(field));
    wwDBLookupCombo1->setEditText(v("Lb"));
    Edit1->setText(sp::categoryName(v("Lb")));
    setDate(QDate::fromString(v("cldate").left(10), "yyyy-MM-dd"));
    wwCheckBox1->setChecked(v("static") == "1");
    m_crdate = v("crdate");
}

void TfrmBaseSupplier::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    for (QLineEdit* e : textEdits()) e->clear();
    setDate({});
    wwCheckBox1->setChecked(false);
    m_crdate = db::dateText(db::serverNow().date());
    const QString cat = selectedCategory();
    wwDBLookupCombo1->setEditText(cat == kNoCategory ? QString() : cat);
    DBEdit3->setFocus();
    if (CheckBox1->isChecked()) {
        try {
            DBEdit3->setText(sp::proposeCode());
            DBEdit4->setFocus();
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()));
        }
    }
}

void TfrmBaseSupplier::SpeedButtonEditClick()
{
    if (DBEdit3->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的供应商无法修改信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    DBEdit4->setFocus();
}

void TfrmBaseSupplier::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    sp::Row row{DBEdit3->text(), DBEdit4->text(), DBEdit6->text(), category(), DBEdit5->text(), DBEdit8->text(),
                DBEdit7->text(), DBEdit2->text(),  DBEdit9->text(), DBEdit10->text(), DBEdit11->text()};
    row.static_ = wwCheckBox1->isChecked() ? "1" : "0";
    row.cldate = date();
    row.crdate = m_crdate;
    if (auto r = sp::checkSave(m_state, row)) {
        QWidget* focus = r->field == sp::Name       ? static_cast<QWidget*>(DBEdit4)
                         : r->field == sp::Category ? static_cast<QWidget*>(wwDBLookupCombo1)
                                                    : static_cast<QWidget*>(DBEdit3);
        refuse(r->message, focus);
        return;
    }
    try {
        sp::save(m_state, row);
    } catch (const db::DbError& e) {
        refuse(sp::saveError(e), DBEdit3);
        return;
    }
    setState(EditState::Browse);
    loadList(row.SupplierNo);
}

void TfrmBaseSupplier::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    const QString keep = m_state == EditState::Edit ? DBEdit3->text().trimmed() : QString();
    setState(EditState::Browse);
    loadList(keep);
}

void TfrmBaseSupplier::SpeedButtonDeleteClick()
{
    const QString code = DBEdit3->text().trimmed();
    if (code.isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的供应商无法删除信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    if (auto r = sp::checkDelete(code)) {
        refuse(r->message);
        return;
    }
    if (ui::message(QStringLiteral("确定删除“%1”供应商吗？").arg(code), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    try {
        sp::remove(code);
    } catch (const db::DbError& e) {
        refuse(sp::deleteError(e));
        return;
    }
    LoadTree();
    loadList();
}

void TfrmBaseSupplier::SpeedButtonRefreshClick()
{
    const QString keep = DBEdit3->text().trimmed();
    LoadTree();
    loadList(keep);
    loadCategories();
}

void TfrmBaseSupplier::wwDBLookupCombo1DblClick()
{
    if (m_state == EditState::Browse) return;
    std::unique_ptr<QWidget> w(shell::createWindow("TfrmBSLchoose", this));
    auto* chooser = qobject_cast<TTreeChooser*>(w.get());
    if (!chooser) return;
    chooser->TreeDepth = 3;
    ui::execDialog(chooser);
    const QString picked = chooser->Edit1->text().trimmed();
    if (chooser->Picked && !picked.isEmpty()) wwDBLookupCombo1->setEditText(picked);
}

bool TfrmBaseSupplier::eventFilter(QObject* o, QEvent* e)
{
    if (wwDBLookupCombo1 && o == wwDBLookupCombo1->lineEdit() && e->type() == QEvent::MouseButtonDblClick) {
        wwDBLookupCombo1DblClick();
        return true;
    }
    return TBaseDataForm::eventFilter(o, e);
}

void TfrmBaseSupplier::OpenSupplierCategories() { openChild("TfrmBaseSupplierLb"); }
void TfrmBaseSupplier::OpenSupplierLevels() { openChild("TfrmBaseSupplierLevel"); }

QR_REGISTER_WINDOW(TfrmBaseSupplier, Mdi);
