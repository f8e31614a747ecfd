/*
 * Shows gift stock by place, site, gift, category and type. The constructor builds the criteria
 * widgets and links each code edit to its name edit, so the names refresh by themselves. For a
 * query, statement() collects the widgets' state through criteria(), switches the site columns to
 * suit it and passes the criteria on to gifts::stock::statement, which holds the query rules.
 * Labels and the points column depend on the session's switches as they stand when the window is
 * built.
 */
#include "gifts/UfrmLP_KC.h"
#include "gifts/UfrmLPLbQ.h"
#include "families/chooser/Pick.h"
#include "families/picklist/PickList.h"
#include "core/Pickers.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/ResultGrid.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

QR_REGISTER_WINDOW(TfrmLP_KC, Mdi);

namespace gs = gifts::stock;

namespace {
// Shown only while the sites are listed one by one.
const QStringList kSiteColumns{"Counterno", "Countername"};

// The configured name of the desk, or a fixed default when the switch is empty; it heads the site
// name column.
QString deskName()
{
    const QString n = core::session().Switches.CashDeskName;
    return n.isEmpty() ? QStringLiteral("收银台") : n;
}
}

QueryDesc TfrmLP_KC::descriptor()
{
    // The sum argument decides only the footer: jf and num get a total, the unit price dj gets
    // none.
    const auto number = [](const QString& field, const QString& title, const QString& format, bool sum) {
        return GridColumn{.field = field, .title = title, .kind = GridColumn::Number, .format = format, .width = 70,
                          .footer = sum ? GridColumn::Sum : GridColumn::NoFooter};
    };
    // Kept apart from the column list so that its visibility can follow the session switch. The
    // switch is read when the descriptor is made, so a later change does not reach a window
    // already open.
    GridColumn jf = number("jf", QStringLiteral("积分"), "#.##", true);
    jf.visible = core::session().Switches.LpJfVisible;
    // The four text columns, Counterno to lp_name, come first and agree with exportTextColumns =
    // 4; a column added or moved among them affects that count. Both site columns start hidden
    // because the warehouse is the initial place.
    return {
        .caption = QStringLiteral("礼品库存"),
        .objectName = "frmLP_KC",
        .columns = {{.field = "Counterno", .title = QStringLiteral("代码"), .width = 70, .visible = false},
                    {.field = "Countername", .title = deskName() + QStringLiteral("名称"), .width = 120, .visible = false},
                    {.field = "lp_no", .title = QStringLiteral("礼品编码"), .width = 90, .footer = GridColumn::Count},
                    {.field = "lp_name", .title = QStringLiteral("礼品名称"), .width = 140},
                    number("dj", QStringLiteral("单价"), "0.00", false),
                    jf,
                    number("num", QStringLiteral("数量"), "0.##", true)},
        .exportTextColumns = 4,
        .exportNeedsPrintRight = false,
    };
}

