/*
 * Builds small dialogs for picking a value from a database list, and a season chooser that works
 * on four fixed rows without a query. Each list dialog adds its filters, sets the grid columns and
 * buttons in its constructor and supplies the SQL through listStatement, some also a first
 * statement without filters. Filter texts are bound as parameters and do not become part of the
 * SQL. The choice goes back to the caller through the dialog's fields.
 */
#include "basedata/UfrmListChoosers.h"
#include "platform/ui/ResultGrid.h"
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
GridColumn textColumn(const QString& field, const QString& title, int width = 120)
{
    GridColumn c;
    c.field = field;
    c.title = title;
    c.width = width;
    return c;
}
}

// ---- remarks

TfrmBRemarkQ::TfrmBRemarkQ(QWidget* parent) : TListChooser(QStringLiteral("备注选择"), "wwDBGrid1", parent)
{
    Edtcode = addFilter(0, 0, QStringLiteral("备注编号："), "Edtcode");
    Edtname = addFilter(0, 1, QStringLiteral("名  称："), "Edtname");
    watch(Edtcode);
    watch(Edtname);
    m_grid->setColumns({textColumn("codeno", "备注编码"), textColumn("codename", "备注名称", 260)});
    m_layout->addWidget(m_grid, 1);
    addButtons("BitBtn5", QStringLiteral("确定"), "BitBtn6", QStringLiteral("取消"));
}

// Has no conditions but the same columns and order as listStatement(), so one set of grid columns
// fits both.
db::Stmt TfrmBRemarkQ::firstStatement() const
{
    return {"select codeno,codename from baseremark order by codeno", {}};
}

db::Stmt TfrmBRemarkQ::listStatement() const
{
    return {"select codeno,codename from baseremark where codeno like :code and codename like :name order by codeno",
            {{"code", contains(Edtcode)}, {"name", contains(Edtname)}}};
}

// ---- item numbers

TfrmBHHQ::TfrmBHHQ(QWidget* parent) : TListChooser(QStringLiteral("货号选择"), "wwDBGrid1", parent)
{
    Edtcode = addFilter(0, 0, QStringLiteral("编 码："), "Edtcode");
    // Hidden and not watched; listStatement() reads only Edtcode.
    Edtname = new QLineEdit(this);
    Edtname->setObjectName("Edtname");
    Edtname->hide();
    watch(Edtcode);
    m_grid->setColumns({textColumn("item", "货号", 200)});
    m_layout->addWidget(m_grid, 1);
    addButtons("BitBtn5", QStringLiteral("确定"), "BitBtn6", QStringLiteral("取消"));
}

db::Stmt TfrmBHHQ::listStatement() const
{
    // The alias item is the name that the grid column and resultField() use. With distinct, rows
    // of basesizes that share a group_id give one entry. The added pieces begin with a space so
    // that the joined text stays valid SQL.
    return {QStringLiteral("select distinct group_id item from basesizes a where a.group_id like :code")
                + (InUseOnly ? " and a.static='0'" : "") + " order by group_id",
            {{"code", contains(Edtcode)}}};
}

// ---- production numbers

TfrmBSghQ::TfrmBSghQ(QWidget* parent) : TListChooser(QStringLiteral("生管号选择"), "DBGridEh1", parent)
{
    Edtsgh = addFilter(0, 0, QStringLiteral("生管号："), "Edtsgh");
    Edthh = addFilter(0, 1, QStringLiteral("货  号："), "Edthh");
    DTPOrderDate = new QDateEdit(this);
    DTPOrderDate->setObjectName("DTPOrderDate");
    DTPOrderDate->setDisplayFormat("yyyy-MM-dd");
    DTPOrderDate->setCalendarPopup(true);
    m_filters->addWidget(new QLabel(QStringLiteral("接单日期："), this), 0, 4, Qt::AlignRight);
    m_filters->addWidget(DTPOrderDate, 0, 5);
    watch(Edtsgh);
    watch(Edthh);
    // The date field has its own handler in place of watch(), and m_shown keeps it quiet before
    // the first showing.
    connect(DTPOrderDate, &QDateEdit::dateChanged, this, [this] {
        if (m_shown) refilter();
    });
    GridColumn date = textColumn("orderdate", "接单日期", 100);
    date.kind = GridColumn::Date;
    GridColumn qty = textColumn("hjsl", "指标数", 80);
    qty.kind = GridColumn::Number;
    m_grid->setColumns({date, textColumn("sgh", "生管号"), textColumn("hh", "货号"), qty});
    m_layout->addWidget(m_grid, 1);
    addButtons("BitBtn5", QStringLiteral("确定"), "BitBtn6", QStringLiteral("取消"));
}

void TfrmBSghQ::showEvent(QShowEvent* e)
{
    // The list starts with the numbers of the last 14 days by the server's clock.
    if (!m_shown) {
        // The date is set without its signal and before the base class handles the event, so a
        // list loaded there already uses it. A server date of 20 March gives 6 March. Once m_shown
        // is set, the user's date is left alone.
        const QSignalBlocker block(DTPOrderDate);
        DTPOrderDate->setDate(db::serverNow().date().addDays(-14));
    }
    TListChooser::showEvent(e);
}

