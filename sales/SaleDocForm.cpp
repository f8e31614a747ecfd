/*
 * Turns the general goods document window into the delivery note or the sales return. The
 * descriptor supplies texts, tables, columns and operations for the kind, and the form adds the
 * head fields and buttons that only sales documents have. The loaded document holds the values: an
 * edit in an added box goes through setValue into the head's codes, and showFields copies the
 * codes back into the boxes. While code fills the boxes, m_filling is set so that their change
 * signals do not write to the document. Editing, auditing and tallying follow one another, and
 * applyState opens the fields and the tally button accordingly.
 */
#include "sales/SaleDocForm.h"
#include "core/Session.h"
#include "core/TextHelpers.h"
#include "families/goodsdoc/DocLookups.h"
#include "families/frame/FrameRights.h"
#include "sales/MaterialPrint.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Msg.h"
#include "sales/SaleForm.h"
#include "sales/SaleHeader.h"
#include "sales/SalePricing.h"
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopedValueRollback>
#include <QToolBar>
#include <QToolButton>

using namespace goodsdoc;
using sales::SaleKind;
namespace key = sales::key;

namespace {

const QString kBox = QStringLiteral("提示框");

// An unknown code gives an empty name rather than an error.
QString employeeName(const QString& code)
{
    const auto e = sales::employeeOf(code);
    return e ? e->name : QString();
}

QString memberName(const QString& code)
{
    const auto m = sales::memberInfo(code);
    return m ? m->name : QString();
}

// Saves a converted copy and takes it back into f only on success, so anything the save filled in
// reaches the window. After a refused save f is still what the user entered.
Result saveForm(SaleKind kind, FormDoc& f)
{
    sales::SaleDoc d = sales::saleOf(f);
    const Result r = sales::saveSale(kind, d);
    if (r.ok()) f = sales::formOf(d);
    return r;
}

// An absent document is passed on as an empty optional, before any conversion is tried.
std::optional<FormDoc> loadForm(SaleKind kind, const QString& lsh)
{
    const auto d = sales::loadSale(kind, lsh);
    if (!d) return std::nullopt;
    return sales::formOf(*d);
}

// The save's checks, then on a note the question about lines sold below cost: anything but Yes
// keeps the document unsaved (a problem without a message says nothing more).
std::optional<Problem> checkForm(SaleKind kind, const FormDoc& f)
{
    // The plain checks come first, so the user is not asked about prices on a document that could
    // not be saved anyway.
    if (auto p = sales::formProblem(kind, f)) return p;
    if (kind != SaleKind::DeliveryNote) return std::nullopt;
    // An empty question means there is nothing to confirm, and the save goes on without a dialog.
    const QString question = sales::belowCostQuestion(sales::saleOf(f));
    if (!question.isEmpty() && !ui::ask(question, kBox)) return Problem{};
    return std::nullopt;
}

// 跟单人 and 送货人: the employee chooser.
CodeChooser employeeChooser()
{
    return chooserOf(core::EmployeePick{.key = core::EmployeePick::Key::EmployeeCode});
}

// Under the total row of the note's print: the amount in words and in figures, and two rows
// further down who made, followed and delivered it.
QList<PrintCell> printTail(const FormDoc& f, int row)
{
    // The amount is summed again from the lines, so the words and the figures come from the same
    // number.
    const Fixed amount = totals(f.lines).amount;
    // Pads each part to 20 characters so that the three names start at even distances: a label of
    // 4 characters and a name of 3 get 13 spaces. A longer part is not cut.
    auto part = [](const char* label, const QString& name) { return (QString::fromUtf8(label) + name.trimmed()).leftJustified(20); };
    const QString signature = part("制单人：", f.head.manName) + part("跟单人：", f.head.codes.value(key::followerName))
                              + part("送货人：", f.head.codes.value(key::delivererName));
    // For row 12 the amount stands in row 12, in words in column 3 and in figures in column 8, and
    // the names go to row 14.
    return {{.row = row, .col = 3, .text = MoneyToCn(amount)},
            {.row = row, .col = 8, .text = amount.format(core::session().SysSet.MoneyFmt)},
            {.row = row + 2, .col = 2, .text = signature}};
}

// A new document takes the shop's warehouse when it has only one.
void beginSale(FormDoc& f)
{
    // An empty result means there is no single warehouse to propose, and the choice is left to the
    // user.
    const QString store = soleStore();
    if (store.isEmpty()) return;
    // Code and name are separate entries of the head, so both must be set or the name would be
    // missing beside the code.
    f.head.codes[key::store] = store;
    f.head.codes[key::storeName] = sales::storeName(store);
}

// The blank first entry lets a document go without a method. Clearing and refilling changes the
// current text, so once a list is connected to setValue, call this only with m_filling set.
void fillList(QComboBox* c, const QStringList& items)
{
    c->clear();
    c->addItem(QString());
    c->addItems(items);
}

} // namespace

