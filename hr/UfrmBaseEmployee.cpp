#include "hr/UfrmBaseEmployee.h"
#include "platform/ui/TypedText.h"
#include "platform/ui/EntryGate.h"
#include "core/RightsOpener.h"
#include "hr/Employee.h"
#include "hr/HrCodes.h"
#include "hr/UfrmBDocQ.h"
#include "hr/UfrmBxueliQ.h"
#include "hr/UfrmBzfQ.h"
#include "hr/UfrmBzjDuoQ.h"
#include "hr/UfrmBztQ.h"
#include "hr/UfrmBzwQ.h"
#include "core/DeptPicker.h"
#include "core/Session.h"
#include "core/WindowHost.h"
#include "core/WindowRegistry.h"
#include "db/procedures/Numbering.h"
#include "families/query/CriteriaBoxes.h"
#include "families/tree/TreeHelpers.h"
#include "platform/office/ExcelExport.h"
#include "platform/ui/ScanRule.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

using core::EditState;
namespace emp = hr::emp;

namespace {
const QString kNoDept = QStringLiteral("#%#@");   // the root: matches no department

// A stored date into its box; anything that is no date leaves the box empty.
void showDate(QDateEdit* box, const QString& stored)
{
    const QDate d = db::toDate(stored);
    if (d.isValid() && d > box->minimumDate()) box->setDate(d);
    else criteria::clearDate(box);
}
}

QLineEdit* TfrmBaseEmployee::edit(const QString& objectName)
{
    auto* e = new QLineEdit(Panel3);
    e->setObjectName(objectName);
    return e;
}

QWidget* TfrmBaseEmployee::line(const QString& label, QWidget* field, QWidget* beside)
{
    addPanelRow(label, field, beside);
    return field;
}