db::Stmt TfrmBSghQ::listStatement() const
{
    // The chosen day itself counts and there is no upper limit, so later orders are listed too.
    return {"select sgh,hh,orderdate,hjsl from basesghmt a where flag='1' and sgh like :sgh and hh like :hh "
            "and date(orderdate) >= :d order by orderdate,sgh",
            {{"sgh", contains(Edtsgh)}, {"hh", contains(Edthh)}, {"d", DTPOrderDate->date()}}};
}

// ---- fee items

TFrmBaseFyQ::TFrmBaseFyQ(QWidget* parent) : TListChooser(QStringLiteral("费用查询"), "wwDBGrid1", parent)
{
    edtItem = addFilter(0, 0, QStringLiteral("编码："), "edtItem");
    watch(edtItem);
    m_grid->setColumns({textColumn("FyNo", "编码"), textColumn("Fyname", "名称", 220)});
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_layout->addWidget(m_grid, 1);
    addButtons("Button1", QStringLiteral("确认[&A]"), "Button2", QStringLiteral("取消[&C]"));
    connect(m_grid, &ResultGrid::currentRowChanged, this, &TFrmBaseFyQ::listChanged);
}

// Without a current row Edit1 is emptied, so confirm() finds no code left over from an earlier
// list.
void TFrmBaseFyQ::listChanged() { Edit1->setText(m_grid->currentRow() >= 0 ? db::text(value("FyNo")) : QString()); }

db::Stmt TFrmBaseFyQ::firstStatement() const { return {"select FyNo,Fyname from BaseFy", {}}; }

// Typing 12 finds 1201 but not 3120. An empty field becomes a lone %, which matches any code that
// is not null.
db::Stmt TFrmBaseFyQ::listStatement() const
{
    // The code begins with the typed text.
    return {"select Fyno,fyName from BaseFy where FyNo like :code", {{"code", edtItem->text().trimmed() + "%"}}};
}

// The dialog is accepted with or without a code, so callers have to look at Picked and not at the
// dialog result.
void TFrmBaseFyQ::confirm()
{
    if (!Edit1->text().isEmpty()) Picked = 1;
    accept();
}

// ---- seasons

TFrmBseasonQ::TFrmBseasonQ(QWidget* parent) : TChooserDialog(QStringLiteral("季度选择"), parent)
{
    // setWindowFlags replaces the whole set, so the system menu and the close button have to be
    // named again.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    StringGrid2 = new QTableWidget(4, 2, this);
    StringGrid2->setObjectName("StringGrid2");
    StringGrid2->setHorizontalHeaderLabels({QStringLiteral("选择 "), QStringLiteral(" 季节 ")});
    StringGrid2->verticalHeader()->hide();
    StringGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    StringGrid2->setSelectionMode(QAbstractItemView::SingleSelection);
    // The spaces around the names are only for display; confirm() trims them.
    const QStringList seasons{" 春季 ", " 夏季 ", " 秋季 ", " 冬季 "};
    for (int r = 0; r < seasons.size(); ++r) {
        // Column 0 needs an item even when blank: item() returns null for a cell never set, and
        // the code below uses the result without a test.
        StringGrid2->setItem(r, 0, new QTableWidgetItem);
        StringGrid2->setItem(r, 1, new QTableWidgetItem(seasons[r]));
    }
    // A click on the header goes to the first row in the current column, or in column 0 when there
    // is no current cell and currentColumn() is -1.
    connect(StringGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int) { StringGrid2->setCurrentCell(0, StringGrid2->currentColumn() < 0 ? 0 : StringGrid2->currentColumn()); });
    // Only one row can be selected at a time, so a choice of several seasons is kept as marks in
    // column 0, which a double click sets or removes.
    connect(StringGrid2, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        QTableWidgetItem* mark = StringGrid2->item(row, 0);
        mark->setText(mark->text() == QStringLiteral("√") ? QString() : QStringLiteral("√"));
    });
    m_layout->addWidget(StringGrid2, 1);
    addButtons("BitBtn1", QStringLiteral("确定"), "BitBtn2", QStringLiteral("取消"));
    resize(260, 230);
}

// Seasons are joined in row order, whatever order they were marked in. Without a mark Edit1
// becomes empty and the dialog is still accepted.
void TFrmBseasonQ::confirm()
{
    QStringList picked;
    for (int r = 0; r < StringGrid2->rowCount(); ++r)
        if (StringGrid2->item(r, 0)->text() == QStringLiteral("√"))
            picked << "'" + StringGrid2->item(r, 1)->text().trimmed() + "'";
    Edit1->setText(picked.join(','));
    accept();
}

// Edit1 is the only sign of a choice here, so cancelling has to clear a text it may already hold.
void TFrmBseasonQ::reject()
{
    Edit1->clear();
    TChooserDialog::reject();
}

