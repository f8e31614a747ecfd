#include "parties/UfrmBaseCustomer_cdday.h"
#include "parties/Party.h"
#include "parties/Sites.h"
#include "parties/UfrmXM_infoDuoQ.h"
#include "core/Pickers.h"
#include "core/WindowRegistry.h"
#include "families/chooser/ListChooser.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QSqlRecord>
#include <QTabWidget>
#include <memory>

using core::EditState;

namespace {
const QString kAmount = QStringLiteral("0.##");
QString amount(Fixed f) { return f.format(kAmount); }
}

partyrecord::PartyDesc TfrmBaseCustomer_cdday::descriptor()
{
    return {
        .caption = QStringLiteral("每日项目"),
        .stype = QStringLiteral("1"),
        .findDialog = QStringLiteral("TFrmBcustomer_cd_Find"),
        .withChildren = false,
        .listWhere = QStringLiteral(" and a.mark = 1"),
        .cardless = true,
        .hiddenListFields = {"Code", "Discount", "Quyu", "Lb_na", "D_Level_na", "Bdate", "Edate", "Manager",
                             "Address", "setMealname", "setMealHjsl", "psDate", "payment", "delivery", "Cldate",
                             "Mark_Na"},
        .maintenance = party::maintenanceEntries(),
    };
}

TfrmBaseCustomer_cdday::TfrmBaseCustomer_cdday(QWidget* parent) : TPartyRecordForm(descriptor(), parent)
{
    for (const char* name : {"SpeedButtonAdd", "ToolButton1", "SpeedButtonForm", "SpeedButtonHT"})
        setToolShown(name, false);

    PageControl2 = new QTabWidget(this);
    PageControl2->setObjectName("PageControl2");
    AdvGrid_DayXM = new LineGrid(PageControl2);
    AdvGrid_DayXM->setObjectName("AdvGrid_DayXM");
    AdvGrid_DayXM->setColumns({
        {.field = "istj", .title = "特价", .kind = GridColumn::Check, .width = 44},
        {.field = "XM_no", .title = "代码", .width = 64, .footer = GridColumn::FixedText, .footerText = "记录数"},
        {.field = "XM_name", .title = "项目", .width = 84, .readOnly = true},
        {.field = "GG", .title = "规格", .width = 0, .readOnly = true},
        {.field = "Unit", .title = "单位", .width = 0, .readOnly = true},
        {.field = "price", .title = "销售金额", .kind = GridColumn::Number, .width = 72, .readOnly = true},
        {.field = "zk", .title = "折扣%", .kind = GridColumn::Number, .width = 54, .guardMinus = true},
        {.field = "dj", .title = "折扣金额", .kind = GridColumn::Number, .width = 72, .guardMinus = true},
        {.field = "sort", .title = "排序", .kind = GridColumn::Integer, .width = 44, .guardMinus = true},
        {.field = "Remark", .title = "备 注", .width = 92},
    });
    AdvGrid_DayXM->setFirstField("XM_no");
    AdvGrid_DayXM->setFooterVisible(true);
    AdvGrid_DayXM->setWidthKey(objectName() + "!@#AdvGrid_DayXM");
    AdvGrid_DayXM->installEventFilter(this);
    AdvGrid_DayXM->viewport()->installEventFilter(this);
    // Enter on an item code without an item (or on the last line, going down) offers the items.
    AdvGrid_DayXM->setEnterHandler([this](int line, const QString& f, bool fromEditor) {
        if (m_state == EditState::Browse || fromEditor || f != QLatin1String("XM_no")) return false;
        const bool right = AdvGrid_DayXM->enterDirection() == LineGrid::EnterRight;
        if (!(right ? AdvGrid_DayXM->text(line, "XM_name").isEmpty() : line == AdvGrid_DayXM->lineCount() - 1))
            return false;
        pickItems();
        return true;
    });
    PageControl2->addTab(AdvGrid_DayXM, QStringLiteral("项目营运"));
    body()->addWidget(PageControl2);
    // The item grid needs the room more than the short site list.
    body()->setStretchFactor(1, 2);
    body()->setStretchFactor(2, 3);
    body()->setSizes({130, 400, 670});
    connect(AdvGrid_DayXM, &LineGrid::cellChanged, this, &TfrmBaseCustomer_cdday::cellChanged);
    applyState(true);
}

QString TfrmBaseCustomer_cdday::site() const { return DBEdt_no->text().trimmed(); }

void TfrmBaseCustomer_cdday::memberShown(const QString& code)
{
    if (!AdvGrid_DayXM) return;
    const QSignalBlocker block(AdvGrid_DayXM);
    m_inArithmetic = true;
    AdvGrid_DayXM->clearLines();
    if (!code.isEmpty()) AdvGrid_DayXM->setLines(sites::dayItems(code));
    for (int i = 0; i < AdvGrid_DayXM->lineCount(); ++i)
        for (const char* f : {"price", "zk", "dj"})
            if (!AdvGrid_DayXM->text(i, f).isEmpty()) AdvGrid_DayXM->setText(i, f, amount(AdvGrid_DayXM->number(i, f)));
    m_inArithmetic = false;
}

