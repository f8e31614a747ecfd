#include "basedata/UfrmBaseSetMealMb.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSplitter>
#include <memory>

namespace sm = basedata::setmeals;
using core::EditState;

namespace {
const QString kCaption = QStringLiteral("提示框");
// Filled by the system from the goods, never typed.
const QStringList kGoodsFields{"matname", "gg", "colorid", "zunit", "unit", "hsl", "price", "cbprice"};
}

TemplateFormDesc TfrmBaseSetMealMb::descriptor()
{
    const TSysSet& s = core::session().SysSet;
    return {.caption = "套餐组模板",
            .what = "套餐组",
            .edits = {.code = "Edt_Mbno", .name = "Edt_Mbname", .remark = "Edt_MbRemark", .status = "ckb_Status"},
            .listFields = {.code = "mbno", .name = "mbname", .remark = "mbremark", .status = "mbstatus"},
            .listColumns = {{.field = "mbno", .title = "编码", .width = 90, .footer = GridColumn::Count},
                            {.field = "mbname", .title = "名称", .width = 160},
                            {.field = "mbremark", .title = "备注", .visible = false},
                            {.field = "mbstatus", .title = "状态", .visible = false}},
            .lineColumns = {{.field = "matno", .title = "物料编号", .width = 90},
                            {.field = "matname", .title = "品名", .width = 130, .readOnly = true, .footer = GridColumn::Count},
                            {.field = "gg", .title = "规格", .width = 70, .readOnly = true},
                            {.field = "colorid", .title = "颜色", .width = 0, .visible = false, .readOnly = true},
                            {.field = "zunit", .title = "单位", .width = 50, .readOnly = true},
                            {.field = "unit", .title = "采购单位", .width = 60, .readOnly = true},
                            {.field = "hsl", .title = "换算率", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 60, .readOnly = true},
                            {.field = "price", .title = "单价", .kind = GridColumn::Number, .decimals = s.PriceDec,
                             .format = s.PriceFmt, .width = 70},
                            {.field = "discount", .title = "折扣%", .kind = GridColumn::Integer, .decimals = 0, .width = 50},
                            {.field = "num", .title = "数量", .kind = GridColumn::Number, .decimals = s.NumDec,
                             .format = "0.####", .width = 60, .footer = GridColumn::Sum},
                            {.field = "hsnum", .title = "换算数", .kind = GridColumn::Number, .decimals = 4,
                             .format = "0.####", .width = 60, .readOnly = true, .footer = GridColumn::Sum},
                            {.field = "zkmoney", .title = "折扣金额", .kind = GridColumn::Number, .decimals = 2,
                             .format = s.MoneyFmt, .width = 80, .readOnly = true, .footer = GridColumn::Sum},
                            {.field = "almoney", .title = "金额", .kind = GridColumn::Number, .decimals = s.MoneyDec,
                             .format = s.MoneyFmt, .width = 80, .footer = GridColumn::Sum},
                            {.field = "cbprice", .title = "成本价", .kind = GridColumn::Number, .decimals = s.PriceDec,
                             .width = 0, .visible = false, .readOnly = true},
                            {.field = "remark", .title = "备注", .width = 120}},
            .firstField = "matno",
            .lineTable = "BaseSetMealMb",
            .maintenance = {{.objectName = "N_BaseMats", .text = "商品维护", .windowClass = "TfrmBaseMats"}}};
}

TfrmBaseSetMealMb::TfrmBaseSetMealMb(QWidget* parent)
    : TTemplateForm(descriptor(), parent), Edt_Mbno(m_code), Edt_Mbname(m_name), Edt_MbRemark(m_remark),
      ckb_Status(m_status), m_useCgUnit(core::session().UserMode.UseCgUnit)
{
    // Without purchase units a line is always in the goods' base unit.
    for (const char* f : {"unit", "hsl", "hsnum"}) AdvstGrid1->setColumnVisible(f, m_useCgUnit);
    AdvstGrid1->installEventFilter(this);
    AdvstGrid1->viewport()->installEventFilter(this);
    connect(AdvstGrid1, &LineGrid::cellChanged, this, [this](int line, const QString& field) {
        if (m_filling) return;
        // After the editor has closed and the cursor moved on.
        QMetaObject::invokeMethod(this, [this, line, field] { cellEdited(line, field); }, Qt::QueuedConnection);
    });
    connect(AdvstGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_state == EditState::Browse) return;
        const int last = AdvstGrid1->lineCount() - 1;
        const int codeColumn = AdvstGrid1->columnOf("matno");
        if (index.column() > codeColumn && AdvstGrid1->text(index.row(), "matname").isEmpty()) {
            AdvstGrid1->setCurrent(index.row(), "matno");
            return;
        }
        if (index.row() == last && index.column() > codeColumn && !AdvstGrid1->text(last, "matno").isEmpty())
            AdvstGrid1->setLineCount(last + 2);
    });

    body()->setStretchFactor(0, 1);
    body()->setStretchFactor(1, 4);
    start();
}

