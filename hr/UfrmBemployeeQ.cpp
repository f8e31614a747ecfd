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

// A code list's chooser: the code picked, or the name where the criterion is the name.
template <class Chooser>
std::function<std::optional<core::Picked>(QWidget*)> chooser(bool byName = false)
{
    return [byName](QWidget* parent) -> std::optional<core::Picked> {
        Chooser c(parent);
        ui::execDialog(&c);
        const QString code = c.Edit1->text().trimmed();
        if (!c.Picked || code.isEmpty()) return std::nullopt;
        return core::Picked{.code = byName ? db::text(c.value("codename")).trimmed() : code};
    };
}

query::Criterion codeList(const char* label, const char* box, const char* nameBox, const char* column,
                          hr::CodeList list, std::function<std::optional<core::Picked>(QWidget*)> pick, int page = 0)
{
    return {.kind = query::Kind::Code, .label = QString::fromUtf8(label), .box = box, .box2 = nameBox,
            .column = column, .page = page, .name = [list](const QString& c) { return hr::codeName(list, c); },
            .pick = std::move(pick)};
}

QueryDesc descriptor()
{
    using query::Kind;
    QStringList sexes{QString()};
    for (const auto& [code, name] : hr::sexes()) sexes << name;
    return {.caption = QStringLiteral("员工查询"),
            .objectName = "frmBemployeeQ",
            .columns = q::resultColumns(),
            .exportTextColumns = 3,
            .criteriaWidth = 240,
            .gridName = "DBGridEh1",
            .criteria = {
                {.kind = Kind::Dates, .label = QStringLiteral("入职日期："), .box = "DTPorderdate",
                 .box2 = "DTPorderDate2", .column = "a.rzDate"},
                {.kind = Kind::Dates, .label = QStringLiteral("登记日期："), .box = "DTPmandate", .box2 = "DTPmandate2",
                 .column = "a.mandate"},
                {.kind = Kind::Operator, .label = QStringLiteral("录 入 人："), .box = "Edtman", .box2 = "Edtman_name",
                 .column = "a.man"},
                {.kind = Kind::Code, .label = QStringLiteral("工    号："), .box = "Edtgh", .column = "a.gh",
                 .pick = [](QWidget* p) { return core::pick(core::EmployeePick{.key = core::EmployeePick::Key::JobNumber}, p); }},
                {.kind = Kind::Employee, .label = QStringLiteral("编    码："), .box = "Edtcode", .column = "a.Emp_code"},
                {.kind = Kind::Text, .label = QStringLiteral("名    称："), .box = "Edtname", .column = "a.Emp_name"},
                {.kind = Kind::Text, .label = QStringLiteral("身份证号："), .box = "Edtcardid", .column = "a.Cardid"},
                {.kind = Kind::Choice, .label = QStringLiteral("性    别："), .box = "Edtsex", .column = "a.sex",
                 .items = [sexes] { return sexes; }},
                {.kind = Kind::Dept, .label = QStringLiteral("部    门："), .box = "EdtDeptno", .box2 = "Edtdeptname",
                 .column = "a.Dept_no"},
                codeList("工    种：", "Edtzw", "Edtzwna", "a.zw", hr::CodeList::WorkType, chooser<TfrmBzwQ>()),
                {.kind = Kind::Text, .label = QStringLiteral("合    同："), .box = "Edtht", .column = "a.ht"},
                codeList("状    态：", "Edtzt", "Edtztna", "a.zt", hr::CodeList::State, chooser<TfrmBztQ>()),
                // The certificate: the member reads these boxes itself.
                {.kind = Kind::Code, .label = QStringLiteral("证件名称："), .box = "Edtzjna",
                 .pick = chooser<TfrmBzjQ>(true)},
                {.kind = Kind::Dates, .label = QStringLiteral("到期日期："), .box = "dtp_zjEdate"},
                {.kind = Kind::Dates, .label = QStringLiteral("合同起始："), .box = "DTP_htbDate", .box2 = "DTP_htbDate2",
                 .column = "a.htbdate", .page = 1},
                {.kind = Kind::Dates, .label = QStringLiteral("合同到期："), .box = "DTP_hteDate", .box2 = "DTP_hteDate2",
                 .column = "a.htedate", .page = 1},
                codeList("职    务：", "Edtzc", "Edtzcna", "a.zc", hr::CodeList::Post, chooser<TfrmBDocQ>(), 1),
                codeList("制服型号：", "Edtzf", "Edtzfna", "a.zf", hr::CodeList::Uniform, chooser<TfrmBzfQ>(), 1)}};
}

}

TfrmBemployeeQ::TfrmBemployeeQ(QWidget* parent) : TQueryForm(descriptor(), parent)
{
    for (auto [field, name] : {std::pair{&DTPorderdate, "DTPorderdate"}, {&DTPorderDate2, "DTPorderDate2"},
                               {&DTPmandate, "DTPmandate"}, {&DTPmandate2, "DTPmandate2"},
                               {&DTP_htbDate, "DTP_htbDate"}, {&DTP_htbDate2, "DTP_htbDate2"},
                               {&DTP_hteDate, "DTP_hteDate"}, {&DTP_hteDate2, "DTP_hteDate2"},
                               {&dtp_zjEdate, "dtp_zjEdate"}})
        *field = box<QDateEdit>(name);
    for (auto [field, name] :
         {std::pair{&Edtman, "Edtman"}, {&Edtman_name, "Edtman_name"}, {&Edtgh, "Edtgh"}, {&Edtcode, "Edtcode"},
          {&Edtname, "Edtname"}, {&Edtcardid, "Edtcardid"}, {&EdtDeptno, "EdtDeptno"}, {&Edtdeptname, "Edtdeptname"},
          {&Edtzw, "Edtzw"}, {&Edtzwna, "Edtzwna"}, {&Edtht, "Edtht"}, {&Edtzt, "Edtzt"}, {&Edtztna, "Edtztna"},
          {&Edtzjna, "Edtzjna"}, {&Edtzc, "Edtzc"}, {&Edtzcna, "Edtzcna"}, {&Edtzf, "Edtzf"}, {&Edtzfna, "Edtzfna"}})
        *field = box<QLineEdit>(name);
    Edtsex = box<QComboBox>("Edtsex");
    Edtsex->setEditable(false);
    ckb3 = new QCheckBox(QStringLiteral("缺证件"));
    ckb3->setObjectName("ckb3");
    ckb3->setChecked(true);
    addCriterion("", ckb3);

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
    const q::Search s = q::search(criteriaWhere(), {.name = Edtzjna->text(), .date = dateOf(dtp_zjEdate),
                                                    .missing = ckb3->isChecked()});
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
    TQueryForm::clearCriteria();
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