void TfrmBaseCustomer_cdday::applyState(bool browsing)
{
    TPartyRecordForm::applyState(browsing);
    if (!AdvGrid_DayXM) return;
    AdvGrid_DayXM->setEditTriggers(browsing ? QAbstractItemView::NoEditTriggers
                                            : QAbstractItemView::AllEditTriggers);
    AdvGrid_DayXM->setReadOnly(browsing);
    DBGridEh1->setEnabled(browsing);
    button("SpeedButtonExit")->setEnabled(browsing);
}

void TfrmBaseCustomer_cdday::SpeedButtonEditClick()
{
    if (site().isEmpty()) {
        ui::message(QStringLiteral("未选择场地(有每日项目！)，不能修改！"), QString(), ui::Icon::Info);
        return;
    }
    setState(EditState::Edit);
    AdvGrid_DayXM->setFocus();
    AdvGrid_DayXM->setCurrent(0, "XM_no");
}

void TfrmBaseCustomer_cdday::SpeedButtonSaveClick()
{
    if (m_state == EditState::Browse) return;
    QList<sites::DayLine> lines;
    for (int i = 0; i < AdvGrid_DayXM->lineCount(); ++i)
        lines << sites::DayLine{.xmNo = AdvGrid_DayXM->text(i, "XM_no"),
                                .special = AdvGrid_DayXM->text(i, "istj") == QLatin1String("1"),
                                .dj = AdvGrid_DayXM->text(i, "dj"),
                                .sort = AdvGrid_DayXM->text(i, "sort"),
                                .remark = AdvGrid_DayXM->text(i, "Remark")};
    if (const QString refused = sites::checkDayLines(lines); !refused.isEmpty()) {
        ui::message(refused, QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    try {
        db::runInTransaction(sites::saveDayStatements(site(), lines));
    } catch (const db::DbError& e) {
        ui::message(e.message(), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    ui::message(QStringLiteral("修改成功"), QStringLiteral("提示框"), ui::Icon::Info);
    setState(EditState::Browse);
    ShowMember(DBEdt_ord->text());
}

void TfrmBaseCustomer_cdday::SpeedButtonDeleteClick()
{
    if (m_state != EditState::Browse || site().isEmpty()) return;
    if (ui::message(QStringLiteral("确定删除“%1”会员的每日项目 吗？").arg(DBEdt_name->text().trimmed()),
                    QStringLiteral("询问框"), ui::Icon::Question, ui::Buttons::OkCancel)
        != ui::Answer::Ok)
        return;
    try {
        db::runInTransaction(sites::clearDayStatements(site(), m_caption));
    } catch (const db::DbError& e) {
        ui::message(core::deleteErrorText(e), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    ui::message(QStringLiteral("删除成功"), QStringLiteral("询问"), ui::Icon::Info);
    SpeedButtonRefreshClick();
    if (DBGridEh1->rowCount() > 0) {
        DBGridEh1->setCurrentRow(0);
        ShowMember(DBGridEh1->value(0, "ord"));
    }
}

void TfrmBaseCustomer_cdday::lookUp(int line)
{
    LineGrid* g = AdvGrid_DayXM;
    const QSqlRecord r = sites::siteItem(site(), g->text(line, "XM_no"));
    if (r.isEmpty()) {
        for (const char* f : {"XM_name", "GG", "Unit", "price", "dj", "sort"}) g->setText(line, f, QString());
        return;
    }
    g->setText(line, "XM_name", db::text(r.value("xm_Name")));
    g->setText(line, "GG", db::text(r.value("gg")));
    g->setText(line, "Unit", db::text(r.value("unit")));
    const Fixed price = Fixed::fromVariant(r.value("dj"));
    g->setText(line, "price", amount(price));
    g->setText(line, "sort", db::text(r.value("sort")));
    if (g->text(line, "istj") == QLatin1String("1")) {
        g->setText(line, "dj", amount(sites::amountOfRate(price, g->number(line, "zk"))));
    } else {
        g->setText(line, "istj", "0");
        g->setText(line, "zk", "100");
        g->setText(line, "dj", amount(price));
    }
}

void TfrmBaseCustomer_cdday::cellChanged(int line, const QString& field)
{
    if (m_inArithmetic || m_state == EditState::Browse) return;
    m_inArithmetic = true;
    LineGrid* g = AdvGrid_DayXM;
    const Fixed price = g->number(line, "price");
    const bool special = g->text(line, "istj") == QLatin1String("1");
    if (field == QLatin1String("XM_no")) {
        const QString code = g->text(line, "XM_no").trimmed();
        int other = -1;
        for (int i = 0; i < g->lineCount() && other < 0 && !code.isEmpty(); ++i)
            if (i != line && g->text(i, "XM_no").trimmed().compare(code, Qt::CaseInsensitive) == 0) other = i;
        if (other >= 0) {
            for (const char* f : {"XM_no", "XM_name", "GG", "Unit", "price"}) g->setText(line, f, QString());
            ui::message(QStringLiteral("该 项目 已存在,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Info);
            g->setCurrent(other, "XM_no");
        } else {
            lookUp(line);
        }
    } else if (field == QLatin1String("Remark")) {
        // A remark code typed stands for its text.
        if (const QString t = sites::remarkText(g->text(line, "Remark")); !t.isEmpty()) g->setText(line, "Remark", t);
    } else if (field == QLatin1String("istj")) {
        g->setText(line, "zk", special ? "75" : "100");
        g->setText(line, "dj", amount(special ? sites::amountOfRate(price, Fixed(75)) : price));
    } else if (field == QLatin1String("zk") || field == QLatin1String("dj")) {
        if (!special) {
            // Without a special price the item sells at its price.
            g->setText(line, "zk", "100");
            g->setText(line, "dj", amount(price));
        } else if (field == QLatin1String("zk")) {
            g->setText(line, "dj", amount(sites::amountOfRate(price, g->number(line, "zk"))));
        } else {
            g->setText(line, "zk", amount(sites::rateOfAmount(price, g->number(line, "dj"))));
        }
    }
    m_inArithmetic = false;
}

void TfrmBaseCustomer_cdday::pickItems()
{
    if (m_state == EditState::Browse) return;
    std::unique_ptr<QWidget> w(core::createWindow("TfrmXM_infoDuoQ", this));
    auto* q = qobject_cast<TfrmXM_infoDuoQ*>(w.get());
    if (!q) return;
    LineGrid* g = AdvGrid_DayXM;
    int line = std::max(0, g->currentLine());
    q->ChooseMode = QStringLiteral("counter");
    q->SiteCode = site();
    q->ExtraWhere = sites::notOnDayList(site());
    if (g->text(line, "XM_name").isEmpty() && !g->text(line, "XM_no").isEmpty())
        q->Edt_Stypeno->setText(g->text(line, "XM_no"));
    ui::execDialog(q);
    if (!q->Picked) return;
    for (const QMap<QString, QString>& pick : q->picks()) {
        const QString code = pick.value("xm_no").trimmed();
        for (int i = 0; i < g->lineCount(); ++i)
            if (g->text(i, "XM_no").trimmed().compare(code, Qt::CaseInsensitive) == 0) {
                ui::message(QStringLiteral("项目%1-%2与第%3行重复").arg(code, pick.value("xm_name")).arg(i + 1),
                            QStringLiteral("提示框"), ui::Icon::Info);
                g->setCurrent(i, "XM_no");
                return;
            }
        // A filled last line gets an empty one after it; the picks go from the current line down.
        if (!g->text(g->lineCount() - 1, "XM_no").trimmed().isEmpty()) g->setLineCount(g->lineCount() + 1);
        if (line >= g->lineCount()) g->setLineCount(line + 1);
        g->setText(line, "XM_no", code);
        ++line;
    }
    g->setCurrent(std::min(line, g->lineCount()) - 1, "price");
}

void TfrmBaseCustomer_cdday::pickRemark()
{
    if (const auto got = core::pick(core::RemarkPick{}, this))
        AdvGrid_DayXM->setText(std::max(0, AdvGrid_DayXM->currentLine()), "Remark", got->code);
}

bool TfrmBaseCustomer_cdday::eventFilter(QObject* o, QEvent* e)
{
    if (AdvGrid_DayXM && (o == AdvGrid_DayXM || o == AdvGrid_DayXM->viewport()) && m_state != EditState::Browse) {
        const QString f = AdvGrid_DayXM->currentField();
        if (e->type() == QEvent::MouseButtonDblClick && (f == QLatin1String("XM_no") || f == QLatin1String("XM_name"))) {
            pickItems();
            return true;
        }
        if (e->type() == QEvent::MouseButtonDblClick && f == QLatin1String("Remark")) {
            pickRemark();
            return true;
        }
    }
    return TPartyRecordForm::eventFilter(o, e);
}

void TfrmBaseCustomer_cdday::keyPressEvent(QKeyEvent* e)
{
    TPartyRecordForm::keyPressEvent(e);
    // F2 turns the grid's Enter direction with the hint.
    if (e->key() == Qt::Key_F2 && AdvGrid_DayXM)
        AdvGrid_DayXM->setEnterDirection(Label11->text().endsWith(QStringLiteral("向右")) ? LineGrid::EnterRight
                                                                                          : LineGrid::EnterDown);
}

QR_REGISTER_WINDOW(TfrmBaseCustomer_cdday, Mdi);
