#include "basedata/UfrmPrintTag.h"
#include "basedata/UFrmDP_BQ.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/frame/FormFrame.h"
#include "families/frame/FrameRights.h"
#include "platform/db/Fixed.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace ht = basedata::hangtags;

namespace {
// The goods columns of a line, filled from the goods item of its code.
const QStringList kGoodsFields{"matname", "gg", "colorid", "unit", "yy", "season", "price"};
constexpr int kPrintRight = 6;
}

TfrmPrintTag::TfrmPrintTag(QWidget* parent) : QWidget(parent)
{
    const QString caption = QStringLiteral("吊牌打印");
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    const FormFrame frame = addFormFrame(this, outer, caption);
    auto tool = [&](const char* name, const QString& text) {
        auto* b = new QToolButton(frame.ToolBar1);
        b->setObjectName(name);
        b->setText(text);
        b->setAutoRaise(true);
        frame.ToolBar1->addWidget(b);
        return b;
    };
    Tbtn_bq = tool("Tbtn_bq", QStringLiteral("标签"));
    SpeedButtonprint = tool("SpeedButtonprint", QStringLiteral(" 打印 "));
    SpeedButtonprint->setPopupMode(QToolButton::MenuButtonPopup);
    auto* printMenu = new QMenu(SpeedButtonprint);
    auto entry = [&](QMenu* menu, const char* name, const QString& text, auto handler) {
        QAction* a = menu->addAction(text);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        return a;
    };
    // Printing, its preview and the template design all need the print right.
    for (QAction* a : {entry(printMenu, "N_Print", QStringLiteral("打印"), [this] { PrintTags(devices::LabelMode::Print); }),
                       entry(printMenu, "N_Preview", QStringLiteral("打印预览"), [this] { PrintTags(devices::LabelMode::Preview); }),
                       entry(printMenu, "N_Design", QStringLiteral("格式设计"), [this] { DesignTemplate(); })})
        windowRights(this)->bind(a, kPrintRight);
    SpeedButtonprint->setMenu(printMenu);
    frame.ToolBar1->addSeparator();
    QToolButton* exit = tool("SpeedButtonExit", QStringLiteral(" 退出 "));
    connect(Tbtn_bq, &QToolButton::clicked, this, &TfrmPrintTag::Tbtn_bqClick);
    connect(SpeedButtonprint, &QToolButton::clicked, this, [this] { PrintTags(devices::LabelMode::Print); });
    connect(exit, &QToolButton::clicked, this, [this] { exitForm(this); });

    auto* head = new QWidget(this);
    head->setObjectName("Panel1");
    auto* headLay = new QHBoxLayout(head);
    auto edit = [&](const QString& label, const char* name) {
        auto* e = new QLineEdit(head);
        e->setObjectName(name);
        e->setReadOnly(true);
        auto* l = new QLabel(label, head);
        l->setBuddy(e);
        headLay->addWidget(l);
        headLay->addWidget(e, 1);
        return e;
    };
    Edt_qdname = edit(QStringLiteral("标签名："), "Edt_qdname");
    Edt_wjmc = edit(QStringLiteral("模板名："), "Edt_wjmc");
    Edt_qdname->installEventFilter(this);
    outer->addWidget(head);

    const QString numFmt = core::session().SysSet.NumFmt;
    AdvstGrid1 = new LineGrid(this);
    AdvstGrid1->setObjectName("AdvstGrid1");
    AdvstGrid1->setColumns({{.field = "matno", .title = "编码", .width = 110, .keyKind = 20},
                            {.field = "matname", .title = "名称", .width = 180, .readOnly = true, .footer = GridColumn::Count},
                            {.field = "gg", .title = "规格", .width = 100, .readOnly = true},
                            {.field = "colorid", .title = "颜色", .visible = false, .readOnly = true},
                            {.field = "unit", .title = "单位", .width = 60, .readOnly = true},
                            {.field = "yy", .title = "年份", .visible = false, .readOnly = true},
                            {.field = "season", .title = "季节", .visible = false, .readOnly = true},
                            {.field = "price", .title = "单价", .kind = GridColumn::Number, .format = "0.####", .readOnly = true},
                            {.field = "num", .title = "数量", .kind = GridColumn::Integer, .format = numFmt,
                             .footer = GridColumn::Sum}});
    AdvstGrid1->setFirstField("matno");
    AdvstGrid1->setAutoNewLine(false);
    AdvstGrid1->setInsertOffset(core::session().SysSet.InsertOffset);
    AdvstGrid1->setWidthKey(metaObject()->className());
    AdvstGrid1->setFooterVisible(true);
    GridColWidths(AdvstGrid1, 3, metaObject()->className());
    GridColWidths(AdvstGrid1, 11, metaObject()->className());
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    AdvstGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The job's lines are there only to be printed: without the print right they stay as they are.
    auto lineAction = [&](const char* name, const QString& text, auto handler) {
        auto* a = new QAction(text, AdvstGrid1);
        a->setObjectName(name);
        connect(a, &QAction::triggered, this, handler);
        AdvstGrid1->addAction(a);
        windowRights(this)->bind(a, kPrintRight);
    };
    lineAction("N_InsertLine", QStringLiteral("插入当前行"), [this] {
        AdvstGrid1->insertLines(std::max(0, AdvstGrid1->currentLine()), 1);
    });
    lineAction("N_InsertNext", QStringLiteral("插入下一行"), [this] {
        const int next = AdvstGrid1->currentLine() + 1;
        if (next >= AdvstGrid1->lineCount()) AdvstGrid1->setLineCount(next + 1);
        else AdvstGrid1->insertLines(next, 1);
        AdvstGrid1->setCurrent(next, AdvstGrid1->currentField());
    });
    lineAction("N_DeleteLine", QStringLiteral("删除当前行"), [this] { AdvstGrid1->deleteKey(); });
    outer->addWidget(AdvstGrid1, 1);

    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (m_filling) return;
        if (field == QLatin1String("matno")) {
            codeEntered(line);
        } else if (field == QLatin1String("num") && AdvstGrid1->text(line, "num").contains(u'-')) {
            // A number of tags is never negative: the minus is dropped.
            AdvstGrid1->setText(line, "num", AdvstGrid1->text(line, "num").remove(u'-'));
        }
    });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        const int last = AdvstGrid1->lineCount() - 1;
        if (index.row() == last && !AdvstGrid1->text(last, "matno").isEmpty()) AdvstGrid1->setLineCount(last + 2);
    });
    resize(900, 560);
}

