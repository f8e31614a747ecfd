#include "pos/UfrmVip_jzPos.h"
#include "platform/ui/EventOrder.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/db/PlainIni.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "pos/CheckoutEntry.h"
#include "pos/PosSettings.h"
#include "pos/PosWidgets.h"
#include "pos/DeskWindows.h"
#include <QApplication>
#include <QSplitter>

using namespace pos::checkout;

namespace {

// Money with its cents, in the session's money format.
QString money(Fixed f) { return f.rounded(2).format(core::session().SysSet.MoneyFmt); }

using Lines = ui::TypedLines<Line>;

// A number of a line with an item, shown in its format; an empty line shows none.
ui::LineColumn<Line> number(GridColumn grid, Fixed (*get)(const Line&), QString (*format)(Fixed))
{
    return {.grid = grid,
            .show = [get, format](const Line& l) { return l.hasItem() ? format(get(l)) : QString(); },
            .number = [get](const Line& l) { return l.hasItem() ? get(l) : Fixed(); }};
}

QString quantityText(Fixed v) { return v.format(core::session().SysSet.NumFmt); }


}

Lines::Columns TfrmVip_jzPos::lineColumns(const QList<Line>* bill)
{
    auto text = [](GridColumn g, QString Line::*m) { return ui::textColumn<Line>(g, m); };
    ui::LineColumn<Line> num =
        number({.field = "num", .title = QStringLiteral("数量"), .kind = GridColumn::Integer, .format = "0",
                .width = 64, .keyKind = 22, .guardMinus = true},
               [](const Line& l) { return l.num; }, quantityText);
    // The retail desk's and the documents' column check: a line, or a bill's totals, the database
    // could not store is refused as it is typed (the line typed into is one of the bill's).
    num.take = goodsdoc::takeWithinColumns<Line>([](Line& l, Fixed v) { l.num = v; }, [bill](const Line& l) {
        return lineFits(l) && lineBeyondColumns(*bill) < 0;
    });
    return {
        text({.field = "XM_no", .title = QStringLiteral("代码"), .width = 0, .visible = false, .readOnly = true}, &Line::xmNo),
        text({.field = "XM_name", .title = QStringLiteral("项目"), .width = 84, .readOnly = true}, &Line::xmName),
        text({.field = "GG", .title = QStringLiteral("规格"), .width = 0, .visible = false, .readOnly = true}, &Line::gg),
        text({.field = "Unit", .title = QStringLiteral("单位"), .width = 0, .visible = false, .readOnly = true}, &Line::unit),
        number({.field = "dj", .title = QStringLiteral("单价"), .kind = GridColumn::Number, .width = 64, .readOnly = true},
               [](const Line& l) { return l.dj; }, money),
        num,
        number({.field = "alMoney", .title = QStringLiteral("金额"), .kind = GridColumn::Number, .width = 74,
                .readOnly = true},
               [](const Line& l) { return l.amount(); }, money),
        text({.field = "Remark", .title = QStringLiteral("备 注"), .width = 102}, &Line::remark),
    };
}

const CashDeskKind& TfrmVip_jzPos::descriptor()
{
    static const CashDeskKind kind{.form = QStringLiteral("frmVip_jzPos"),
                                   .caption = QStringLiteral("Vip结算"),
                                   .section = QStringLiteral("FRMVIP_JZPOS"),
                                   .billTable = QStringLiteral("Vip_JZMt")};
    return kind;
}

TfrmVip_jzPos::TfrmVip_jzPos(QWidget* parent) : CashDesk(descriptor(), parent)
{
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    readSettings();
    buildUi();
    bindKeys();
    // The desk sees every key before the focused widget does.
    ui::filterEvents(ui::EventPlace::Window, this);
    entryBoxesSayWhy();
    editsMarkTheBill();
    EditMode = kBrowse;
}

TfrmVip_jzPos::~TfrmVip_jzPos() { releaseGrid(); }

void TfrmVip_jzPos::readSettings()
{
    const QStringList v = pos::settings::readSection(paths::inBin(core::session().UserPath.SysDataIni), kind().section,
                                                     {{"PrintExcel", "0"},
                                                      {"A2", "30"},
                                                      {"A3", "60"},
                                                      {"commName", "COM1"},
                                                      {"baudRate", "2400"}});
    PrintExcel = v[0];
    A2 = v[1];
    A3 = v[2];
    commName = v[3];
    baudRate = v[4];
    const QString drawer =
        ini::PlainIni(paths::inBin(core::session().UserPath.SysDataIni)).read(kind().section, "OpenMoneyBox").trimmed();
    openMoneyBox = drawer.isEmpty() ? QStringLiteral("1") : drawer;
}

bool TfrmVip_jzPos::isAdmin() const
{
    return core::session().CurrUser.Emp_Code.trimmed().compare("admin", Qt::CaseInsensitive) == 0;
}

bool TfrmVip_jzPos::audited() const { return Lbl_sh->isVisible() || Lbl_sh->property("on").toBool(); }

void TfrmVip_jzPos::setAudited(bool on)
{
    Lbl_sh->setProperty("on", on);
    Lbl_sh->setVisible(on);
}

// ---- showing and closing ----

void TfrmVip_jzPos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (m_shown) return;
    m_shown = true;
    const QString form = kind().form;
    const int leftW = savedSize("RzPnl_left", 350, 350);
    const int rightW = savedSize("RzPnl_Right", 180, 180);
    fitOnScreen(savedSize(form + "_width", 1017, 1017), savedSize(form + "_Height", 617, 617));
    Splitter1->setSizes({leftW, std::max(200, width() - leftW - rightW), rightW});
    GridColWidths(AdvstGrid1, 3, AdvstGrid1->widthKey());
    const core::Session& s = core::session();
    TopStrip->setOperatorAndDay(pos::widgets::operatorAndDay(s.LoginUser.Emp_Name, db::serverNow().date()));
    pos::desk::governReprint(findChild<QWidget*>("Btn_CtrlP"), form);
    EditMode = kBrowse;
    setBrowse(true);
    NewBill();
}

void TfrmVip_jzPos::saveLayout()
{
    const QList<int> sizes = Splitter1->sizes();
    saveSize("RzPnl_left", sizes.value(0));
    saveSize("RzPnl_Right", sizes.value(2));
    saveSize(kind().form + "_width", width());
    saveSize(kind().form + "_Height", height());
    GridColWidths(AdvstGrid1, 4, AdvstGrid1->widthKey());
}

void TfrmVip_jzPos::reject()
{
    // The close box, Esc and F6 all end here.
    if (!mayDropBill()) return;
    saveLayout();
    QDialog::reject();
}

void TfrmVip_jzPos::CloseDesk() { reject(); }

bool TfrmVip_jzPos::hasItemLines() const
{
    return std::any_of(m_bill.lines.begin(), m_bill.lines.end(), [](const Line& l) { return l.hasItem(); });
}

QList<QWidget*> TfrmVip_jzPos::billInputs() const
{
    return {AdvstGrid1, Edt_zdiscount, ckb_zk, Edt_Card_id, Edtremark, Edt_shopid};
}

QR_REGISTER_WINDOW(TfrmVip_jzPos, Modal);
