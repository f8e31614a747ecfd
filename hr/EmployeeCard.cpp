#include "hr/EmployeeCard.h"
#include "hr/Employee.h"
#include "hr/EmployeeQuery.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QVBoxLayout>

namespace emp = hr::emp;

namespace {
// Card lines: label, field, the card column it shows.
struct CardLine {
    const char* label;
    const char* name;
    const char* column;
};
const CardLine kLines[] = {
    {"工    号：", "Edt_gh", "gh"},           {"员工编码：", "Edt_code", "Emp_code"},
    {"员工名称：", "Edt_name", "Emp_name"},   {"身份证号：", "Edt_cardid", "Cardid"},
    {"性    别：", "Edt_sex", "sex"},         {"所属部门：", "Edt_deptno", "Dept_no"},
    {"职    务：", "Edt_zc", "zc"},           {"工    种：", "Edt_zw", "zw"},
    {"入职时间：", "Edt_Rzdate", "rzDate"},   {"制服型号：", "Edt_zf", "zf"},
    {"合同期限(月)：", "Edt_htnum", "htnum"}, {"合 同 号：", "Edt_Ht", "ht"},
    {"合同签定日期：", "Edt_htbdate", "htbdate"}, {"合同到期日期：", "Edt_htedate", "htedate"},
    {"状    态：", "Edt_zt", "zt"},           {"工资卡号：", "Edt_bankhao", "bankhao"},
    {"学    历：", "Edt_xueli", "xueli"},     {"出生日期：", "Edt_birthday", "birthday"},
    {"登记日期：", "Edt_mandate", "mandate"}, {"联系电话：", "Edt_tel", "tel"},
    {"备    注：", "Edt_remark", "remark"},
};
const CardLine kAttrs[] = {
    {"民   族：", "Edt_minzu", "minzu"}, {"身 高：", "Edt_Height", "height"},   {"体 重：", "Edt_weight", "weight"},
    {"推荐人：", "Edt_tjr", "tjr"},       {"QQ/MSN：", "Edt_qq", "qq"},         {"联系地址：", "Edt_address", "address"},
    {"家庭电话：", "Edt_htel", "htel"},   {"家庭地址：", "Edt_haddress", "haddress"},
};
// The name beside a code field.
const QMap<QString, QString> kNames{{"Edt_deptno", "Edt_deptname"}, {"Edt_zc", "Edt_zcna"}, {"Edt_zw", "Edt_zwna"},
                                    {"Edt_zf", "Edt_zfna"},         {"Edt_zt", "Edt_ztna"}, {"Edt_xueli", "Edt_xlna"}};
}

