#include "hr/UfrmBemployeeQ.h"
#include "hr/EmployeeCard.h"
#include "hr/EmployeeQuery.h"
#include "hr/EmployeeReports.h"
#include "hr/HrCodes.h"
#include "hr/UfrmBDocQ.h"
#include "hr/UfrmBzfQ.h"
#include "hr/UfrmBzjQ.h"
#include "hr/UfrmBztQ.h"
#include "hr/UfrmBzwQ.h"
#include "hr/UfrmSheetPreview.h"
#include "core/DeptPicker.h"
#include "core/Session.h"
#include "core/WindowRegistry.h"
#include "families/query/CriteriaBoxes.h"
#include "families/frame/FrameRights.h"
#include "platform/db/Paths.h"
#include "platform/office/ExcelExport.h"
#include "platform/office/XlsxTemplate.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ResultGrid.h"
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolButton>

namespace q = hr::query;

namespace {
QueryDesc descriptor()
{
    return {.caption = QStringLiteral("员工查询"),
            .objectName = "frmBemployeeQ",
            .columns = q::resultColumns(),
            .exportTextColumns = 3,
            .criteriaWidth = 240,
            .gridName = "DBGridEh1"};
}
}

TfrmBemployeeQ::TfrmBemployeeQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    DTPmandate = dateBox("DTPmandate");
    DTPmandate2 = dateBox("DTPmandate2");
    DTPorderdate = dateBox("DTPorderdate");
    DTPorderDate2 = dateBox("DTPorderDate2");
    Edtman = textBox("Edtman");
    Edtman_name = textBox("Edtman_name", true);
    Edtgh = textBox("Edtgh");
    Edtcode = textBox("Edtcode");
    Edtname = textBox("Edtname");
    Edtcardid = textBox("Edtcardid");
    Edtsex = new QComboBox;
    Edtsex->setObjectName("Edtsex");
    Edtsex->addItem(QString());
    for (const auto& [code, name] : hr::sexes()) Edtsex->addItem(name, code);
    EdtDeptno = textBox("EdtDeptno");
    Edtdeptname = textBox("Edtdeptname", true);
    Edtzw = textBox("Edtzw");
    Edtzwna = textBox("Edtzwna", true);
    Edtht = textBox("Edtht");
    Edtzt = textBox("Edtzt");
    Edtztna = textBox("Edtztna", true);
    Edtzjna = textBox("Edtzjna");
    dtp_zjEdate = dateBox("dtp_zjEdate");
    ckb3 = new QCheckBox(QStringLiteral("缺证件"));
    ckb3->setObjectName("ckb3");
    ckb3->setChecked(true);
    addCriterion("入职日期：", DTPorderdate);
    addCriterion("至：", DTPorderDate2);
    addCriterion("登记日期：", DTPmandate);
    addCriterion("至：", DTPmandate2);
    addCriterion("录 入 人：", Edtman, Edtman_name);
    addCriterion("工    号：", Edtgh);
    addCriterion("编    码：", Edtcode);
    addCriterion("名    称：", Edtname);
    addCriterion("身份证号：", Edtcardid);
    addCriterion("性    别：", Edtsex);
    addCriterion("部    门：", EdtDeptno, Edtdeptname);
    addCriterion("工    种：", Edtzw, Edtzwna);
    addCriterion("合    同：", Edtht);
    addCriterion("状    态：", Edtzt, Edtztna);
    addCriterion("证件名称：", Edtzjna);
    addCriterion("到期日期：", dtp_zjEdate);
    addCriterion("", ckb3);

    // The further criteria on the second page.
    auto* extra = new QGridLayout(PageControl1->widget(1));
    extra->setColumnStretch(1, 1);
    extra->setColumnStretch(2, 1);
    DTP_htbDate = dateBox("DTP_htbDate");
    DTP_htbDate2 = dateBox("DTP_htbDate2");
    DTP_hteDate = dateBox("DTP_hteDate");
    DTP_hteDate2 = dateBox("DTP_hteDate2");
    Edtzc = textBox("Edtzc");
    Edtzcna = textBox("Edtzcna", true);
    Edtzf = textBox("Edtzf");
    Edtzfna = textBox("Edtzfna", true);
    criteria::addRow(extra, "合同起始：", DTP_htbDate);
    criteria::addRow(extra, "至：", DTP_htbDate2);
    criteria::addRow(extra, "合同到期：", DTP_hteDate);
    criteria::addRow(extra, "至：", DTP_hteDate2);
    criteria::addRow(extra, "职    务：", Edtzc, Edtzcna);
    criteria::addRow(extra, "制服型号：", Edtzf, Edtzfna);
    extra->setRowStretch(extra->rowCount(), 1);

    // Names beside the codes, at every change.
    connect(Edtman, &QLineEdit::textChanged, this, [this](const QString& c) { Edtman_name->setText(q::operatorName(c)); });
    connect(EdtDeptno, &QLineEdit::textChanged, this, [this](const QString& c) { Edtdeptname->setText(q::cardNames(c, {}, {}, {}, {}, {}).dept); });
    const QList<std::tuple<QLineEdit*, QLineEdit*, hr::CodeList>> named{
        {Edtzw, Edtzwna, hr::CodeList::WorkType}, {Edtzt, Edtztna, hr::CodeList::State},
        {Edtzc, Edtzcna, hr::CodeList::Post},     {Edtzf, Edtzfna, hr::CodeList::Uniform}};
    for (const auto& [box, name, list] : named) {
        QLineEdit* n = name;
        const hr::CodeList l = list;
        connect(box, &QLineEdit::textChanged, this, [n, l](const QString& c) { n->setText(hr::codeName(l, c)); });
    }

    // Choosers on a double-click.
    auto employeeOn = [this](QLineEdit* box, core::EmployeePick::Key key) {
        onDoubleClick(box, [this, box, key] {
            if (const auto got = core::pick(core::EmployeePick{.key = key}, this)) box->setText(got->code);
        });
    };
    employeeOn(Edtman, core::EmployeePick::Key::OperatorCode);
    employeeOn(Edtgh, core::EmployeePick::Key::JobNumber);
    employeeOn(Edtcode, core::EmployeePick::Key::EmployeeCode);
    onDoubleClick(EdtDeptno, [this] {
        if (const auto code = core::pickDept({.treeDepth = 3}, this)) EdtDeptno->setText(*code);
    });
    auto codePick = [this](QLineEdit* box, auto make) {
        onDoubleClick(box, [this, box, make] {
            auto chooser = make(this);
            ui::execDialog(chooser.get());
            const QString code = chooser->Edit1->text().trimmed();
            if (chooser->Picked && !code.isEmpty()) box->setText(code);
        });
    };
    codePick(Edtzw, [](QWidget* p) { return std::make_unique<TfrmBzwQ>(p); });
    codePick(Edtzt, [](QWidget* p) { return std::make_unique<TfrmBztQ>(p); });
    codePick(Edtzc, [](QWidget* p) { return std::make_unique<TfrmBDocQ>(p); });
    codePick(Edtzf, [](QWidget* p) { return std::make_unique<TfrmBzfQ>(p); });
    onDoubleClick(Edtzjna, [this] {
        TfrmBzjQ chooser(this);
        ui::execDialog(&chooser);
        // The certificate criterion is its name.
        if (chooser.Picked && !chooser.Edit1->text().trimmed().isEmpty())
            Edtzjna->setText(db::text(chooser.value("codename")));
    });
    for (QLineEdit* e : {Edtgh, Edtcode, Edtname}) e->installEventFilter(this);

    // The card beside the list.
    card = new EmployeeCard;
    card->setObjectName("EmployeeCard");
    QWidget* result = grid()->parentWidget();
    auto* split = new QSplitter(Qt::Horizontal);
    split->setObjectName("Splitter1");
    layout()->replaceWidget(result, split);
    split->addWidget(result);
    split->addWidget(card);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);
    split->setSizes({460, 640});
    connect(grid(), &ResultGrid::currentRowChanged, this, [this](int row) {
        if (row >= 0) card->ShowItem(db::text(grid()->value(row, "ord")));
    });
    connect(findChild<QToolButton*>("BtnQuery"), &QToolButton::clicked, this, [this] { followList(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName("PopupMenu1");
    N1 = PopupMenu1->addAction("员工详细信息");
    N3 = PopupMenu1->addAction("员工花名册");
    N2 = PopupMenu1->addAction("证件");
    mdb1 = PopupMenu1->addAction("员工数据库");
    N4 = PopupMenu1->addAction("员工个人简历");
    N5 = PopupMenu1->addAction("员工导出");
    // The reports and exports need the print right of the window, as " 导出 " does.
    for (QAction* a : {N1, N2, N3, N4, N5, mdb1}) windowRights(this)->bind(a, 6);
    connect(N1, &QAction::triggered, this, [this] { ToolButton3Click(); });
    connect(N3, &QAction::triggered, this, [this] { N3Click(); });
    connect(N2, &QAction::triggered, this, [this] { N2Click(); });
    connect(mdb1, &QAction::triggered, this, [this] { mdb1Click(); });
    connect(N4, &QAction::triggered, this, [this] { N4Click(); });
    connect(N5, &QAction::triggered, this, [this] { DBGridToExcel(grid(), windowTitle(), 3); });
    grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(grid()->viewport()->mapToGlobal(p)); });

    const db::Stmt empty = q::emptyList();
    grid()->load(empty.sql, empty.params);
}