TfrmBaseEmployee::TfrmBaseEmployee(QWidget* parent) : TRecordFrame(QStringLiteral("员工维护"), parent)
{
    setObjectName("frmBaseEmployee");
    m_stateTexts = {QStringLiteral("浏览"), QStringLiteral("增加"), QStringLiteral("修改")};

    auto* left = new QSplitter(Qt::Horizontal);
    TreeView1 = new QTreeWidget(left);
    TreeView1->setObjectName("TreeView1");
    TreeView1->setHeaderHidden(true);
    DBGridEh1 = new ResultGrid(left);
    DBGridEh1->setObjectName("DBGridEh1");
    DBGridEh1->setColumns({{.field = "ord", .title = "ord", .visible = false},
                           {.field = "gh", .title = "工号", .width = 70, .footer = GridColumn::FixedText, .footerText = "记录数"},
                           {.field = "Emp_name", .title = "名称", .width = 80, .footer = GridColumn::Count},
                           {.field = "Emp_code", .title = "编号", .visible = false}});
    DBGridEh1->setFooterVisible(true);
    left->setStretchFactor(0, 1);
    left->setStretchFactor(1, 1);
    setBody(left, 2, 5, 2);
    CheckBox1->setChecked(core::session().AutoCode);

    Edt_Ord = edit("Edt_Ord");
    Edt_Ord->hide();
    Edt_photo = edit("Edt_photo");
    Edt_photo->hide();
    auto dateEdit = [this](const QString& name) { return criteria::dateBox(name, Panel3); };
    // A second field on the same line, behind its own label.
    auto pair = [this](const QString& label, QWidget* field) {
        auto* w = new QWidget(Panel3);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(label, w);
        l->setBuddy(field);
        h->addWidget(l);
        h->addWidget(field, 1);
        field->installEventFilter(this);
        return w;
    };
    Edt_code = edit("Edt_code");
    Edt_code->setMaxLength(15);
    ui::installKeyFilter(Edt_code, 0);
    Edt_gh = edit("Edt_gh");
    ui::selectOnFocus(Edt_code);
    ui::selectOnFocus(Edt_gh);
    Edt_name = edit("Edt_name");
    Edt_cardid = edit("Edt_cardid");
    ui::installKeyFilter(Edt_cardid, 2);
    ui::holdsSerial(Edt_cardid);
    Edt_sex = new QComboBox(Panel3);
    Edt_sex->setObjectName("Edt_sex");
    Edt_sex->addItem(QString());
    for (const auto& [code, name] : hr::sexes()) Edt_sex->addItem(name, code);
    Edt_deptno = edit("Edt_deptno");
    Edt_deptname = edit("Edt_deptname");
    Edt_zc = edit("Edt_zc");
    Edt_zcna = edit("Edt_zcna");
    Edt_zw = edit("Edt_zw");
    Edt_zwna = edit("Edt_zwna");
    Edt_Rzdate = dateEdit("Edt_Rzdate");
    Edt_zf = edit("Edt_zf");
    Edt_zfna = edit("Edt_zfna");
    Edt_htnum = edit("Edt_htnum");
    ui::installKeyFilter(Edt_htnum, 2);
    Edt_Ht = edit("Edt_Ht");
    Edt_htbdate = dateEdit("Edt_htbdate");
    Edt_htedate = dateEdit("Edt_htedate");
    Edt_zt = edit("Edt_zt");
    Edt_ztna = edit("Edt_ztna");
    Edt_bankhao = edit("Edt_bankhao");
    Edt_xueli = edit("Edt_xueli");
    Edt_xlna = edit("Edt_xlna");
    Edt_birthday = dateEdit("Edt_birthday");
    Edt_mandate = edit("Edt_mandate");
    Edt_tel = edit("Edt_tel");
    Edt_remark = edit("Edt_remark");

    // A code field with its name beside it, as one field of a line.
    auto coded = [this](QLineEdit* code, QLineEdit* name) {
        auto* w = new QWidget(Panel3);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(0, 0, 0, 0);
        code->setMaximumWidth(90);
        h->addWidget(code);
        h->addWidget(name, 1);
        code->installEventFilter(this);
        name->installEventFilter(this);
        return w;
    };
    // Two fields a line keep the card short enough for the record pages below it.
    line("编号：", Edt_code, pair("员工工号：", Edt_gh));
    line("员工名称：", Edt_name, pair("身份证号：", Edt_cardid));
    line("性    别：", Edt_sex, pair("所属部门：", coded(Edt_deptno, Edt_deptname)));
    line("职    务：", coded(Edt_zc, Edt_zcna), pair("工    种：", coded(Edt_zw, Edt_zwna)));
    line("入职时间：", Edt_Rzdate, pair("制服型号：", coded(Edt_zf, Edt_zfna)));
    line("合同期限(月)：", Edt_htnum, pair("合 同 号：", Edt_Ht));
    line("合同起始日期：", Edt_htbdate, pair("合同到期日期：", Edt_htedate));
    line("状    态：", coded(Edt_zt, Edt_ztna), pair("工资卡号：", Edt_bankhao));
    line("学    历：", coded(Edt_xueli, Edt_xlna), pair("出生日期：", Edt_birthday));
    line("登记日期：", Edt_mandate, pair("联系电话：", Edt_tel));
    line("备   注：", Edt_remark);
    static_cast<QGridLayout*>(Panel3->layout())->setVerticalSpacing(4);

    // The photo frame at the top right of the card.
    Panel_photo = new QFrame(Panel3);
    Panel_photo->setObjectName("Panel_photo");
    static_cast<QFrame*>(Panel_photo)->setFrameShape(QFrame::Box);
    Panel_photo->setFixedSize(125, 175);
    Image2 = new QLabel(QStringLiteral("双击选择图片"), Panel_photo);
    Image2->setObjectName("Image2");
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setScaledContents(true);
    Image2->setGeometry(1, 1, 123, 173);
    Image2->installEventFilter(this);
    static_cast<QGridLayout*>(Panel3->layout())->addWidget(Panel_photo, 0, 3, 7, 1, Qt::AlignTop | Qt::AlignRight);

    // The attribute page and the record lists below the card.
    PageControl1 = new QTabWidget;
    PageControl1->setObjectName("PageControl1");
    auto* attrs = new QWidget;
    auto* form = new QFormLayout(attrs);
    auto attr = [&](const QString& label, const QString& name) {
        auto* e = new QLineEdit(attrs);
        e->setObjectName(name);
        form->addRow(label, e);
        e->installEventFilter(this);
        return e;
    };
    Edt_minzu = attr("民   族：", "Edt_minzu");
    Edt_Height = attr("身 高：", "Edt_Height");
    Edt_weight = attr("体 重：", "Edt_weight");
    Edt_tjr = attr("推荐人：", "Edt_tjr");
    Edt_qq = attr("QQ/MSN：", "Edt_qq");
    Edt_address = attr("联系地址：", "Edt_address");
    Edt_htel = attr("家庭电话：", "Edt_htel");
    Edt_haddress = attr("家庭地址：", "Edt_haddress");
    Edt_lljj = new QPlainTextEdit(attrs);
    Edt_lljj->setObjectName("Edt_lljj");
    Edt_lljj->installEventFilter(this);
    form->addRow("能力简介：", Edt_lljj);
    PageControl1->addTab(attrs, "员工属性");
    grids.build(PageControl1);
    addBelow(Panel3, PageControl1, 3, 3);

    m_fields = {{"gh", Edt_gh},         {"Emp_code", Edt_code},   {"Emp_name", Edt_name},   {"Cardid", Edt_cardid},
                {"sex", Edt_sex},       {"Dept_no", Edt_deptno},  {"zc", Edt_zc},           {"zw", Edt_zw},
                {"rzDate", Edt_Rzdate}, {"zf", Edt_zf},           {"htnum", Edt_htnum},     {"ht", Edt_Ht},
                {"htbdate", Edt_htbdate}, {"htedate", Edt_htedate}, {"zt", Edt_zt},         {"bankhao", Edt_bankhao},
                {"xueli", Edt_xueli},   {"birthday", Edt_birthday}, {"tel", Edt_tel},       {"remark", Edt_remark},
                {"minzu", Edt_minzu},   {"height", Edt_Height},   {"weight", Edt_weight},   {"tjr", Edt_tjr},
                {"qq", Edt_qq},         {"address", Edt_address}, {"htel", Edt_htel},       {"haddress", Edt_haddress},
                {"lljj", Edt_lljj},     {"photo", Edt_photo},     {"ord", Edt_Ord},         {"mandate", Edt_mandate}};
    for (QWidget* w : m_fields)
        if (w != Edt_photo && w != Edt_Ord && w != Edt_mandate) m_writable << w;
    for (QLineEdit* name : {Edt_deptname, Edt_zcna, Edt_zwna, Edt_zfna, Edt_ztna, Edt_xlna, Edt_mandate})
        name->setReadOnly(true);

    // A code field shows its name whenever the code changes.
    const QList<QPair<QLineEdit*, QLineEdit*>> named{{Edt_zc, Edt_zcna}, {Edt_zw, Edt_zwna}, {Edt_zf, Edt_zfna},
                                                     {Edt_zt, Edt_ztna}, {Edt_xueli, Edt_xlna}};
    const QList<hr::CodeList> lists{hr::CodeList::Post, hr::CodeList::WorkType, hr::CodeList::Uniform,
                                    hr::CodeList::State, hr::CodeList::Education};
    for (int i = 0; i < named.size(); ++i) {
        QLineEdit* name = named[i].second;
        const hr::CodeList list = lists[i];
        connect(named[i].first, &QLineEdit::textChanged, this,
                [name, list](const QString& code) { name->setText(hr::codeName(list, code)); });
    }
    connect(Edt_deptno, &QLineEdit::textChanged, this,
            [this](const QString& code) { Edt_deptname->setText(emp::departmentName(code)); });
    // The end date follows the months the box holds once they are taken, not the keys typed.
    ui::onEntryTaken(Edt_htnum, this, [this] { contractChanged(); });
    connect(Edt_htbdate, &QDateEdit::dateChanged, this, [this] { contractChanged(); });

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* n) { treeSelected(n); });
    connect(DBGridEh1, &ResultGrid::currentRowChanged, this, [this](int row) {
        if (m_following) ShowItem(row >= 0 ? db::text(DBGridEh1->value(row, "ord")) : QString());
    });
    connect(grids.AdvStringGrid2, &LineGrid::cellChanged, this, &TfrmBaseEmployee::certificateTyped);
    grids.AdvStringGrid2->viewport()->installEventFilter(this);

    // "维护": the department window and the six code lists.
    QToolButton* wh = addToolButton("ToolButton_wh", QStringLiteral("维护"));
    PopupMenu2 = new QMenu(wh);
    PopupMenu2->setObjectName("PopupMenu2");
    for (const auto& [caption, cls] : QList<QPair<QString, QString>>{{"部门维护", "TfrmBaseDept"}, {"职务维护", "TfrmBaseDoc"},
                                                                    {"工种维护", "TfrmBaseZW"}, {"制服型号维护", "TfrmBaseZF"},
                                                                    {"状态维护", "TfrmBaseZt"}, {"学历维护", "TfrmBasexueli"},
                                                                    {"证件维护", "TfrmBaseZj"}}) {
        QAction* a = PopupMenu2->addAction(caption);
        const QString c = cls;
        connect(a, &QAction::triggered, this, [this, c] { openMaintenance(c); });
    }
    wh->setMenu(PopupMenu2);
    wh->setPopupMode(QToolButton::InstantPopup);

    setStatusText(0, QString());
    setState(EditState::Browse);
    LoadTree();
    ClearItem();
}

