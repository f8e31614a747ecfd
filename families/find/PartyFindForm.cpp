#include "families/find/PartyFindForm.h"
#include "platform/ui/ReadOnlyBox.h"
#include "families/query/CriteriaBoxes.h"
#include "core/Pickers.h"
#include "platform/ui/Msg.h"
#include "platform/ui/TitleStrip.h"
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace {

QLineEdit* edit(QWidget* parent, const QString& name, bool readOnly = false)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

QComboBox* choice(QWidget* parent, const QString& name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    c->addItems(items);
    return c;
}

using criteria::addRow;

}

TPartyFindDialog::TPartyFindDialog(PartyFindDesc desc, QWidget* parent) : QDialog(parent), m_desc(std::move(desc))
{
    setObjectName("TPartyFindDialog");
    setWindowTitle(m_desc.caption);
    resize(m_desc.size);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 8);
    auto* strip = new QWidget(this);
    strip->setObjectName("Panel1");
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    PanelTitle = new QLabel(m_desc.caption, strip);
    PanelTitle->setObjectName("Panel2");
    PanelTitle->setIndent(8);
    stripLayout->addWidget(PanelTitle);
    SetPanelTitle(strip, PanelTitle);
    top->addWidget(strip);

    auto* body = new QWidget(this);
    auto* g = new QGridLayout(body);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    Edt_no = edit(body, "Edt_no");
    Edt_name = edit(body, "Edt_name");
    Edt_quyu = edit(body, "Edt_quyu");
    Edt_qyname = edit(body, "Edt_qyname", true);
    DBLKCB_Dlev = choice(body, "DBLKCB_Dlev", {});
    Edt_dlevna = edit(body, "Edt_dlevna", true);
    Edt_tel = edit(body, "Edt_tel");
    Edt_address = edit(body, "Edt_address");
    Edt_Remark = edit(body, "Edt_Remark");
    cbbStatic = choice(body, "cbbStatic", {QString(), QStringLiteral("可用"), QStringLiteral("停用")});
    Edt_code = edit(body, "Edt_code");
    Edt_LB = edit(body, "Edt_LB");
    Edt_lbna = edit(body, "Edt_lbna", true);
    Edt_SetMealNo = edit(body, "Edt_SetMealNo");
    Edt_SetMealName = edit(body, "Edt_SetMealName", true);
    Edt_psDate = edit(body, "Edt_psDate", true);
    Edt_psDay = edit(body, "Edt_psDay");
    Edt_psDay->hide();

    addRow(g, QStringLiteral("编   码："), Edt_no);
    addRow(g, QStringLiteral("名   称："), Edt_name);
    addRow(g, QStringLiteral("区   域："), Edt_quyu, Edt_qyname);
    addRow(g, QStringLiteral("等   级："), DBLKCB_Dlev, Edt_dlevna);
    addRow(g, QStringLiteral("联系电话："), Edt_tel);
    addRow(g, QStringLiteral("联系地址:"), Edt_address);
    addRow(g, QStringLiteral("备   注:"), Edt_Remark);
    addRow(g, QStringLiteral("是否停用:"), cbbStatic);
    addRow(g, QStringLiteral("助记 码："), Edt_code);
    addRow(g, QStringLiteral("类  别："), Edt_LB, Edt_lbna);
    QGridLayout* rest = g;
    m_shownRows = g;
    // A site's find shows its warehouse and daily-items criteria among the others.
    QGridLayout* siteRows = m_desc.siteCriteria ? g : nullptr;
    if (m_desc.morePanel) {
        PanelMore = new QWidget(this);
        PanelMore->setObjectName("PanelMore");
        rest = new QGridLayout(PanelMore);
        rest->setContentsMargins(0, 0, 0, 0);
        cbb_stype = choice(PanelMore, "cbb_stype", {QString(), "自营店", "加盟店", "办事处", "代理商"});
        Cmbb_season = choice(PanelMore, "Cmbb_season", {QString(), "总公司", "办事处"});
        Edt_Qdno = edit(PanelMore, "Edt_Qdno");
        Edt_qdna = edit(PanelMore, "Edt_qdna", true);
        DTP_begin = criteria::dateBox("DTP_begin", PanelMore);
        DTP_end = criteria::dateBox("DTP_end", PanelMore);
        Edt_area = edit(PanelMore, "Edt_area");
        Edt_manager = edit(PanelMore, "Edt_manager");
        Cmbb_DayXM = choice(PanelMore, "Cmbb_DayXM", {QString(), "否", "是"});
        addRow(rest, QStringLiteral("性   质："), cbb_stype);
        addRow(rest, QStringLiteral("供货渠道："), Cmbb_season);
        addRow(siteRows ? siteRows : rest, QStringLiteral("管理渠道："), Edt_Qdno, Edt_qdna);
        Edt_Qdno->installEventFilter(this);
        addRow(rest, QStringLiteral("成立日期："), DTP_begin, DTP_end);
        addRow(rest, QStringLiteral("面积(m2)："), Edt_area);
        addRow(rest, QStringLiteral("Buyer："), Edt_manager);
        // The name of the management channel: a warehouse, or an office when a channel is chosen.
        connect(Edt_Qdno, &QLineEdit::textChanged, this, [this](const QString& code) {
            Edt_qdna->setText(partyfind::lookupName(Cmbb_season->currentIndex() > 0 ? partyfind::Name::Office
                                                                                    : partyfind::Name::Store,
                                                    code));
        });
    }
    addRow(rest, QStringLiteral("套   餐："), Edt_SetMealNo, Edt_SetMealName);
    addRow(rest, QStringLiteral("配送日期："), Edt_psDate);
    if (m_desc.morePanel) {
        addRow(siteRows ? siteRows : rest, QStringLiteral("每日项目："), Cmbb_DayXM);
        PanelMore->hide();
    }
    top->addWidget(body);
    if (PanelMore) top->addWidget(PanelMore);
    top->addStretch(1);

    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("查询"), this);
    BitBtn2 = new QPushButton(QStringLiteral("清空"), this);
    BitBtn3 = new QPushButton(QStringLiteral("退出"), this);
    BitBtn1->setObjectName("BitBtn1");
    BitBtn2->setObjectName("BitBtn2");
    BitBtn3->setObjectName("BitBtn3");
    BitBtn1->setDefault(true);
    buttons->addStretch(1);
    for (QPushButton* b : {BitBtn1, BitBtn2, BitBtn3}) buttons->addWidget(b);
    buttons->addStretch(1);
    top->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TPartyFindDialog::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TPartyFindDialog::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TPartyFindDialog::BitBtn3Click);

    using partyfind::Name;
    using partyfind::lookupName;
    connect(Edt_quyu, &QLineEdit::textChanged, this, [this](const QString& c) { Edt_qyname->setText(lookupName(Name::Area, c)); });
    connect(Edt_LB, &QLineEdit::textChanged, this, [this](const QString& c) { Edt_lbna->setText(lookupName(Name::PartyType, c)); });
    connect(Edt_SetMealNo, &QLineEdit::textChanged, this,
            [this](const QString& c) { Edt_SetMealName->setText(lookupName(Name::SetMeal, c)); });
    connect(DBLKCB_Dlev, &QComboBox::currentIndexChanged, this, [this](int) {
        Edt_dlevna->setText(lookupName(Name::Level, DBLKCB_Dlev->currentData().toString()));
    });
    for (QLineEdit* e : {Edt_quyu, Edt_LB, Edt_SetMealNo, Edt_psDate}) e->installEventFilter(this);
    // The days are picked, never typed; Backspace empties them.
    ui::chosenOnlyBox(Edt_psDate, [] { return QStringLiteral("配送日期只能双击选择,不能输入！"); });
    connect(Edt_psDate, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty()) Edt_psDay->clear();
    });
    fillLevels();
}

