#include "pos/PosBillQueryForm.h"
#include "core/WindowRegistry.h"
#include "families/chooser/ListChooser.h"
#include "families/chooser/Pick.h"
#include "families/query/CodesBox.h"
#include "families/query/CriteriaBoxes.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/ResultGrid.h"
#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <memory>

using namespace pos::billquery;

namespace {

QDateTime minuteOf(const QDateTimeEdit* d)
{
    return d->dateTime() == d->minimumDateTime() ? QDateTime() : d->dateTime();
}

// A chooser of another subsystem by its class: its Edit1 once the user confirmed a pick.
template <class Chooser>
std::optional<core::Picked> runChooser(const QString& className, QWidget* parent)
{
    std::unique_ptr<QWidget> w(core::createWindow(className, parent));
    auto* c = qobject_cast<Chooser*>(w.get());
    if (!c) return std::nullopt;
    return pickers::run(*c);
}

}

PosBillQueryForm::PosBillQueryForm(Desk desk, QWidget* parent) : TQueryForm(descriptor(desk), parent), m_desk(desk)
{
    const bool retail = desk == Desk::Retail;
    DTPorderdate = criteria::minuteBox("DTPorderdate", false);
    DTPorderDate2 = criteria::minuteBox("DTPorderDate2", true);
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edtmat_lb = new query::CodesBox("Edtmat_lb", [retail](QWidget* p) {
        return retail ? core::pick(core::GoodsCategoriesPick{.treeDepth = 2}, p)
                      : core::pick(core::ServiceCategoriesPick{.treeDepth = 2}, p);
    });
    Edt_GG = textBox("Edt_GG");
    Edt_Unit = textBox("Edt_Unit");
    addCriterion(QStringLiteral("日   期："), DTPorderdate);
    addCriterion(QStringLiteral("至"), DTPorderDate2);
    addCriterion(retail ? QStringLiteral("区    域：") : QStringLiteral("场地区域："), Edt_quyu);
    addCriterion(retail ? QStringLiteral("物料类别：") : QStringLiteral("项目类别："), Edtmat_lb);
    addCriterion(QStringLiteral("规    格："), Edt_GG);
    addCriterion(QStringLiteral("单    位："), Edt_Unit);
    auto check = [this](const char* name, const QString& text, bool on) {
        auto* c = new QCheckBox(text);
        c->setObjectName(name);
        c->setChecked(on);
        addCriterion(QString(), c);
        return c;
    };
    ckb_orderdate = check("ckb_orderdate", QStringLiteral("显示日期"), true);
    ckb_counterno = check("ckb_counterno", QStringLiteral("显示场地"), true);
    ckb_cardid = check("ckb_cardid", QStringLiteral("显示会员"), true);
    ckb_Mx = check("ckb_Mx", QStringLiteral("显示明细"), false);
    connect(ckb_Mx, &QCheckBox::clicked, this, &PosBillQueryForm::ckb_MxClick);

    // 保存 chooses the line columns shown; 载入 is there and does nothing.
    QToolButton* save = addCriteriaButton(QStringLiteral("保存"), "Sbtn_Save", 1);
    connect(save, &QToolButton::clicked, this, [this] { ui::GridColumnFilter(lineGrid()); });
    addCriteriaButton(QStringLiteral("载入"), "Sbtn_Load", 2);

    auto* goods = box<QLineEdit>("Edt_MatNo");
    onDoubleClick(goods, [this, goods, retail] {
        const auto got = retail ? core::pick(core::GoodsPick{}, this) : runChooser<TChooserDialog>("TfrmXM_infoQ", this);
        if (got) goods->setText(got->code);
    });
    auto* card = box<QLineEdit>("Edt_cardid");
    onDoubleClick(card, [this, card] {
        if (const auto got = core::pick(core::CardPick{.lostAndStoppedToo = true}, this)) {
            card->setText(got->code.trimmed());
            box<QLineEdit>("Edt_cdname")->setText(got->name.trimmed());
        }
    });
}

Criteria PosBillQueryForm::criteria() const
{
    auto text = [this](const char* name) {
        const auto* e = box<QLineEdit>(name);
        return e ? e->text().trimmed() : QString();
    };
    auto date = [this](const char* name) { return dateOf(box<QDateEdit>(name)); };
    const auto* on = box<QCheckBox>("ckb1");
    const auto* off = box<QCheckBox>("ckb2");
    return {.audited = on && on->isChecked(),
            .unaudited = off && off->isChecked(),
            .lsh = text("Edt_lsh"),
            .from = minuteOf(DTPorderdate),
            .to = minuteOf(DTPorderDate2),
            .man = text("Edt_man"),
            .checkMan = text("Edt_checkMan"),
            .madeFrom = date("DTPmandate"),
            .madeTo = date("DTPmandate2"),
            .checkedFrom = date("DTPcheckdate"),
            .checkedTo = date("DTPcheckdate2"),
            .store = text("Edt_storeno"),
            .site = text("Edt_custno"),
            .areas = Edt_quyu->codes(),
            .card = text("Edt_cardid"),
            .holder = text("Edt_cdname"),
            .tel = text("Edt_tel"),
            .goods = text("Edt_MatNo"),
            .categories = Edtmat_lb->codes(),
            .gg = Edt_GG->text().trimmed(),
            .unit = Edt_Unit->text().trimmed()};
}

void PosBillQueryForm::ckb_MxClick()
{
    for (QCheckBox* c : {ckb_orderdate, ckb_counterno, ckb_cardid}) c->setEnabled(!ckb_Mx->isChecked());
}

db::Stmt PosBillQueryForm::statement() const { return heads(m_desk, criteria()); }

void PosBillQueryForm::fill()
{
    // A new list of bills: the lines of the last one clicked no longer belong to it.
    lineGrid()->clearRows();
    TQueryForm::fill();
}

db::Stmt PosBillQueryForm::linesStatement(const QString& lsh) const { return lines(m_desk, lsh); }

void PosBillQueryForm::clearCriteria()
{
    TQueryForm::clearCriteria();
    clearDate(DTPorderdate);
    clearDate(DTPorderDate2);
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edt_quyu, Edtmat_lb, Edt_GG, Edt_Unit}) e->clear();
}