// The constructor calls this before the base class exists, so it must work from the kind and the
// session alone and touch no member. The session's switches are read here once, when the window is
// built.
GoodsDocDesc SaleDocForm::descriptor(SaleKind kind)
{
    const core::Session& s = core::session();
    const bool note = kind == SaleKind::DeliveryNote;
    QList<GridColumn> columns = goodsColumns(
        {.purchaseUnit = s.UserMode.UseCgUnit, .discounts = s.Switches.XsDiscount, .spec = s.Switches.GgVisible});
    // The generic goods columns are adjusted afterwards: the zkMoney column follows the discount
    // switch, and the note gives the goods number its own title.
    for (GridColumn& c : columns) {
        if (c.field == QLatin1String("zkMoney")) c.visible = s.Switches.XsDiscount;
        if (note && c.field == QLatin1String("Matno")) c.title = QStringLiteral("物料编号");
    }
    const QString custLabel = s.Switches.CustLabel.isEmpty() ? QStringLiteral("客  户：") : s.Switches.CustLabel;
    // Callbacks that depend on the kind capture it by value, because the description outlives this
    // call. The preview's sign is the effect of an audit on stock: with 20 in stock, 5 on a note
    // lead to 15 and 5 on a return to 25.
    return GoodsDocDesc{
        .caption = sales::saleCaption(kind),
        .formName = sales::saleFormId(kind),
        .headTable = sales::saleHeadTable(kind),
        .lineTable = sales::saleLineTable(kind),
        .dateLabel = note ? QStringLiteral("销售日期：") : QStringLiteral("退货日期："),
        .dateMissing = note ? QStringLiteral("销售日期不能为空,请输入数据") : QStringLiteral("退货日期不能为空,请输入数据"),
        .codeFields = {{.column = key::store, .nameColumn = key::storeName, .label = "仓  库：",
                        .objectName = "Edt_storeno", .nameObjectName = "Edt_storename", .nameOf = sales::storeName,
                        .choose = activeStoreChooser()},
                       {.column = key::cust, .nameColumn = key::custName, .label = custLabel,
                        .objectName = "Edt_Custno", .nameObjectName = "Edt_Custname", .nameOf = memberName,
                        .choose = chooserOf(core::MemberPick{})},
                       {.column = key::follower, .nameColumn = key::followerName, .label = "跟单人：",
                        .objectName = "Edt_flno", .nameObjectName = "Edt_flname", .nameOf = employeeName,
                        .choose = employeeChooser()},
                       {.column = key::deliverer, .nameColumn = key::delivererName, .label = "送货人：",
                        .objectName = "Edt_LLNo", .nameObjectName = "Edt_LLName", .nameOf = employeeName,
                        .choose = employeeChooser()}},
        .goodsStore = key::store,
        .goodsStoreMissing = note ? QStringLiteral("仓库不存在,则无法精确的找出所需物料,请输入仓库！")
                                  : QStringLiteral("仓库不存在,则无法精确的找出所需商品,请输入仓库！"),
        // The return takes only goods its warehouse stocks; the note any goods of the categories.
        .goodsStocked = !note,
        .goodsBuyer = note ? key::cust : QString(),
        .columns = columns,
        .discounts = s.Switches.XsDiscount,
        .strip = {{.label = "库存", .storeColumn = key::store, .storeNameColumn = key::storeName, .color = Qt::red}},
        // F1 shows what the audit (a note takes stock out, a return brings it in) or the un-audit does.
        .previews = {{.key = Qt::Key_F1, .storeColumn = key::store, .storeNameColumn = key::storeName,
                      .signBeforeAudit = note ? -1 : 1}},
        .quantityKey = false,
        .queryWindow = note ? QStringLiteral("TfrmMat_XchuQuery") : QStringLiteral("TfrmMat_XthQuery"),
        .print = {.workbook = "Quon_print.xlsx",
                  .sheet = "销售出库",
                  .cells = {{.row = 3, .col = 2, .text = s.Switches.CustName + ":"}, {.row = 3, .col = 3, .column = key::custName},
                            {.row = 3, .col = 5, .text = "单据号:"}, {.row = 3, .col = 6, .column = "lsh"},
                            {.row = 3, .col = 8, .text = "付款方式:"}, {.row = 3, .col = 9, .column = key::payment},
                            {.row = 4, .col = 2, .text = "项  目:"}, {.row = 4, .col = 3, .column = key::project},
                            {.row = 4, .col = 5, .text = "日  期:"}, {.row = 4, .col = 6, .column = "orderdate"},
                            {.row = 4, .col = 8, .text = "运输方式:"}, {.row = 4, .col = 9, .column = key::delivery}},
                  .summed = true,
                  .tail = printTail},
        .ops = {.load = [kind](const QString& lsh) { return loadForm(kind, lsh); },
                .check = [kind](const FormDoc& f) { return checkForm(kind, f); },
                .save = [kind](FormDoc& f) { return saveForm(kind, f); },
                .audit = [kind](const QString& lsh) { return sales::auditSale(kind, lsh); },
                .unAudit = [kind](const QString& lsh) { return sales::unAuditSale(kind, lsh); },
                .remove = [kind](const QString& lsh) { return sales::deleteSale(kind, lsh); },
                .enterCode = [kind](const FormDoc& f, const QString& code) {
                    // Starts from an empty line, so nothing of the goods entered there before
                    // carries over. The context is built from the document at the time of the
                    // call, so pricing follows its present head.
                    return sales::priceLine(GoodsLine{}, code, sales::contextOf(kind, f));
                },
                .changeUnit = [kind](const FormDoc& f, GoodsLine& l, const QString& unit) {
                    // Changes the given line in place, again with a context taken from the
                    // document as it is now.
                    return sales::changeSaleUnit(l, unit, sales::contextOf(kind, f));
                },
                .begin = beginSale,
                .beginNext = key::cust},
        .scope = SqlFragment("mark = '0'"),
        .duplicateWord = note ? QStringLiteral("材料编码") : QStringLiteral("商品编码"),
        // The status bar holds the delete hint and the Enter direction only.
        .keysLegend = QString(),
    };
}

