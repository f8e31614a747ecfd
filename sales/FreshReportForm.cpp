/*
 * Builds the criteria, the print button and the titles that the fresh-goods report windows have in
 * common. The constructor adds three code choosers to the boxes asked for by the description, and
 * criteria() and period() later read the boxes into plain values for the report queries. A derived
 * window supplies the period heading, registers its prints through addPrint(), and passes the
 * saved copies to hand(). The boxes are found by object name, so the names in sharedCriteria() and
 * those looked up elsewhere here must stay the same.
 */
#include "sales/FreshReportForm.h"
#include "core/Pickers.h"
#include "families/frame/FrameRights.h"
#include "families/query/CodesBox.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/db/Db.h"
#include "platform/ui/Msg.h"
#include <QBoxLayout>
#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

FreshReportForm::FreshReportForm(QueryDesc desc, QWidget* parent) : TQueryForm(std::move(desc), parent)
{
    Edtmat_lb = new query::CodesBox("Edtmat_lb",
                                    [](QWidget* p) { return core::pick(core::GoodsCategoriesPick{.treeDepth = 2}, p); });
    Edt_quyu = new query::CodesBox("Edt_quyu", [](QWidget* p) { return core::pick(core::AreasPick{}, p); });
    Edtzg_lb = new query::CodesBox("Edtzg_lb", [](QWidget* p) { return core::pick(core::PartyCategoriesPick{}, p); });
    addCriterion(QStringLiteral("商品类别："), Edtmat_lb);
    addCriterion(QStringLiteral("会员区域："), Edt_quyu);
    addCriterion(QStringLiteral("会员类型："), Edtzg_lb);

    // A first search lists the server's today.
    const QDate today = db::serverNow().date();
    // Both date boxes are used without a null check, so the description passed in must hold a date
    // criterion with these box names, as sharedCriteria() does.
    box<QDateEdit>("DTPorderdate")->setDate(today);
    box<QDateEdit>("DTPorderDate2")->setDate(today);

    ToolButton4 = new QToolButton;
    ToolButton4->setObjectName("ToolButton4");
    ToolButton4->setText(QStringLiteral("打印"));
    ToolButton4->setAutoRaise(true);
    // In this mode the arrow opens the menu, while a click on the button itself only emits
    // clicked; addPrint() gives that click its meaning.
    ToolButton4->setPopupMode(QToolButton::MenuButtonPopup);
    PopupMenu2 = new QMenu(ToolButton4);
    PopupMenu2->setObjectName("PopupMenu2");
    ToolButton4->setMenu(PopupMenu2);
    windowRights(this)->bind(ToolButton4, 6);
    if (auto* bar = findChild<QWidget*>("ToolBar2"))
        if (auto* l = qobject_cast<QBoxLayout*>(bar->layout())) l->insertWidget(1, ToolButton4);
}