void TPartyFindDialog::fillLevels()
{
    DBLKCB_Dlev->addItem(QString(), QString());
    for (const auto& [lev, name] : partyfind::levels()) DBLKCB_Dlev->addItem(lev + "  " + name, lev);
}

bool TPartyFindDialog::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonDblClick) {
        if (o == Edt_quyu) fill(Edt_quyu, core::pick(core::AreaPick{.treeDepth = 3}, this));
        else if (o == Edt_LB) fill(Edt_LB, core::pick(core::PartyCategoryPick{.treeDepth = 2}, this));
        else if (o == Edt_SetMealNo) pickSetMeal();
        else if (o == Edt_psDate) pickDays();
        else if (o == Edt_Qdno && Edt_Qdno) pickStore();
        else return QDialog::eventFilter(o, e);
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void TPartyFindDialog::fill(QLineEdit* target, const std::optional<core::Picked>& got)
{
    if (got) target->setText(got->code);
}

void TPartyFindDialog::pickSetMeal()
{
    const auto got = core::pick(core::SetMealTemplatePick{}, this);
    if (!got) return;
    Edt_SetMealNo->setText(got->code);
    Edt_SetMealName->setText(got->name);
}

void TPartyFindDialog::pickStore()
{
    // Only while no supply channel is chosen, except in a site's find, which never has one.
    if (!m_desc.siteCriteria && Cmbb_season->currentIndex() > 0) return;
    fill(Edt_Qdno, core::pick(core::StorePick{}, this));
}

void TPartyFindDialog::hideDayItemCriterion()
{
    if (!Cmbb_DayXM) return;
    Cmbb_DayXM->setCurrentIndex(0);
    Cmbb_DayXM->hide();
    const int at = m_shownRows->indexOf(Cmbb_DayXM);
    if (at < 0) return;
    int row = 0, col = 0, rs = 0, cs = 0;
    m_shownRows->getItemPosition(at, &row, &col, &rs, &cs);
    if (QLayoutItem* label = m_shownRows->itemAtPosition(row, 0))
        if (label->widget()) label->widget()->hide();
}

void TPartyFindDialog::pickDays()
{
    const auto got = core::pick(core::WeekdaysPick{}, this);
    if (!got) return;
    Edt_psDate->setText(got->name);
    Edt_psDay->setText(got->code);
}

partyfind::Criteria TPartyFindDialog::criteria() const
{
    partyfind::Criteria c{
        .tel = Edt_tel->text(),
        .code = Edt_code->text(),
        .counterNo = Edt_no->text(),
        .counterName = Edt_name->text(),
        .lb = Edt_LB->text(),
        .quyu = Edt_quyu->text(),
        .level = DBLKCB_Dlev->currentData().toString(),
        .address = Edt_address->text(),
        .remark = Edt_Remark->text(),
        .stopped = cbbStatic->currentIndex(),
        .setMealNo = Edt_SetMealNo->text(),
        .setMealName = Edt_SetMealName->text(),
        .psDays = Edt_psDay->text(),
        .psDate = Edt_psDate->text(),
    };
    if (PanelMore) {
        c.area = Edt_area->text();
        c.manager = Edt_manager->text();
        c.stype = cbb_stype->currentIndex();
        c.supply = Cmbb_season->currentIndex();
        c.qdNo = Edt_Qdno->text();
        c.clFrom = criteria::dateOf(DTP_begin);
        c.clTo = criteria::dateOf(DTP_end);
        c.dayItem = Cmbb_DayXM->currentIndex();
    }
    return c;
}

void TPartyFindDialog::BitBtn1Click()
{
    FindWhere = partyfind::where(criteria());
    Picked = 1;
    accept();
}

void TPartyFindDialog::BitBtn2Click()
{
    for (QLineEdit* e : {Edt_no, Edt_name, Edt_LB, Edt_lbna, Edt_quyu, Edt_qyname, Edt_dlevna, Edt_tel, Edt_address,
                         Edt_Remark, Edt_SetMealNo, Edt_SetMealName, Edt_psDate, Edt_psDay})
        e->clear();
    if (!m_desc.clearKeepsCode) Edt_code->clear();
    DBLKCB_Dlev->setCurrentIndex(0);
    cbbStatic->setCurrentIndex(0);
    if (PanelMore) {
        // 性质 and 每日项目 stay as they are.
        for (QLineEdit* e : {Edt_Qdno, Edt_qdna, Edt_area, Edt_manager}) e->clear();
        Cmbb_season->setCurrentIndex(0);
        criteria::clearDate(DTP_begin);
        criteria::clearDate(DTP_end);
    }
}

void TPartyFindDialog::BitBtn3Click()
{
    Picked = 0;
    reject();
}