// The fields are built first because the handlers and the two closing calls use them. Signals sent
// while the base was being constructed came before these connections, hence the explicit
// showFields and applyState at the end.
SaleDocForm::SaleDocForm(SaleKind kind, QWidget* parent) : GoodsDocForm(descriptor(kind), parent), m_kind(kind)
{
    buildFields();
    connect(codeEdit(key::cust), &QLineEdit::textChanged, this, [this] { memberChanged(); });
    connect(codeEdit(key::deliverer), &QLineEdit::textChanged, this, [this] { delivererChanged(); });
    connect(this, &GoodsDocForm::headShown, this, [this] { showFields(); });
    connect(this, &GoodsDocForm::stateApplied, this, [this] { applyState(); });
    // 刷新 also brings methods added since the window opened.
    connect(SpeedButtonRefresh, &QToolButton::clicked, this, [this] { reloadLists(); });
    showFields();
    applyState();
}

// Extends the toolbar, the print menu and the head panel that the base has already built, finding
// the toolbar and the panel by object name.
void SaleDocForm::buildFields()
{
    auto* toolBar = findChild<QToolBar*>("ToolBar1");
    SpeedButtonTally = new QToolButton(toolBar);
    SpeedButtonTally->setObjectName("SpeedButtonTally");
    SpeedButtonTally->setText(QStringLiteral("记账"));
    SpeedButtonTally->setAutoRaise(true);
    QAction* before = nullptr;
    // A toolbar holds its widgets through actions, so the loop maps each action back to its
    // button. It remembers the action of the un-audit button as the place to insert.
    for (QAction* a : toolBar->actions()) {
        QWidget* w = toolBar->widgetForAction(a);
        // The action is hidden, not the button, because the toolbar governs a widget's visibility
        // through its action.
        if (w == SpeedButtonUnCheck) before = a;
        // The sales documents take no part in copying documents.
        if (w == SpeedButtonCopy || w == SpeedButtonPaste) a->setVisible(false);
    }
    // Puts the tally button directly in front of un-audit; with a null position Qt would append it
    // at the end.
    toolBar->insertWidget(before, SpeedButtonTally);
    connect(SpeedButtonTally, &QToolButton::clicked, this, [this] { SpeedbuttonTallyClick(); });
    // Printing by material is offered on the note alone.
    if (m_kind == SaleKind::DeliveryNote) {
        QMenu* menu = SpeedButtonPrint->menu();
        for (const auto& [name, text, mode] : {std::tuple{"N_MatPrint", "材质打印", "PrintOut"},
                                               std::tuple{"N_MatPreview", "材质预览", "Preview"},
                                               std::tuple{"N_MatOut", "材质导出", "Out"}}) {
            // The mode is copied into the handler as a QString, since the loop variable is gone
            // when the entry is clicked.
            QAction* a = menu->addAction(QString::fromUtf8(text), this, [this, m = QString::fromLatin1(mode)] {
                PrintDocumentByMaterial(m);
            });
            a->setObjectName(name);
            windowRights(this)->bind(a, 6);
        }
    }

    auto* g = qobject_cast<QGridLayout*>(findChild<QWidget*>("Panel1")->layout());
    // Taken before anything is added, so the new fields go below the existing ones: with rows 0 to
    // 2 in use, they fill rows 3 and 4.
    const int row = g->rowCount();
    auto label = [&](const QString& text, int r, int c) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(l, r, c);
    };
    // Makes a text box whose every change is written to the head under the given key. The key is
    // copied into the handler because it must outlast this function.
    auto edit = [&](const char* name, const QString& key) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        connect(e, &QLineEdit::textChanged, this, [this, key](const QString& t) { setValue(key, t); });
        return e;
    };
    // Fills the list before connecting it, so that the initial filling does not reach setValue.
    auto list = [&](const char* name, const QString& key, const QStringList& items) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        fillList(c, items);
        connect(c, &QComboBox::currentTextChanged, this, [this, key](const QString& t) { setValue(key, t); });
        return c;
    };
    Edt_PayMent = list("Edt_PayMent", key::payment, sales::paymentMethods());
    Edt_delivery = list("Edt_delivery", key::delivery, sales::deliveryMethods());
    Edt_FkMoney = edit("Edt_FkMoney", key::received);
    Edt_yhMoney = edit("Edt_yhMoney", key::allowance);
    Edthh = edit("Edthh", key::project);
    for (QLineEdit* e : {Edt_FkMoney, Edt_yhMoney}) ui::installKeyFilter(e, 4, false, true);
    label(QStringLiteral("付款方式："), row, 0);
    g->addWidget(Edt_PayMent, row, 1);
    label(QStringLiteral("包装方式："), row, 2);
    g->addWidget(Edt_delivery, row, 3);
    label(QStringLiteral("项  目："), row, 4);
    g->addWidget(Edthh, row, 5);
    label(sales::receivedLabel(m_kind), row + 1, 0);
    g->addWidget(Edt_FkMoney, row + 1, 1);
    label(QStringLiteral("优 惠 额："), row + 1, 2);
    g->addWidget(Edt_yhMoney, row + 1, 3);

    // Kept with the document, never typed: the department follows the 送货人.
    Edt_Deptno = new QLineEdit(this);
    Edt_Deptno->setObjectName("Edt_Deptno");
    Edt_Deptname = new QLineEdit(this);
    Edt_Deptname->setObjectName("Edt_Deptname");
    Edtsgh = new QLineEdit(this);
    Edtsgh->setObjectName("Edtsgh");
    // These boxes have no change handler: showFields fills them from the document, and what they
    // show is not written back.
    for (QLineEdit* e : {Edt_Deptno, Edt_Deptname, Edtsgh}) {
        e->setReadOnly(true);
        e->hide();
    }
}