db::Stmt TfrmBemployeeQ::statement() const
{
    q::Criteria c{.mandateFrom = dateOf(DTPmandate), .mandateTo = dateOf(DTPmandate2),
                  .rzFrom = dateOf(DTPorderdate), .rzTo = dateOf(DTPorderDate2),
                  .htbFrom = dateOf(DTP_htbDate), .htbTo = dateOf(DTP_htbDate2),
                  .hteFrom = dateOf(DTP_hteDate), .hteTo = dateOf(DTP_hteDate2),
                  .man = Edtman->text(), .gh = Edtgh->text(), .code = Edtcode->text(), .name = Edtname->text(),
                  .cardid = Edtcardid->text(), .sex = Edtsex->currentText(), .dept = EdtDeptno->text(),
                  .zw = Edtzw->text(), .zt = Edtzt->text(), .ht = Edtht->text(), .zc = Edtzc->text(), .zf = Edtzf->text(),
                  .certName = Edtzjna->text(), .certDate = dateOf(dtp_zjEdate), .certMissing = ckb3->isChecked()};
    const q::Search s = q::search(c);
    auto* self = const_cast<TfrmBemployeeQ*>(this);
    self->CertTitle = s.certTitle;
    self->CertMissing = s.certMissing;
    if (!s.certName.isEmpty()) self->CertName = s.certName;
    return s.stmt;
}

