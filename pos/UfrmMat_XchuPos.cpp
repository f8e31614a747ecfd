/*
 * Sets up the retail window, defines the columns of its goods lines and carries it through showing
 * and closing. The constructor reads the goods scope, settings and switches and builds the
 * widgets; the first showEvent restores the stored layout and starts a bill with NewBill. Each
 * column pairs a function that reads a BillLine with an optional one that writes typed text back,
 * so the grid shows what the line holds. Both ways out, closeEvent and reject, ask mayDropBill
 * first and then run closing(), which stores the sizes for the next showing.
 */
#include "pos/UfrmMat_XchuPos.h"
#include "platform/ui/EventOrder.h"
#include "core/Session.h"
#include "core/UMyUtils.h"
#include "core/WindowRegistry.h"
#include "core/powerCK.h"
#include "platform/db/Db.h"
#include "platform/db/Paths.h"
#include "platform/ui/Layout.h"
#include "pos/DeskWindows.h"
#include "pos/PosWidgets.h"
#include "pos/RetailLines.h"
#include "pos/StockStrip.h"
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QToolButton>
#include <memory>

namespace {

// Looked up at each call, so the text formats follow the session's settings; the decimals given to
// the columns are fixed when lineColumns runs.
const TSysSet& sys() { return core::session().SysSet; }

QString money(Fixed f) { return f.format(sys().MoneyFmt); }

using Line = pos::BillLine;
using Lines = ui::TypedLines<Line>;

// A number of a goods line, shown in its format; a line without goods shows only a figure typed
// into it (a count typed before its code stays with the line). Typed text
// goes into the line through set (none: read-only).
ui::LineColumn<Line> number(GridColumn grid, Fixed (*get)(const Line&), void (*set)(Line&, Fixed),
                            QString (*format)(Fixed), const QList<Line>* bill = nullptr)
{
    ui::LineColumn<Line> c{.grid = grid,
                           .show = [get, format](const Line& l) {
                               // A count of 3 typed before its code is not zero and shows; a zero
                               // on a line without goods stays blank, while a zero on a line with
                               // goods is formatted.
                               return l.hasGoods() || !get(l).isZero() ? format(get(l)) : QString();
                           },
                           .number = get};
    // A line, or a bill's totals, the database could not store is refused here, not at the save:
    // the line typed into is one of the bill's.
    if (set)
        c.take = goodsdoc::takeWithinColumns<Line>(set, [bill](const Line& l) {
            // The pointer lets each typed figure be tested against the bill as it then stands, so
            // the list must outlive the columns. Without a bill, as for cbprice, the line alone is
            // tested.
            return pos::lineFits(l) && (!bill || pos::lineBeyondColumns(*bill) < 0);
        });
    return c;
}

QString priceText(Fixed v) { return v.format(sys().PriceFmt); }
QString quantityText(Fixed v) { return v.format(sys().NumFmt); }
QString plainText(Fixed v) { return v.format("0.####"); }

}

Lines::Columns TfrmMat_XchuPos::lineColumns(bool cg, const QList<Line>* bill,
                                            std::function<QString(const QString&)> refusedCode)
{
    auto text = [](GridColumn g, QString Line::*m) { return ui::textColumn<Line>(g, m); };
    // A code of goods that gives no line is refused aloud, the cell keeping what it held.
    auto code = text({.field = "matno", .title = "物料编号", .width = 110}, &Line::matno);
    if (refusedCode)
        code.take = [take = code.take, refusedCode](Line& l, const QString& t) {
            // The initial take is copied into the lambda before the assignment replaces it. It
            // runs only when there is no reason to refuse, so a refused code never reaches the
            // line.
            const QString why = refusedCode(t);
            return why.isEmpty() ? take(l, t) : why;
        };
    // cg shows or hides the purchase unit, the conversion rate and the converted count together.
    // Both zkmoney and almoney read amount(), but only almoney accepts typing, through
    // pos::setAmount.
    return {
        code,
        text({.field = "matname", .title = "品名", .width = 180, .readOnly = true}, &Line::matname),
        text({.field = "gg", .title = "规格", .width = 80, .readOnly = true}, &Line::gg),
        text({.field = "colorid", .title = "颜色", .visible = false, .readOnly = true}, &Line::colorid),
        text({.field = "zunit", .title = "单位", .width = 50, .readOnly = true}, &Line::zunit),
        text({.field = "unit", .title = "采购单位", .visible = cg, .readOnly = true}, &Line::unit),
        number({.field = "hsl", .title = "换算率", .visible = cg, .readOnly = true},
               [](const Line& l) { return l.hsl; }, nullptr, plainText),
        number({.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = sys().PriceDec, .width = 80},
               [](const Line& l) { return l.price; }, pos::setPrice, priceText, bill),
        number({.field = "discount", .title = "折扣%", .kind = GridColumn::Integer, .width = 60},
               [](const Line& l) { return l.discount; }, pos::setDiscount, plainText, bill),
        number({.field = "num", .title = "数量", .kind = GridColumn::Number, .decimals = sys().NumDec, .width = 70},
               [](const Line& l) { return l.num; }, pos::setQuantity, quantityText, bill),
        number({.field = "hsnum", .title = "换算数", .visible = cg, .readOnly = true},
               [](const Line& l) { return l.hsnum(); }, nullptr, plainText),
        number({.field = "zkmoney", .title = "折扣金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec,
                .width = 80, .readOnly = true},
               [](const Line& l) { return l.amount(); }, nullptr, money),
        number({.field = "almoney", .title = "金额", .kind = GridColumn::Number, .decimals = sys().MoneyDec, .width = 80},
               [](const Line& l) { return l.amount(); }, pos::setAmount, money, bill),
        number({.field = "cbprice", .title = "成本价", .kind = GridColumn::Number, .decimals = sys().PriceDec,
                .visible = false},
               [](const Line& l) { return l.cbprice; }, [](Line& l, Fixed v) { l.cbprice = v; }, priceText),
        text({.field = "remark", .title = "备注", .width = 120}, &Line::remark),
    };
}