void TfrmBaseEmployee::openMaintenance(const QString& windowClass)
{
    if (core::WindowHost* h = core::host()) {
        h->setRedraw(false);
        if (QWidget* w = h->showMdiForm(windowClass)) w->showMaximized();
        h->refreshBorder();
        h->setRedraw(true);
    }
}

void TfrmBaseEmployee::LoadTree()
{
    const QSignalBlocker block(TreeView1);
    TreeView1->clear();
    auto* root = new QTreeWidgetItem(TreeView1, {QStringLiteral("【部门信息】")});
    FillTree(TreeView1, root, QString(), "Dept_no", "dept_name", "Parentid", "baseDept", 3, QString());
    TreeView1->expandAll();
}

void TfrmBaseEmployee::treeSelected(QTreeWidgetItem* node)
{
    if (!node) return;
    m_listDept = node->parent() ? NodeCode(node) : kNoDept;
    reopenList({}, {});
    DBGridEh1->setFocus();
}

void TfrmBaseEmployee::reopenList(const QString& locateField, const QString& value)
{
    m_following = false;
    if (m_listDept.isEmpty()) DBGridEh1->clearRows();
    else {
        const db::Stmt s = emp::listStatement(m_listDept);
        DBGridEh1->load(s.sql, s.params);
    }
    m_following = true;
    if (!locateField.isEmpty() && DBGridEh1->locate(locateField, value)) {
        ShowItem(db::text(DBGridEh1->value("ord")));
        return;
    }
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(0);
    ShowItem(DBGridEh1->rowCount() > 0 ? db::text(DBGridEh1->value(0, "ord")) : QString());
}