db::Stmt TfrmBaseSetMealMb::listStatement() const { return sm::listStatement(); }
QList<QSqlRecord> TfrmBaseSetMealMb::templateLines(const QString& code) const { return sm::lines(code); }
QString TfrmBaseSetMealMb::proposeCode() const { return sm::proposeCode(); }

std::optional<TemplateRefusal> TfrmBaseSetMealMb::checkSave(TemplateHeader& header) const
{
    return sm::checkSave(m_state, header, gridLines());
}

void TfrmBaseSetMealMb::writeSave(const TemplateHeader& header)
{
    sm::save(header, gridLines(), AdvstGrid1->pendingDeleteStatements());
}

void TfrmBaseSetMealMb::removeTemplate(const QString& code) { sm::remove(code); }

void TfrmBaseSetMealMb::linesShown(const QList<QSqlRecord>& rows)
{
    // The stored numbers stay behind their cells: a save writes them back as they were,
    // whatever the display formats show.
    for (int i = 0; i < rows.size() && i < AdvstGrid1->lineCount(); ++i)
        for (const QString& f : sm::numberFields())
            if (rows[i].indexOf(f) >= 0)
                AdvstGrid1->setValue(i, f, Fixed::fromVariant(rows[i].value(f)), AdvstGrid1->text(i, f));
}

Fixed TfrmBaseSetMealMb::cellValue(int line, const QString& field) const
{
    if (const auto v = AdvstGrid1->value(line, field)) return *v;
    return sm::number(AdvstGrid1->text(line, field));
}

void TfrmBaseSetMealMb::put(int line, const QString& field, Fixed value, const QString& text)
{
    const bool filling = m_filling;
    m_filling = true;
    AdvstGrid1->setValue(line, field, value, text);
    m_filling = filling;
}

QList<sm::Line> TfrmBaseSetMealMb::gridLines() const
{
    QList<sm::Line> out;
    for (int i = 0; i < AdvstGrid1->lineCount(); ++i) {
        auto t = [&](const char* f) { return AdvstGrid1->text(i, f); };
        out << sm::Line{.ord = AdvstGrid1->ord(i),
                        .lineNo = QString::number(i + 1),
                        .matno = t("matno"),
                        .matname = t("matname"),
                        .gg = t("gg"),
                        .colorid = t("colorid"),
                        .zunit = t("zunit"),
                        .unit = t("unit"),
                        .hsl = t("hsl"),
                        .price = t("price"),
                        .discount = t("discount"),
                        .num = t("num"),
                        .zkmoney = t("zkmoney"),
                        .almoney = t("almoney"),
                        .cbprice = t("cbprice"),
                        .remark = t("remark")};
        for (const QString& f : sm::numberFields())
            if (const auto v = AdvstGrid1->value(i, f)) out.last().values.insert(f, *v);
    }
    return out;
}

void TfrmBaseSetMealMb::cellEdited(int line, const QString& field)
{
    if (line < 0 || line >= AdvstGrid1->lineCount()) return;
    if (field == QLatin1String("matno")) {
        goodsEntered(line);
        return;
    }
    // A price or discount is never negative: the minus is dropped.
    if ((field == QLatin1String("price") || field == QLatin1String("discount")) && AdvstGrid1->text(line, field).contains(u'-'))
        fill(line, field, AdvstGrid1->text(line, field).remove(u'-'));
    if (field == QLatin1String("almoney"))
        amountEdited(line);
    else if (field == QLatin1String("price") || field == QLatin1String("discount") || field == QLatin1String("num"))
        recompute(line);
}

void TfrmBaseSetMealMb::goodsEntered(int line)
{
    const QString code = AdvstGrid1->text(line, "matno").trimmed();
    const int other = sm::duplicateLine(gridLines(), line, m_useCgUnit);
    if (other >= 0) {
        AdvstGrid1->setCurrent(line, "matno");
        for (const char* f : {"matno", "matname", "gg", "colorid", "zunit", "cbprice"}) fill(line, f, {});
        refuse(QStringLiteral("该 商品编号-采购单位 已存在,请输入下一条数据"), AdvstGrid1);
        AdvstGrid1->setCurrent(other, "matno");
        return;
    }
    std::optional<sm::Goods> g;
    try {
        if (!code.isEmpty()) g = sm::goods(code);
    } catch (const db::DbError& e) {
        ui::error(e.message());
    }
    if (!g) {
        // Unknown goods, or goods outside the operator's categories.
        for (const QString& f : kGoodsFields)
            if (f != QLatin1String("unit")) fill(line, f, {});
        return;
    }
    fill(line, "matno", g->matno);
    fill(line, "matname", g->matname);
    fill(line, "gg", g->gg);
    fill(line, "colorid", g->colorid);
    fill(line, "zunit", g->zunit);
    if (AdvstGrid1->text(line, "discount").trimmed().isEmpty()) fill(line, "discount", "100");
    put(line, "cbprice", g->cgprice, g->cgprice.format("0.####"));
    fill(line, "unit", g->zunit);
    put(line, "hsl", Fixed(1), "1");
    put(line, "price", g->xsprice, g->xsprice.format(core::session().SysSet.PriceFmt));
    recompute(line);
}

