#include "hr/EmployeeGrids.h"
#include "platform/ui/LineGrid.h"
#include "platform/ui/Msg.h"
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace hr {

namespace {
LineGrid* makeGrid(QTabWidget* tabs, const QString& name, const QString& page, QList<GridColumn> cols)
{
    auto* g = new LineGrid(tabs);
    g->setObjectName(name);
    g->setColumns(cols);
    g->setWidthKey("frmBaseEmployee." + name);
    g->clearLines();
    // A click on the last line, once its key column is filled, opens the next line: a mouse
    // alone can add a second row.
    QObject::connect(g, &QAbstractItemView::clicked, g, [g](const QModelIndex& at) {
        const int last = g->lineCount() - 1;
        if (!g->isReadOnly() && at.row() == last && !g->text(last, g->columns().value(0).field).trimmed().isEmpty())
            g->setLineCount(last + 2);
    });
    tabs->addTab(g, page);
    return g;
}
}

void RecordGrids::build(QTabWidget* tabs, const QString& certName)
{
    AdvStringGrid2 = makeGrid(tabs, certName, "证件",
                              {{.field = "zj", .title = "编号", .width = 90, .footer = GridColumn::FixedText, .footerText = "合计:"},
                               {.field = "zjname", .title = "名称", .width = 150, .readOnly = true, .footer = GridColumn::Count},
                               {.field = "Edate", .title = "到期日期", .kind = GridColumn::Date, .width = 100},
                               {.field = "remark", .title = "备注", .width = 200}});
    AdvStringGrid2->setFooterVisible(true);
    StrGrid4 = makeGrid(tabs, "StrGrid4", "教育经历",
                        {{.field = "byschool", .title = "毕业院校", .width = 180},
                         {.field = "bykx", .title = "毕业科系", .width = 140},
                         {.field = "bydate", .title = "毕业时间", .width = 100}});
    StrGrid3 = makeGrid(tabs, "StrGrid3", "工作经历",
                        {{.field = "workname", .title = "服务单位名称", .width = 160},
                         {.field = "drwork", .title = "担任工作", .width = 100},
                         {.field = "zw", .title = "职位", .width = 80},
                         {.field = "num", .title = "任职年月", .width = 90},
                         {.field = "lzdate", .title = "离职日期", .width = 90},
                         {.field = "lzy", .title = "离职原因", .width = 140}});
    strGrid1 = makeGrid(tabs, "strGrid1", "家庭情况",
                        {{.field = "qxname", .title = "亲戚名称", .width = 100},
                         {.field = "ch", .title = "称呼", .width = 70},
                         {.field = "birthday", .title = "出生年月", .width = 90},
                         {.field = "address", .title = "联系地址", .width = 200},
                         {.field = "tel", .title = "联系电话", .width = 110}});
}

LineGrid* RecordGrids::grid(emp::Records r) const
{
    switch (r) {
    case emp::Records::Education: return StrGrid4;
    case emp::Records::Work: return StrGrid3;
    case emp::Records::Family: return strGrid1;
    case emp::Records::Certificates: return AdvStringGrid2;
    }
    return nullptr;
}

void RecordGrids::reset()
{
    for (emp::Records r : {emp::Records::Family, emp::Records::Work, emp::Records::Education, emp::Records::Certificates})
        grid(r)->clearLines();
}

void RecordGrids::load(const QString& code)
{
    reset();
    for (emp::Records r : {emp::Records::Education, emp::Records::Work, emp::Records::Family, emp::Records::Certificates}) {
        const QList<emp::RecordRow> rows = emp::loadRecords(r, code);
        if (rows.isEmpty()) continue;
        LineGrid* g = grid(r);
        const QStringList& cols = emp::recordDesc(r).columns;
        g->setLineCount(int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            g->setOrd(i, rows[i].ord);
            for (int c = 0; c < cols.size(); ++c) g->setText(i, cols[c], rows[i].cells.value(c));
        }
    }
}

QList<emp::RecordRow> RecordGrids::rows(emp::Records r) const
{
    QList<emp::RecordRow> out;
    const LineGrid* g = grid(r);
    const QStringList& cols = emp::recordDesc(r).columns;
    for (int i = 0; i < g->lineCount(); ++i) {
        emp::RecordRow row{.ord = db::text(g->ord(i))};
        for (const QString& c : cols) row.cells << g->text(i, c).trimmed();
        out << row;
    }
    // Lines taken out with Delete: their rows are deleted as an emptied key would be.
    for (const QVariant& ord : g->pendingDeletes()) out << emp::RecordRow{.ord = db::text(ord), .cells = {}};
    return out;
}

QList<QList<emp::RecordRow>> RecordGrids::allRows() const
{
    return {rows(emp::Records::Education), rows(emp::Records::Work), rows(emp::Records::Family),
            rows(emp::Records::Certificates)};
}

void RecordGrids::setEditable(bool on)
{
    for (emp::Records r : {emp::Records::Family, emp::Records::Work, emp::Records::Education, emp::Records::Certificates})
        grid(r)->setReadOnly(!on);
}

void showPhoto(QLabel* image, QLineEdit* nameField, const QString& name, const QString& emptyText)
{
    const QString p = name.trimmed();
    if (!p.isEmpty() && p == nameField->text().trimmed()) return;
    nameField->setText(p);
    image->clear();
    image->setText(emptyText);
    if (p.isEmpty()) return;
    QImage img;
    if (!img.loadFromData(emp::photo(p))) {
        ui::message(QStringLiteral("图片读取失败!"), QString(), ui::Icon::None);
        return;
    }
    image->setPixmap(QPixmap::fromImage(img));
}

}