void TfrmBaseEmployee::ClearItem()
{
    for (QWidget* w : m_fields) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->clear();
        else if (auto* d = qobject_cast<QDateEdit*>(w)) criteria::clearDate(d);
        else if (auto* c = qobject_cast<QComboBox*>(w)) c->setCurrentIndex(0);
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->clear();
    }
    grids.reset();
}

void TfrmBaseEmployee::ShowItem(const QString& ord)
{
    const emp::Card c = emp::load(ord);
    if (c.isEmpty()) ClearItem();
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (it.value() == Edt_photo) continue;
        const QString v = c.value(it.key());
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) e->setText(v);
        else if (auto* d = qobject_cast<QDateEdit*>(it.value())) showDate(d, v);
        else if (auto* cb = qobject_cast<QComboBox*>(it.value())) cb->setCurrentIndex(qMax(0, cb->findText(v)));
        else if (auto* t = qobject_cast<QPlainTextEdit*>(it.value())) t->setPlainText(v);
    }
    grids.load(c.value("Emp_code"));
    showPhoto(c.value("photo"));
}

void TfrmBaseEmployee::showPhoto(const QString& name)
{
    hr::showPhoto(Image2, Edt_photo, name, QStringLiteral("双击选择图片"));
}

bool TfrmBaseEmployee::setPhotoFile(const QString& file)
{
    if (m_state == EditState::Browse || file.isEmpty()) return false;
    QImage img(file);
    if (img.isNull()) {
        ui::message(QStringLiteral("图片读取失败!"), QStringLiteral("提示框"), ui::Icon::Warning);
        return false;
    }
    // Kept at a size the frame and the résumé need, so that the rows stay small.
    if (img.width() > 600 || img.height() > 800) img = img.scaled(600, 800, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPEG", 75);
    m_newPhoto = bytes;
    Image2->setPixmap(QPixmap::fromImage(img));
    return true;
}

void TfrmBaseEmployee::Image2DblClick()
{
    if (m_state == EditState::Browse) return;
    setPhotoFile(ui::openFileName(QStringLiteral("选择图片"), QString(),
                                  QStringLiteral("图片 (*.jpg *.jpeg *.bmp *.png);;所有文件 (*)")));
}

void TfrmBaseEmployee::contractChanged()
{
    if (m_state == EditState::Browse) return;
    const QDate start = criteria::dateOf(Edt_htbdate);
    if (!start.isValid()) return;
    Edt_htedate->setDate(start.addMonths(ui::wholeNumber(Edt_htnum->text()).value_or(0)));
}

void TfrmBaseEmployee::pickCode(QLineEdit* field)
{
    if (m_state == EditState::Browse) return;
    if (field == Edt_deptno) {
        if (const auto code = core::pickDept({.treeDepth = 3}, this)) Edt_deptno->setText(*code);
        return;
    }
    std::unique_ptr<THrCodeChooser> chooser;
    if (field == Edt_zc) chooser = std::make_unique<TfrmBDocQ>(this);
    else if (field == Edt_zw) chooser = std::make_unique<TfrmBzwQ>(this);
    else if (field == Edt_zf) chooser = std::make_unique<TfrmBzfQ>(this);
    else if (field == Edt_zt) chooser = std::make_unique<TfrmBztQ>(this);
    else if (field == Edt_xueli) chooser = std::make_unique<TfrmBxueliQ>(this);
    if (!chooser) return;
    ui::execDialog(chooser.get());
    const QString code = chooser->Edit1->text().trimmed();
    if (chooser->Picked && !code.isEmpty()) field->setText(code);
}

void TfrmBaseEmployee::certificateTyped(int line, const QString& field)
{
    LineGrid* g = grids.AdvStringGrid2;
    if (m_inCertificate || field != "zj") return;
    const QScopedValueRollback guard(m_inCertificate, true);
    const QString code = g->text(line, "zj").trimmed();
    for (int i = 0; !code.isEmpty() && i < g->lineCount(); ++i) {
        if (i == line || g->text(i, "zj").trimmed().compare(code, Qt::CaseInsensitive) != 0) continue;
        g->setText(line, "zj", QString());
        g->setText(line, "zjname", QString());
        ui::message(QStringLiteral("该证件已存在,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Warning);
        g->setCurrent(i, "zj");
        return;
    }
    g->setText(line, "zjname", emp::certificateName(code));
}

void TfrmBaseEmployee::pickCertificates(int line)
{
    LineGrid* g = grids.AdvStringGrid2;
    TfrmBzjDuoQ chooser(this);
    chooser.findChild<QLineEdit*>("Edtcode")->setText(g->text(line, "zj").trimmed());
    ui::execDialog(&chooser);
    if (!chooser.Picked) return;
    const QScopedValueRollback guard(m_inCertificate, true);
    int target = line;
    for (const auto& pick : chooser.picks()) {
        const QString code = pick.value("code").trimmed();
        if (code.isEmpty()) continue;
        for (int i = 0; i < g->lineCount(); ++i) {
            if (g->text(i, "zj").trimmed().compare(code, Qt::CaseInsensitive) != 0) continue;
            ui::message(QStringLiteral("证件%1与第%2行重复").arg(code).arg(i + 1), QStringLiteral("提示框"), ui::Icon::Warning);
            g->setCurrent(i, "zj");
            return;
        }
        if (target >= g->lineCount()) g->setLineCount(target + 1);
        g->setText(target, "zj", code);
        g->setText(target, "zjname", pick.value("codename"));
        ++target;
    }
}

emp::Card TfrmBaseEmployee::card() const
{
    emp::Card c;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        if (auto* e = qobject_cast<QLineEdit*>(it.value())) c.insert(it.key(), e->text().trimmed());
        else if (auto* d = qobject_cast<QDateEdit*>(it.value()))
            c.insert(it.key(), criteria::dateOf(d).toString("yyyy-MM-dd"));   // empty when no date
        else if (auto* cb = qobject_cast<QComboBox*>(it.value())) c.insert(it.key(), cb->currentText().trimmed());
        else if (auto* t = qobject_cast<QPlainTextEdit*>(it.value())) c.insert(it.key(), t->toPlainText().trimmed());
    }
    return c;
}

void TfrmBaseEmployee::applyState(bool browsing)
{
    TRecordFrame::applyState(browsing);
    if (!TreeView1) return;
    TreeView1->setEnabled(browsing);
    DBGridEh1->setEnabled(browsing);
    for (QWidget* w : m_writable) {
        if (auto* e = qobject_cast<QLineEdit*>(w)) e->setReadOnly(browsing);
        else if (auto* d = qobject_cast<QDateEdit*>(w)) d->setReadOnly(browsing);
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w)) t->setReadOnly(browsing);
        else w->setEnabled(!browsing);
    }
    // The code and the job number of a saved employee never change.
    if (m_state == EditState::Edit) {
        Edt_code->setReadOnly(true);
        Edt_gh->setReadOnly(true);
    }
    grids.setEditable(!browsing);
}