void TfrmBemployeeQ::Search()
{
    BtnQueryClick();
    followList();
}

void TfrmBemployeeQ::followList()
{
    // The card shows the first row; a search that found nothing leaves it as it was.
    if (grid()->rowCount() == 0) return;
    grid()->setCurrentRow(0);
    card->ShowItem(db::text(grid()->value(0, "ord")));
}

void TfrmBemployeeQ::clearCriteria()
{
    for (QLineEdit* e : {Edtman, Edtgh, Edtcode, Edtname, Edtcardid, EdtDeptno, Edtzw, Edtzt, Edtzc, Edtzf, Edtht, Edtzjna})
        e->clear();
    Edtsex->setCurrentIndex(0);
    for (QDateEdit* d : {DTPorderdate, DTPorderDate2, DTPmandate, DTPmandate2, DTP_htbDate, DTP_htbDate2, DTP_hteDate,
                         DTP_hteDate2, dtp_zjEdate})
        clearDate(d);
    ckb3->setChecked(true);
}

bool TfrmBemployeeQ::eventFilter(QObject* o, QEvent* e)
{
    if ((o == Edtgh || o == Edtcode || o == Edtname) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Search();
            return true;
        }
    }
    return TQueryForm::eventFilter(o, e);
}

QString TfrmBemployeeQ::finish(const QString& path, bool ok, const QString& error, const QString& caption,
                               const QString& failText)
{
    if (!ok) {
        ui::message(failText + (error.isEmpty() ? QString() : "\n" + error), QStringLiteral("信息"), ui::Icon::Warning);
        return {};
    }
    TfrmSheetPreview preview(this);
    QString why;
    if (preview.setFile(path, caption, &why)) ui::execDialog(&preview);
    return path;
}

QString TfrmBemployeeQ::ToolButton3Click(const QString& path)
{
    const QString out = path.isEmpty() ? office::filledCopyPath("员工详细信息") : path;
    QList<hr::reports::Sheet> sheets;
    GridSnapshot basic = grid()->snapshot();
    const int row = grid()->currentRow();
    basic.rows = row >= 0 && row < basic.rows.size() ? QList<QVariantList>{basic.rows[row]} : QList<QVariantList>{};
    sheets << hr::reports::Sheet{.name = "基本信息", .grid = basic, .footer = false};
    QString error;
    bool ok = true;
    try {
        for (int i = 0; i < q::historyPages().size(); ++i)
            sheets << hr::reports::Sheet{.name = q::historyPages()[i].caption, .grid = card->loadHistory(i)->snapshot()};
        ok = hr::reports::writeDetailWorkbook(out, "工号:" + card->field("Edt_gh") + "    名称:" + card->field("Edt_name"),
                                              sheets, &error);
    } catch (const db::DbError& e) {
        ok = false;
        error = e.message();
    }
    return finish(out, ok, error, QStringLiteral("员工详细信息"), QStringLiteral("导出excel失败，有错误."));
}