// The columns carry the aliases a, b and d, so a query that takes these conditions must join its
// tables under the same letters. The goods entry names no column on purpose: its code travels
// through criteria() and becomes a condition in the report query, and only when it names existing
// goods.
QList<query::Criterion> FreshReportForm::sharedCriteria(bool customerColumn, bool withPayers)
{
    using query::Kind;
    return {{.kind = Kind::Dates, .label = QStringLiteral("日    期："), .box = "DTPorderdate", .box2 = "DTPorderDate2",
             .column = "b.orderdate"},
            {.kind = Kind::Dates, .label = QStringLiteral("制单日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
             .column = "b.mandate"},
            {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edt_man", .box2 = "Edt_manName",
             .column = "b.man"},
            {.kind = Kind::Store, .label = QStringLiteral("仓    库："), .box = "Edt_storeno", .box2 = "Edt_storename",
             .column = "b.StoreNo"},
            {.kind = Kind::Code, .label = QStringLiteral("会    员："), .box = "Edt_custno", .box2 = "Edt_Custname",
             .column = customerColumn ? QStringLiteral("b.custno") : QString(),
             .name = sales::fresh::memberName,
             .pick = [withPayers](QWidget* p) {
                 // withPayers is captured by value because the chooser is opened long after this
                 // function has returned.
                 return withPayers ? core::pick(core::ReceiptCustomerPick{}, p) : core::pick(core::MemberPick{}, p);
             }},
            {.kind = Kind::Text, .label = QStringLiteral("流 水 号： "), .box = "Edt_lsh", .column = "b.lsh"},
            {.kind = Kind::Code, .label = QStringLiteral("商品编号："), .box = "Edt_MatNo", .box2 = "Edt_MatName",
             .name = sales::fresh::goodsName,
             .pick = [](QWidget* p) { return core::pick(core::GoodsPick{}, p); }},
            {.kind = Kind::Text, .label = QStringLiteral("规    格： "), .box = "Edt_GG", .column = "d.gg"},
            {.kind = Kind::Operator, .label = QStringLiteral("审 核 人："), .box = "Edt_checkMan", .box2 = "Edt_checkManName",
             .column = "b.checkman", .page = 1},
            {.kind = Kind::Dates, .label = QStringLiteral("审核时间："), .box = "DTPcheckDate", .box2 = "DTPcheckDate2",
             .column = "b.checkdate", .page = 1},
            {.kind = Kind::Text, .label = QStringLiteral("项    目： "), .box = "EdtHH", .column = "b.hh", .page = 1},
            {.kind = Kind::Text, .label = QStringLiteral("备    注： "), .box = "Edt_remark", .column = "a.remark", .page = 1}};
}

sales::fresh::Criteria FreshReportForm::criteria() const
{
    // customer and payer are left empty here; while customer is empty, salesRows() adds no
    // condition on the settling party.
    const auto* goods = box<QLineEdit>("Edt_MatNo");
    return {.where = criteriaWhere(),
            .goods = goods ? goods->text() : QString(),
            .categories = Edtmat_lb->codes(),
            .areas = Edt_quyu->codes(),
            .types = Edtzg_lb->codes()};
}

sales::fresh::Period FreshReportForm::period() const
{
    return {dateOf(box<QDateEdit>("DTPorderdate")), dateOf(box<QDateEdit>("DTPorderDate2"))};
}

QStringList FreshReportForm::exportTitles() const
{
    // Goes through the same periodTitle() as the printed sheets, so the export and the print word
    // the period alike.
    const sales::fresh::Period p = period();
    return {windowTitle(), sales::fresh::periodTitle(periodHeading(), p.from, p.to)};
}

QAction* FreshReportForm::addPrint(const QString& text, const char* name, std::function<void()> run)
{
    QAction* a = PopupMenu2->addAction(text);
    a->setObjectName(name);
    // Printing needs the print right, as the export does.
    windowRights(this)->bind(a, 6);
    // With the form as context object the connection ends with the form, so run is not called once
    // the form is gone.
    connect(a, &QAction::triggered, this, std::move(run));
    // The count is 1 only right after the first entry was added. The first addPrint() call
    // therefore decides what a plain click on the button does, and later entries are reached
    // through the menu.
    if (PopupMenu2->actions().size() == 1) connect(ToolButton4, &QToolButton::clicked, a, &QAction::trigger);
    return a;
}

bool FreshReportForm::hand(const QStringList& paths, bool preview)
{
    // Stops at the first document that fails: those before it have already been shown or printed,
    // those after it are not tried. An empty list returns true without doing anything.
    for (const QString& p : paths) {
        QString why;
        const bool ok = preview ? office::previewDocument(p, &why) : office::printDocument(p, &why);
        if (!ok) {
            ui::warn(why);
            return false;
        }
    }
    return true;
}

void FreshReportForm::clearCriteria()
{
    TQueryForm::clearCriteria();
    Edtmat_lb->clear();
    Edtzg_lb->clear();
}