QWidget* TfrmBaseEmployee::fieldWidget(int field) const
{
    switch (field) {
    case emp::FGh: return Edt_gh;
    case emp::FCode: return Edt_code;
    case emp::FName: return Edt_name;
    case emp::FDept: return Edt_deptno;
    case emp::FBank: return Edt_bankhao;
    case emp::FRzDate: return Edt_Rzdate;
    case emp::FHtnum: return Edt_htnum;
    default: return nullptr;
    }
}

void TfrmBaseEmployee::SpeedButtonAddClick()
{
    setState(EditState::Insert);
    for (QLineEdit* e : {Edt_Ord, Edt_gh, Edt_code, Edt_name, Edt_cardid, Edt_Ht, Edt_bankhao}) e->clear();
    const QDate today = db::serverNow().date();
    Edt_mandate->setText(today.toString("yyyy-MM-dd"));
    Edt_Rzdate->setDate(today);
    QTreeWidgetItem* node = TreeView1->currentItem();
    if (Edt_deptno->text().trimmed().isEmpty() && node && node->parent()) Edt_deptno->setText(NodeCode(node));
    if (CheckBox1->isChecked()) {
        const QString code = emp::proposeCode();
        Edt_code->setText(code);
        Edt_gh->setText(code);
    }
    Edt_gh->setFocus();
    Edt_photo->clear();
    Image2->clear();
    Image2->setText(QStringLiteral("双击选择图片"));
    m_newPhoto.clear();
    grids.reset();
    for (QLineEdit* e : {Edt_minzu, Edt_Height, Edt_weight, Edt_tjr, Edt_qq, Edt_address, Edt_htel, Edt_haddress}) e->clear();
    Edt_lljj->clear();
}