QList<ht::TagLine> TfrmPrintTag::tagLines() const
{
    QList<ht::TagLine> out;
    for (int i = 0; i < AdvstGrid1->lineCount(); ++i)
        out << ht::TagLine{.line = i,
                           .matno = AdvstGrid1->text(i, "matno"),
                           .matname = AdvstGrid1->text(i, "matname"),
                           .gg = AdvstGrid1->text(i, "gg"),
                           .colorid = AdvstGrid1->text(i, "colorid"),
                           .unit = AdvstGrid1->text(i, "unit"),
                           .yy = AdvstGrid1->text(i, "yy"),
                           .season = AdvstGrid1->text(i, "season"),
                           .price = AdvstGrid1->text(i, "price"),
                           .num = AdvstGrid1->text(i, "num")};
    return out;
}

void TfrmPrintTag::fillGoods(int line, const ht::Goods& g)
{
    const QStringList values{g.matname, g.gg, g.colorid, g.unit, g.yy, g.season, g.price};
    const bool filling = m_filling;
    m_filling = true;
    for (int i = 0; i < kGoodsFields.size(); ++i) AdvstGrid1->setText(line, kGoodsFields[i], values[i]);
    m_filling = filling;
}

void TfrmPrintTag::codeEntered(int line)
{
    const QString code = AdvstGrid1->text(line, "matno").trimmed();
    for (int i = 0; i < AdvstGrid1->lineCount() && !code.isEmpty(); ++i) {
        if (i == line || AdvstGrid1->text(i, "matno").trimmed().compare(code, Qt::CaseInsensitive) != 0) continue;
        // Once the editor has closed and the cursor moved on.
        QMetaObject::invokeMethod(this, [this, line, i] { refuseCode(line, i); }, Qt::QueuedConnection);
        return;
    }
    if (code.isEmpty()) {
        fillGoods(line, {});
        return;
    }
    std::optional<ht::Goods> g;
    try {
        g = ht::goods(code);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
    if (g && g->matno != code) {
        // The code as the goods item has it, whatever case it was typed in.
        m_filling = true;
        AdvstGrid1->setText(line, "matno", g->matno);
        m_filling = false;
    }
    fillGoods(line, g.value_or(ht::Goods{.price = "0"}));
}

void TfrmPrintTag::refuseCode(int line, int other)
{
    if (line >= AdvstGrid1->lineCount() || other >= AdvstGrid1->lineCount()) return;
    // The editor the cursor moved on to closes without moving again.
    AdvstGrid1->setCurrent(line, "matno");
    m_filling = true;
    AdvstGrid1->setText(line, "matno", QString());
    fillGoods(line, {});
    m_filling = false;
    ui::message(QStringLiteral("该 商品编号 已存在,请输入下一条数据"), QStringLiteral("提示框"), ui::Icon::Warning);
    AdvstGrid1->setCurrent(other, "matno");
}

void TfrmPrintTag::Tbtn_bqClick()
{
    TFrmDP_BQ d(this);
    inheritRights(&d, windowRights(this)->rightsId());
    ui::execDialog(&d);
    if (!d.Picked || d.Edit1->text().trimmed().isEmpty()) return;
    Edt_qdname->setText(d.Edt_qdname->text());
    Edt_wjmc->setText(d.Edit1->text());
}

void TfrmPrintTag::showOutcome(const QString& message, bool plain)
{
    if (message.isEmpty()) return;
    if (plain) ui::info(message);
    else ui::message(message, QStringLiteral("提示框"), ui::Icon::Warning);
}

bool TfrmPrintTag::mayPrint() const
{
    WindowRights* r = windowRights(const_cast<TfrmPrintTag*>(this));
    return !r->applied() || r->granted(kPrintRight);
}

void TfrmPrintTag::PrintTags(devices::LabelMode mode)
{
    if (!mayPrint()) return;
    // The label program and the printer are waited for: a few seconds for a large job.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const ht::Outcome o = ht::print(tagLines(), Edt_wjmc->text(), mode);
    QApplication::restoreOverrideCursor();
    if (o.kind == ht::Outcome::MissingName) AdvstGrid1->setCurrent(o.line, "matno");
    showOutcome(o.message, o.kind == ht::Outcome::NoTemplate);
}

void TfrmPrintTag::DesignTemplate()
{
    if (!mayPrint()) return;
    if (const auto failed = ht::design(Edt_wjmc->text())) showOutcome(*failed, false);
}

void TfrmPrintTag::AddGoodsLines()
{
    // The goods multi-chooser belongs to the goods windows; it is reached by its name.
    std::unique_ptr<QWidget> w(core::createWindow("TfrmBMatDuoQ", this));
    auto* chooser = qobject_cast<QDialog*>(w.get());
    if (!chooser) return;
    chooser->setProperty("ChooseMode", QStringLiteral("matlb"));
    if (auto* e = chooser->findChild<QLineEdit*>("Edt_Matno"))
        e->setText(AdvstGrid1->text(std::max(0, AdvstGrid1->currentLine()), "matno"));
    const int result = ui::execDialog(chooser);
    const QVariant picked = chooser->property("Picked");
    if (picked.isValid() ? picked.toInt() == 0 : result != QDialog::Accepted) return;
    addPickedGoods(pickList(chooser));
}

QList<TfrmPrintTag::PickedGoods> TfrmPrintTag::pickList(QDialog* chooser)
{
    auto* view = chooser ? chooser->findChild<QAbstractItemView*>("StringGrid2") : nullptr;
    if (!view || !view->model()) return {};
    const QAbstractItemModel* m = view->model();
    const QStringList titles{"编号", "名称", "规格", "单位", "销售价"};
    // The titles stand in the header, or in the first row of a grid that keeps them there.
    auto columnsBy = [&](int titleRow) {
        QList<int> cols;
        for (const QString& t : titles) {
            int found = -1;
            for (int c = 0; c < m->columnCount() && found < 0; ++c) {
                const QVariant v = titleRow < 0 ? m->headerData(c, Qt::Horizontal) : m->index(titleRow, c).data();
                if (v.toString().trimmed() == t) found = c;
            }
            cols << found;
        }
        return cols;
    };
    int titleRow = -1;
    QList<int> cols = columnsBy(-1);
    if (cols.contains(-1) && m->rowCount() > 0) {
        titleRow = 0;
        cols = columnsBy(0);
    }
    if (cols.contains(-1)) return {};
    QList<PickedGoods> out;
    for (int r = titleRow + 1; r < m->rowCount(); ++r) {
        auto cell = [&](int i) { return m->index(r, cols[i]).data().toString().trimmed(); };
        if (cell(0).isEmpty()) continue;
        out << PickedGoods{.matno = cell(0), .matname = cell(1), .gg = cell(2), .unit = cell(3), .price = cell(4)};
    }
    return out;
}

void TfrmPrintTag::addPickedGoods(const QList<PickedGoods>& picks)
{
    int line = std::max(0, AdvstGrid1->currentLine());
    const int first = line;
    for (const PickedGoods& p : picks) {
        const QString code = p.matno.trimmed();
        if (code.isEmpty()) continue;
        for (int i = 0; i < AdvstGrid1->lineCount(); ++i) {
            if (i == line || AdvstGrid1->text(i, "matno").trimmed().compare(code, Qt::CaseInsensitive) != 0) continue;
            ui::message("\"商品编码\"" + AdvstGrid1->text(i, "matno") + "与第" + QString::number(i + 1) + "行重复",
                        QStringLiteral("提示框"), ui::Icon::Warning);
            AdvstGrid1->setCurrent(i, "matno");
            return;
        }
        const int last = AdvstGrid1->lineCount() - 1;
        if (!AdvstGrid1->text(last, "matno").isEmpty()) AdvstGrid1->setLineCount(last + 2);
        m_filling = true;
        AdvstGrid1->setText(line, "matno", code);
        m_filling = false;
        fillGoods(line, {.matname = p.matname, .gg = p.gg, .unit = p.unit, .price = Fixed::fromString(p.price).format("0.####")});
        ++line;
    }
    AdvstGrid1->setCurrent(first, "num");
}

void TfrmPrintTag::closeEvent(QCloseEvent* e) { closeRecordForm(this, e, false); }

bool TfrmPrintTag::eventFilter(QObject* o, QEvent* e)
{
    if (o == Edt_qdname && e->type() == QEvent::MouseButtonDblClick) {
        Tbtn_bqClick();
        return true;
    }
    if (!AdvstGrid1 || !core::isRegistered("TfrmBMatDuoQ")) return QWidget::eventFilter(o, e);
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex index = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        if (AdvstGrid1->fieldOf(index.column()) == QLatin1String("matno")) {
            AdvstGrid1->setCurrent(index.row(), "matno");
            AddGoodsLines();
            return true;
        }
    }
    // A key a cell editor leaves travels on to the grid; only the grid's own keys count here.
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress && !AdvstGrid1->viewport()->isAncestorOf(window()->focusWidget())) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if ((key == Qt::Key_Insert || key == Qt::Key_Delete) && !mayPrint()) return true;
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && AdvstGrid1->currentField() == QLatin1String("matno")) {
            AddGoodsLines();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

QR_REGISTER_WINDOW(TfrmPrintTag, Mdi);