QString TfrmBemployeeQ::N3Click(const QString& path)
{
    const QString out = path.isEmpty() ? office::filledCopyPath("员工花名册") : path;
    QStringList codes;
    for (int r = 0; r < grid()->rowCount(); ++r) codes << db::text(grid()->value(r, "Emp_code"));
    QString error;
    const bool ok = hr::reports::writeRoster(out, hr::reports::rosterRows(codes), &error);
    return finish(out, ok, error, QStringLiteral("员工花名册"), QStringLiteral("打印失败，有错误."));
}

QString TfrmBemployeeQ::N2Click(const QString& path)
{
    const QString out = path.isEmpty() ? office::filledCopyPath("员工证件") : path;
    QString error;
    bool ok = false;
    try {
        ok = hr::reports::writeCertificateReport(out, CertTitle, CertName, grid()->snapshot(), &error);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    return finish(out, ok, error, QStringLiteral("证件"), QStringLiteral("导出失败，有错误."));
}

QString TfrmBemployeeQ::N4Click(const QString& path)
{
    const QString out = path.isEmpty() ? office::filledCopyPath("员工简历") : path;
    hr::reports::Resume r{.code = card->code(),
                          .name = card->field("Edt_name"),
                          .sex = card->field("Edt_sex"),
                          .birthday = card->field("Edt_birthday"),
                          .cardid = card->field("Edt_cardid"),
                          .haddress = card->field("Edt_haddress"),
                          .htel = card->field("Edt_htel"),
                          .address = card->field("Edt_address"),
                          .tel = card->field("Edt_tel"),
                          .height = card->field("Edt_Height"),
                          .weight = card->field("Edt_weight"),
                          .uniform = card->field("Edt_zfna"),
                          .dept = card->field("Edt_deptname"),
                          .workType = card->field("Edt_zwna"),
                          .hired = card->field("Edt_Rzdate"),
                          .operatorName = core::session().CurrUser.Emp_Name};
    auto cells = [](LineGrid* g, const QStringList& fields) {
        QList<QStringList> out;
        for (int i = 0; i < g->lineCount(); ++i) {
            QStringList line;
            for (const QString& f : fields) line << g->text(i, f);
            out << line;
        }
        return out;
    };
    r.education = cells(card->grids.StrGrid4, {"byschool", "bykx", "bydate"});
    r.work = cells(card->grids.StrGrid3, {"workname", "drwork", "zw", "num", "lzdate", "lzy"});
    r.family = cells(card->grids.strGrid1, {"qxname", "ch", "birthday", "address", "tel"});
    for (int i = 0; i < card->grids.AdvStringGrid2->lineCount(); ++i) r.certificates << card->grids.AdvStringGrid2->text(i, "zjname");
    if (!card->Image2->pixmap().isNull()) {
        QBuffer buf(&r.photo);
        buf.open(QIODevice::WriteOnly);
        card->Image2->pixmap().toImage().save(&buf, "JPEG", 90);
    }
    QString error;
    bool ok = false;
    try {
        ok = hr::reports::writeResume(out, r, &error);
    } catch (const db::DbError& e) {
        error = e.message();
    }
    return finish(out, ok, error, QStringLiteral("员工个人简历"), QStringLiteral("导出失败，有错误."));
}

void TfrmBemployeeQ::mdb1Click()
{
    if (grid()->rowCount() == 0 || grid()->currentRow() < 0) {
        ui::message(QStringLiteral("数据没有或为空,无法导出mdb数据库"), QStringLiteral("提示框"), ui::Icon::Warning);
        return;
    }
    const QString code = db::text(grid()->value("Emp_code"));
    QString file = ui::saveFileName(QStringLiteral("员工数据库"), paths::programDir(), QStringLiteral("数据库文件 (*.db)"));
    if (file.isEmpty()) return;
    if (QFileInfo(file).suffix().isEmpty()) file += ".db";
    QString error;
    if (!hr::reports::exportEmployee(file, code, &error)) {
        ui::message(error, QStringLiteral("提示信息"), ui::Icon::Error);
        return;
    }
    ui::message(QStringLiteral("导出数据已完成！"), QStringLiteral("提示信息"), ui::Icon::Info);
}

QR_REGISTER_WINDOW(TfrmBemployeeQ, Mdi);