const CashDeskKind& TfrmMat_XchuPos::descriptor()
{
    // Built on the first call and kept to the end of the program, so the reference handed out
    // stays valid.
    static const CashDeskKind kind{.form = QStringLiteral("frmMat_XchuPos"),
                                   .caption = QStringLiteral("Pos零售"),
                                   .section = QStringLiteral("FRMMAT_XCHUPOS"),
                                   .billTable = QStringLiteral("mat_xchumt")};
    return kind;
}

TfrmMat_XchuPos::TfrmMat_XchuPos(QWidget* parent) : CashDesk(descriptor(), parent)
{
    // Creation: the scope of the goods, the settings files, the switches of the main window.
    m_goodsScope = GetDataPower("matlb", "a.xiaolb");
    // The settings are read before buildUi(), so they are in place when the widgets are made.
    const core::Session& s = core::session();
    DeskSettings = pos::settings::readRetailDesk(paths::inBin(s.UserPath.SysDataIni));
    Receipt = pos::settings::readReceiptHeader(paths::inBin(s.UserPath.SysSetIni));
    SdfsFlag = s.Switches.SdfsFlag;
    UseCgUnit = s.UserMode.UseCgUnit;
    buildUi();
    // This size holds until the first showing, when windowLayout(0) sets the stored one.
    resize(1138, 630);
    bindKeys();
}

// The body runs before m_lines and m_bill are destroyed, whereas child widgets still alive are
// deleted later, by the QWidget base. The grid has to be released while its lines exist.
TfrmMat_XchuPos::~TfrmMat_XchuPos() { releaseGrid(); }

// The label itself holds the audited state: NewBill hides it and LoadBill sets it. isHidden() is
// asked because isVisible() would also be false while the window is not on screen.
bool TfrmMat_XchuPos::audited() const { return StaticText9 && !StaticText9->isHidden(); }

// ---- showing and closing ----

void TfrmMat_XchuPos::windowLayout(int mode)
{
    const QString form = kind().form;
    if (mode == 0) {
        const int right = savedSize("RzPnl_Right", 180, 180);
        const int w = savedSize(form + "_width", 1017, width());
        fitOnScreen(w, savedSize(form + "_Height", 617, height()));
        // With a width of 1017 and a right pane of 180 the left pane is given 837. QSplitter
        // treats the figures as proportions if its real width differs.
        if (auto* split = findChild<QSplitter*>("Splitter1")) split->setSizes({w - right, right});
        return;
    }
    saveSize("RzPnl_Right", RzPnl_Right->width());
    saveSize(form + "_width", width());
    saveSize(form + "_Height", height());
}

void TfrmMat_XchuPos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // EditMode is empty until the first showing has set it below, which makes it the mark for
    // later show events.
    if (!EditMode.isEmpty()) return;   // shown once
    ui::filterEvents(ui::EventPlace::Window, this);
    entryBoxesSayWhy();
    editsMarkTheBill();
    windowLayout(0);
    GridColWidths(AdvstGrid1, 3, AdvstGrid1->widthKey());
    const core::Session& s = core::session();
    // The server is asked for the day only when the session holds no valid time.
    const QDate day = s.ServerTime.isValid() ? s.ServerTime.date() : db::serverNow().date();
    TopStrip->setOperatorAndDay(pos::widgets::operatorAndDay(s.LoginUser.Emp_Name.isEmpty() ? s.CurrUser.Emp_Name
                                                                                            : s.LoginUser.Emp_Name,
                                                             day));
    pos::desk::governReprint(findChild<QToolButton*>("SpdBtn_cp"), kind().form);
    // Set before NewBill, so that if a server read there throws, the window is left in the browse
    // state.
    EditMode = kBrowse;
    SetBrowseState();
    NewBill();
}

void TfrmMat_XchuPos::hideEvent(QHideEvent* e)
{
    QDialog::hideEvent(e);
    ui::stopFiltering(this);
}

void TfrmMat_XchuPos::closing()
{
    // QDialog::closeEvent calls the virtual reject() while the window is visible. This flag keeps
    // that second pass from asking the cashier about the bill again.
    m_closing = true;
    windowLayout(1);
    GridColWidths(AdvstGrid1, 4, AdvstGrid1->widthKey());
    ui::stopFiltering(this);
}

void TfrmMat_XchuPos::closeEvent(QCloseEvent* e)
{
    if (!m_closing && !mayDropBill()) {
        // Ignoring the event keeps the window open with its bill.
        e->ignore();
        return;
    }
    closing();
    QDialog::closeEvent(e);
}

void TfrmMat_XchuPos::reject()
{
    // Escape reaches a QDialog here without a close event, so the question has to be asked here
    // too.
    if (!m_closing && !mayDropBill()) return;
    closing();
    QDialog::reject();
}

void TfrmMat_XchuPos::OpenStandalone(const QString& className, const QString& title, const QString& matNo)
{
    // The lambda captures by reference, so openWindow has to run it before returning. The goods
    // number is filled in only if it is not empty and the window has a line edit named EdtMatno.
    pos::desk::openWindow(this, className, title, [&](QWidget* w) {
        if (auto* e = w->findChild<QLineEdit*>("EdtMatno"); e && !matNo.isEmpty()) e->setText(matNo);
    });
}

QR_REGISTER_WINDOW(TfrmMat_XchuPos, Modal);