// Rebuilds both lists and then selects the document's values again. A database error is reported
// but does not stop the reselecting; a list whose query fails keeps its old entries, as the query
// runs before fillList clears anything.
void SaleDocForm::reloadLists()
{
    // Emptying a list changes its text; without this guard that blank would overwrite the method
    // in a document being edited. The old value of the flag comes back on every way out.
    const QScopedValueRollback filling(m_filling, true);
    try {
        fillList(Edt_PayMent, sales::paymentMethods());
        fillList(Edt_delivery, sales::deliveryMethods());
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
    const DocHead& h = document().head;
    Edt_PayMent->setCurrentText(h.codes.value(key::payment));
    Edt_delivery->setCurrentText(h.codes.value(key::delivery));
}

// The single way from the added boxes into the document. Changes made by code or outside editing
// are ignored, and spaces around the value are dropped: " 50 " is kept as "50".
void SaleDocForm::setValue(const QString& key, const QString& value)
{
    if (m_filling || !editing()) return;
    changeDocument([&](FormDoc& f) { f.head.codes[key] = value.trimmed(); }, false);
}

// Copies the head into the added boxes whenever the base has shown a head. The guard matters
// during editing, when each setText would otherwise come back through setValue.
void SaleDocForm::showFields()
{
    const QScopedValueRollback filling(m_filling, true);
    const DocHead& h = document().head;
    Edt_PayMent->setCurrentText(h.codes.value(key::payment));
    Edt_delivery->setCurrentText(h.codes.value(key::delivery));
    Edt_FkMoney->setText(h.codes.value(key::received));
    Edt_yhMoney->setText(h.codes.value(key::allowance));
    Edthh->setText(h.codes.value(key::project));
    Edt_Deptno->setText(h.codes.value(key::dept));
    Edt_Deptname->setText(h.codes.value(key::deptName));
    Edtsgh->setText(h.codes.value(key::sgh));
    // The tally button depends on the head just shown, so the state is set again here.
    applyState();
}

// A combo box has no read-only mode and is disabled instead; the text boxes turn read-only, so
// their text can still be selected and copied.
void SaleDocForm::applyState()
{
    const bool on = editing();
    for (QWidget* w : {static_cast<QWidget*>(Edt_PayMent), static_cast<QWidget*>(Edt_delivery)}) w->setEnabled(on);
    for (QLineEdit* e : {Edt_FkMoney, Edt_yhMoney, Edthh}) e->setReadOnly(!on);
    const DocHead& h = document().head;
    // Tallying needs an audited document that is not being edited and whose tflag is not "1". An
    // audited note with an empty tflag can be tallied; once the flag is "1" the button stays off.
    SpeedButtonTally->setEnabled(!on && h.audited() && h.codes.value(key::tflag) != QLatin1String("1"));
}

// Runs on every change of the member code, typed or chosen, but only during editing, so showing a
// stored document does not reprice it.
void SaleDocForm::memberChanged()
{
    if (m_filling || !editing()) return;
    // An unknown code gives no member, and the note's remark is then emptied so that the previous
    // member's remark does not stay.
    const auto m = sales::memberInfo(codeEdit(key::cust)->text());
    // Held during the change, so that box updates it causes neither start this handler again nor
    // write through setValue.
    const QScopedValueRollback filling(m_filling, true);
    changeDocument([&](FormDoc& f) {
        // The note takes the member's remark; the return keeps what was typed.
        if (m_kind == SaleKind::DeliveryNote) f.head.remarks = m ? m->remark : QString();
        // Every line is priced again for a member with a level.
        sales::repriceForMember(f.lines, sales::contextOf(m_kind, f));
    });
}

// The department is derived from the deliverer and follows each change of that code during
// editing.
void SaleDocForm::delivererChanged()
{
    if (m_filling || !editing()) return;
    const auto e = sales::employeeOf(codeEdit(key::deliverer)->text());
    const QScopedValueRollback filling(m_filling, true);
    changeDocument([&](FormDoc& f) {
        // An unknown deliverer clears code and name of the department together, so the former
        // deliverer's department does not remain.
        f.head.codes[key::dept] = e ? e->deptNo : QString();
        f.head.codes[key::deptName] = e ? e->deptName : QString();
    });
}

// Prints, previews or exports the sheet grouped by material. The sheet is fetched by document
// number and not from the boxes, so the document must have a number and must not be in editing.
void SaleDocForm::PrintDocumentByMaterial(const QString& mode)
{
    const QString lsh = document().head.lsh;
    if (lsh.isEmpty() || editing()) return;
    // The whole word is compared, so "PrintOut" does not count as "out"; a mode that is neither
    // "out" nor "preview" prints.
    const bool out = mode.compare(QLatin1String("out"), Qt::CaseInsensitive) == 0;
    const bool preview = mode.compare(QLatin1String("preview"), Qt::CaseInsensitive) == 0;
    try {
        // A document not yet audited is marked as a draft in its title.
        const QString title = desc().caption + (document().head.audited() ? QString() : QStringLiteral("(草稿)"));
        const PrintOutcome r = printDocumentSheet(sales::materialLayout(), sales::materialSheet(lsh, title),
                                                  out ? PrintMode::Export : preview ? PrintMode::Preview : PrintMode::Print);
        if (!r.error.isEmpty()) {
            ui::message(r.error, QStringLiteral("提示"), ui::Icon::Warning);
            return;
        }
        // Prints and previews count; an export does not.
        if (out || !r.handedOver) return;
        // Reached only when the sheet was handed over without an error, so a failed or abandoned
        // print leaves the count alone. The new count is then copied into the loaded document and
        // its box, which saves loading the document again.
        const int n = sales::countPrint(m_kind, lsh);
        changeDocument([n](FormDoc& f) { f.head.isprint = n; }, false);
        Edtisprint->setText(QString::number(n));
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
    }
}

// Books the document shown after a confirmation. The editing check is repeated here, so the method
// does not rely on the button being disabled.
void SaleDocForm::SpeedbuttonTallyClick()
{
    const QString lsh = Edt_lsh->text().trimmed();
    if (lsh.isEmpty() || editing()) return;
    if (!ui::ask(QStringLiteral("是否确认要 记账 该单据"), kBox)) return;
    try {
        const Result r = sales::tallySale(m_kind, lsh);
        if (!r.ok()) {
            // A refusal without a message ends quietly; no success is reported in either case.
            if (!r.message.isEmpty()) ui::message(r.message, kBox, ui::Icon::Warning);
            return;
        }
    } catch (const db::DbError& e) {
        ui::message(e.message(), kBox, ui::Icon::Error);
        // Leaves before the success message, since the tally did not go through.
        return;
    }
    ui::message(QStringLiteral("该单据 记账 成功"), kBox, ui::Icon::Info);
    // Shows the document again by its number so that the window takes up the state after the
    // tally.
    ShowDocument(lsh);
}