void TfrmBaseEmployee::SpeedButtonEditClick()
{
    if (Edt_code->text().trimmed().isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的员工无法修改信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    m_newPhoto.clear();
    Edt_name->setFocus();
}

void TfrmBaseEmployee::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    const emp::Card c = card();
    if (auto r = emp::checkSave(m_state, c, core::session().UserMode.CheckRzDate, Edt_mandate->text())) {
        refuse(*r);
        return;
    }
    emp::SaveResult saved;
    try {
        saved = emp::save(m_state, c, grids.allRows(), {.name = Edt_photo->text(), .jpeg = m_newPhoto});
    } catch (const db::DbError& e) {
        refuse(emp::saveError(e), Edt_code);
        return;
    }
    m_newPhoto.clear();
    Edt_photo->setText(saved.photo);
    setState(EditState::Browse);
    reopenList("Emp_code", c.value("Emp_code"));
    // An employee outside the listed branch is read back by its code, so that its record rows
    // carry their keys.
    if (db::text(DBGridEh1->value("Emp_code")).compare(c.value("Emp_code"), Qt::CaseInsensitive) != 0) {
        // No list row stands for it: a click on any row then shows that row.
        m_following = false;
        DBGridEh1->setCurrentIndex(QModelIndex());
        m_following = true;
        ShowItem(saved.ord);
    }
}