TfrmLP_KC::TfrmLP_KC(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    rbtn1 = new QRadioButton(QStringLiteral("仓库"));
    rbtn1->setObjectName("rbtn1");
    rbtn1->setChecked(true);
    rbtn2 = new QRadioButton(QStringLiteral("柜台"));
    rbtn2->setObjectName("rbtn2");
    auto* places = new QWidget;
    auto* pl = new QHBoxLayout(places);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(rbtn1);
    pl->addWidget(rbtn2);
    pl->addStretch();
    // The group is exclusive, so one button is checked at a time and criteria() needs to ask rbtn2
    // alone.
    auto* group = new QButtonGroup(this);
    group->addButton(rbtn1);
    group->addButton(rbtn2);

    EdtDept_no = textBox("EdtDept_no");
    EdtDept_name = textBox("EdtDept_name", true);
    Edtlp_no = textBox("Edtlp_no");
    Edt_lb = textBox("Edt_lb");
    Edt_lbna = textBox("Edt_lbna", true);
    cmbb_flag = new QComboBox;
    cmbb_flag->setObjectName("cmbb_flag");
    // The order must follow gs::Kind, since criteria() casts the index straight to it: 0 is Gift,
    // 1 is FixedAsset, 2 is All.
    cmbb_flag->addItems({QStringLiteral("礼品"), QStringLiteral("固定资产"), QStringLiteral("全部")});
    cmbb_flag->setCurrentIndex(int(gs::Kind::All));
    ckb_lp = new QCheckBox(QStringLiteral("礼品汇总"));
    ckb_lp->setObjectName("ckb_lp");

    // Used twice: as the caption of the site criterion and, further down, as the text by which
    // that label is found again.
    const QString deskLabel = core::session().Switches.CashDeskLabel.isEmpty() ? QStringLiteral("收银台：")
                                                                                : core::session().Switches.CashDeskLabel;
    addCriterion(QStringLiteral("状  态： "), places);
    addCriterion(deskLabel, EdtDept_no, EdtDept_name);
    addCriterion(QStringLiteral("礼  品："), Edtlp_no);
    addCriterion(QStringLiteral("类  别："), Edt_lb, Edt_lbna);
    addCriterion(QStringLiteral("礼品类型："), cmbb_flag);
    addCriterion(QString(), ckb_lp);
    // Stays null if no label on Panel1 carries exactly the caption, hence the check before it is
    // used.
    Lbl_countername = nullptr;
    for (QLabel* l : Panel1->findChildren<QLabel*>())
        if (l->text() == deskLabel) Lbl_countername = l;
    if (Lbl_countername) Lbl_countername->setObjectName("Lbl_countername");
    for (QLineEdit* e : {EdtDept_no, Edt_lb}) e->setToolTip(QStringLiteral("双击选择"));

    // textChanged also fires when the text is set by code, so a pick by double click or a cleared
    // edit updates the name just as typing does.
    connect(EdtDept_no, &QLineEdit::textChanged, this, [this](const QString& c) { EdtDept_name->setText(picklist::siteName(c)); });
    connect(Edt_lb, &QLineEdit::textChanged, this, [this](const QString& c) { Edt_lbna->setText(gifts::categoryName(c)); });
    // A cancelled pick leaves the code already entered as it was.
    onDoubleClick(EdtDept_no, [this] {
        if (const auto p = core::pick(core::SitePick{}, this)) EdtDept_no->setText(p->code);
    });
    onDoubleClick(Edt_lb, [this] {
        // Both a cancelled dialog and an empty category code leave the edit unchanged, so the
        // picker cannot clear the criterion; that is done by hand or by clearCriteria().
        const auto p = pickers::treePicker<TfrmLPLbQ>()({.treeDepth = 1}, this);
        if (p && !p->isEmpty()) Edt_lb->setText(*p);
    });
}

gs::Criteria TfrmLP_KC::criteria() const
{
    // The site is passed along even for the warehouse; by the rules of Criteria it counts only
    // with Place::Counter.
    return {.place = rbtn2->isChecked() ? gs::Place::Counter : gs::Place::Warehouse,
            .site = EdtDept_no->text(),
            .lp = Edtlp_no->text(),
            .lb = Edt_lb->text(),
            .kind = gs::Kind(cmbb_flag->currentIndex()),
            .summed = ckb_lp->isChecked()};
}

db::Stmt TfrmLP_KC::statement() const
{
    const gs::Criteria c = criteria();
    const bool sites = c.place == gs::Place::Counter && !c.summed;
    // The columns are switched on every query because the result's shape depends on the criteria.
    // With 柜台 checked and 礼品汇总 off they are shown; checking 礼品汇总 hides them again, as a sum per
    // gift belongs to no single site.
    for (const QString& f : kSiteColumns) grid()->setColumnVisible(grid()->columnOf(f), sites);
    return gs::statement(c);
}

void TfrmLP_KC::clearCriteria()
{
    // The place, the type and 礼品汇总 stay; the names follow their codes.
    for (QLineEdit* e : {Edtlp_no, Edt_lb, EdtDept_no}) e->clear();
}