void TfrmBaseSetMealMb::recompute(int line)
{
    const Fixed hsl = cellValue(line, "hsl"), num = cellValue(line, "num");
    put(line, "hsnum", hsl * num, (hsl * num).format("0.####"));
    const Fixed amount = sm::lineAmount(cellValue(line, "price"), cellValue(line, "discount"), num);
    put(line, "zkmoney", amount, amount.toString(2));
    put(line, "almoney", amount, amount.toString(2));
}

void TfrmBaseSetMealMb::amountEdited(int line)
{
    const Fixed num = cellValue(line, "num");
    if (num.isZero()) return;
    const Fixed amount = cellValue(line, "almoney").rounded(2);
    if (AdvstGrid1->text(line, "discount").trimmed().isEmpty()) fill(line, "discount", "100");
    const auto price = sm::priceForAmount(amount, cellValue(line, "discount"), num);
    if (!price) {
        // A discount of 0 gives no price: the line keeps its own amount.
        recompute(line);
        refuse(QStringLiteral("折扣为0,不能由金额计算单价"), AdvstGrid1);
        AdvstGrid1->setCurrent(line, "discount");
        return;
    }
    put(line, "almoney", amount, amount.toString(2));
    put(line, "zkmoney", amount, amount.toString(2));
    put(line, "price", *price, price->format(core::session().SysSet.PriceFmt));
}

void TfrmBaseSetMealMb::AddGoodsLines()
{
    // The goods multi-chooser belongs to the goods windows; it is reached by its name.
    std::unique_ptr<QWidget> w(core::createWindow("TfrmBMatDuoQ", this));
    auto* chooser = qobject_cast<QDialog*>(w.get());
    if (!chooser) return;
    const int start = std::max(0, AdvstGrid1->currentLine());
    chooser->setProperty("ChooseMode", QStringLiteral("all"));
    if (auto* e = chooser->findChild<QLineEdit*>("Edt_Matno")) e->setText(AdvstGrid1->text(start, "matno"));
    const int result = ui::execDialog(chooser);
    const QVariant picked = chooser->property("Picked");
    if (picked.isValid() ? picked.toInt() == 0 : result != QDialog::Accepted) return;
    auto* view = chooser->findChild<QAbstractItemView*>("StringGrid2");
    if (!view || !view->model()) return;
    const QAbstractItemModel* m = view->model();
    int line = start;
    for (int r = 0; r < m->rowCount(); ++r) {
        const QString code = m->index(r, 1).data().toString().trimmed();
        if (code.isEmpty() || code == QLatin1String("编号")) continue;
        if (line >= AdvstGrid1->lineCount()) AdvstGrid1->setLineCount(line + 1);
        QList<sm::Line> lines = gridLines();
        lines[line].matno = code;
        const int other = sm::duplicateLine(lines, line, m_useCgUnit);
        if (other >= 0) {
            refuse("\"材料编码\"" + code + "与第" + QString::number(other + 1) + "行重复", AdvstGrid1);
            AdvstGrid1->setCurrent(other, "matno");
            return;
        }
        fill(line, "matno", code);
        goodsEntered(line);
        ++line;
    }
    AdvstGrid1->setCurrent(std::max(start, line - 1), "price");
}

bool TfrmBaseSetMealMb::eventFilter(QObject* o, QEvent* e)
{
    if (!AdvstGrid1 || (o != AdvstGrid1 && o != AdvstGrid1->viewport())) return TBaseDataForm::eventFilter(o, e);
    const bool browsing = m_state == EditState::Browse;
    if (o == AdvstGrid1->viewport() && e->type() == QEvent::MouseButtonDblClick && !browsing) {
        const QModelIndex index = AdvstGrid1->indexAt(static_cast<QMouseEvent*>(e)->position().toPoint());
        const QString field = AdvstGrid1->fieldOf(index.column());
        if ((field == QLatin1String("matno") || field == QLatin1String("matname")) && core::isRegistered("TfrmBMatDuoQ")) {
            AdvstGrid1->setCurrent(index.row(), "matno");
            AddGoodsLines();
            return true;
        }
    }
    if (o == AdvstGrid1 && e->type() == QEvent::KeyPress && !AdvstGrid1->viewport()->isAncestorOf(window()->focusWidget())) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // While browsing the lines are only looked at.
        if (browsing) return enter || key == Qt::Key_Delete || key == Qt::Key_Insert;
    }
    return false;
}

QR_REGISTER_WINDOW(TfrmBaseSetMealMb, Mdi);