EmployeeCard::EmployeeCard(QWidget* parent) : QWidget(parent)
{
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    auto* top = new QWidget(this);
    auto* grid = new QGridLayout(top);
    auto make = [this](QWidget* parent, const QString& name) {
        auto* e = new QLineEdit(parent);
        e->setObjectName(name);
        e->setReadOnly(true);
        m_edits.insert(name, e);
        return e;
    };
    int row = 0;
    for (const CardLine& l : kLines) {
        const int r = row / 2, c = (row % 2) * 3;
        grid->addWidget(new QLabel(QString::fromUtf8(l.label), top), r, c, Qt::AlignRight);
        QLineEdit* e = make(top, l.name);
        if (kNames.contains(l.name)) {
            auto* box = new QWidget(top);
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            e->setMaximumWidth(70);
            h->addWidget(e);
            h->addWidget(make(box, kNames.value(l.name)), 1);
            grid->addWidget(box, r, c + 1);
        } else {
            grid->addWidget(e, r, c + 1);
        }
        ++row;
    }
    make(top, "Edt_Ord")->hide();
    make(top, "Edt_photo")->hide();
    auto* frame = new QFrame(top);
    frame->setObjectName("Panel_photo");
    frame->setFrameShape(QFrame::Box);
    frame->setFixedSize(125, 175);
    Image2 = new QLabel(frame);
    Image2->setObjectName("Image2");
    Image2->setScaledContents(true);
    Image2->setGeometry(1, 1, 123, 173);
    grid->addWidget(frame, 0, 6, 8, 1, Qt::AlignTop | Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    v->addWidget(top);

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName("PageControl2");
    auto* attrs = new QWidget;
    auto* form = new QFormLayout(attrs);
    for (const CardLine& l : kAttrs) form->addRow(QString::fromUtf8(l.label), make(attrs, l.name));
    Edt_lljj = new QPlainTextEdit(attrs);
    Edt_lljj->setObjectName("Edt_lljj");
    Edt_lljj->setReadOnly(true);
    form->addRow("能力简介：", Edt_lljj);
    PageControl2->addTab(attrs, "员工属性");
    grids.build(PageControl2, "StrGrid2");
    grids.setEditable(false);
    for (const auto& page : hr::query::historyPages()) {
        auto* g = new ResultGrid(PageControl2);
        g->setObjectName("history_" + page.caption);
        g->setColumns(page.columns);
        g->setFooterVisible(true);
        PageControl2->addTab(g, page.caption);
        history << g;
        m_loadedFor << QString();
    }
    connect(PageControl2, &QTabWidget::currentChanged, this, [this] { LoadHistoryPage(); });
    v->addWidget(PageControl2, 1);
}

QLineEdit* EmployeeCard::edit(const QString& objectName) const { return m_edits.value(objectName); }
QString EmployeeCard::field(const QString& objectName) const
{
    QLineEdit* e = edit(objectName);
    return e ? e->text().trimmed() : QString();
}
QString EmployeeCard::photoName() const { return field("Edt_photo"); }
QString EmployeeCard::code() const { return field("Edt_code"); }

void EmployeeCard::ClearItem()
{
    for (QLineEdit* e : m_edits)
        if (e->objectName() != "Edt_photo") e->clear();
    Edt_lljj->clear();
    grids.reset();
}

void EmployeeCard::ShowItem(const QString& ord)
{
    const emp::Card c = emp::load(ord);
    ClearItem();
    for (const CardLine& l : kLines) edit(l.name)->setText(c.value(l.column));
    for (const CardLine& l : kAttrs) edit(l.name)->setText(c.value(l.column));
    edit("Edt_Ord")->setText(c.value("ord"));
    Edt_lljj->setPlainText(c.value("lljj"));
    const auto names = hr::query::cardNames(c.value("Dept_no"), c.value("zc"), c.value("zw"), c.value("zf"), c.value("zt"),
                                            c.value("xueli"));
    edit("Edt_deptname")->setText(names.dept);
    edit("Edt_zcna")->setText(names.zc);
    edit("Edt_zwna")->setText(names.zw);
    edit("Edt_zfna")->setText(names.zf);
    edit("Edt_ztna")->setText(names.zt);
    edit("Edt_xlna")->setText(names.xueli);
    grids.load(c.value("Emp_code"));
    showPhoto(c.value("photo"));
    LoadHistoryPage();
}

void EmployeeCard::showPhoto(const QString& name) { hr::showPhoto(Image2, edit("Edt_photo"), name); }

ResultGrid* EmployeeCard::loadHistory(int page)
{
    if (page < 0 || page >= history.size()) return nullptr;
    const QString c = code();
    ResultGrid* g = history[page];
    if (c.isEmpty()) return g;
    if (m_loadedFor[page].compare(c, Qt::CaseInsensitive) == 0 && g->rowCount() > 0) return g;
    const db::Stmt s = hr::query::historyStatement(page, c);
    g->load(s.sql, s.params);
    m_loadedFor[page] = c;
    return g;
}

void EmployeeCard::LoadHistoryPage()
{
    loadHistory(hr::query::historyPageOf(PageControl2->tabText(PageControl2->currentIndex())));
}