void TfrmBaseEmployee::SpeedButtonCancelClick()
{
    if (m_state == EditState::Browse) return;
    if (!ui::ask(QStringLiteral("是否确认放弃保存数据"), QStringLiteral("提示框"))) return;
    setState(EditState::Browse);
    m_newPhoto.clear();
    if (Edt_Ord->text().trimmed().isEmpty()) Edt_Ord->setText(emp::lastOrd());
    Edt_photo->clear();
    ShowItem(Edt_Ord->text());
}

void TfrmBaseEmployee::SpeedButtonDeleteClick()
{
    const QString code = Edt_code->text().trimmed();
    if (code.isEmpty()) {
        ui::message(QStringLiteral("没有选中相应的员工无法删除信息"), QStringLiteral("提示信息"), ui::Icon::Info);
        return;
    }
    QString bRet;
    emp::p_delemployee(code, bRet);
    if (bRet == "1") {
        ui::message(QStringLiteral("该记录已生效，无法删除！"), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    if (ui::message(QStringLiteral("确定删除“%1”员工吗？").arg(code), QStringLiteral("询问框"), ui::Icon::Question,
                    ui::Buttons::OkCancel) != ui::Answer::Ok)
        return;
    try {
        emp::remove(Edt_Ord->text(), code);
    } catch (const db::DbError& e) {
        ui::message(core::deleteErrorText(e), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    reopenList({}, {});
}

void TfrmBaseEmployee::SpeedButtonRefreshClick()
{
    const QString ord = Edt_Ord->text().trimmed();
    {
        const QSignalBlocker block(TreeView1);
        LoadTree();
    }
    reopenList("ord", ord);
}

void TfrmBaseEmployee::SpeedButtonFirstClick()
{
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(0);
}
void TfrmBaseEmployee::SpeedButtonUpClick()
{
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(qMax(0, DBGridEh1->currentRow() - 1));
}
void TfrmBaseEmployee::SpeedButtonNextClick()
{
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(qMin(DBGridEh1->rowCount() - 1, DBGridEh1->currentRow() + 1));
}
void TfrmBaseEmployee::SpeedButtonLastClick()
{
    if (DBGridEh1->rowCount() > 0) DBGridEh1->setCurrentRow(DBGridEh1->rowCount() - 1);
}
void TfrmBaseEmployee::SpeedButtonExcelClick() { DBGridToExcel(DBGridEh1, QStringLiteral("员工维护"), 3); }

bool TfrmBaseEmployee::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Image2) {
            Image2DblClick();
            return true;
        }
        if (auto* field = qobject_cast<QLineEdit*>(o);
            field && (field == Edt_deptno || field == Edt_zc || field == Edt_zw || field == Edt_zf || field == Edt_zt
                      || field == Edt_xueli)) {
            pickCode(field);
            return true;
        }
        if (o == grids.AdvStringGrid2->viewport() && m_state != EditState::Browse) {
            const QModelIndex at = grids.AdvStringGrid2->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
            if (at.isValid() && grids.AdvStringGrid2->fieldOf(at.column()) == "zj") {
                pickCertificates(at.row());
                return true;
            }
        }
    }
    // Enter in the abilities moves on instead of starting a new line.
    if (o == Edt_lljj && movesOn(e)) {
        focusNextChild();
        return true;
    }
    return TRecordFrame::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TfrmBaseEmployee, Mdi);
// Opened from here, without a menu entry of their own: they work under this window's rights.
QR_WINDOW_RIGHTS_FROM(TfrmBaseZW, TfrmBaseEmployee);
QR_WINDOW_RIGHTS_FROM(TfrmBaseDoc, TfrmBaseEmployee);
QR_WINDOW_RIGHTS_FROM(TfrmBaseZF, TfrmBaseEmployee);
QR_WINDOW_RIGHTS_FROM(TfrmBaseZt, TfrmBaseEmployee);
QR_WINDOW_RIGHTS_FROM(TfrmBasexueli, TfrmBaseEmployee);
QR_WINDOW_RIGHTS_FROM(TfrmBaseZj, TfrmBaseEmployee);
