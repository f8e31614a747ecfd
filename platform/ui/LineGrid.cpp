/*
 * An editable grid of lines whose cells live in a line source: the grid's own text cells, or one
 * handed in by the window. Typed, ticked and program-set text takes one road, from the delegate or
 * setText through the model's setData to takeText, where the source accepts or refuses it. Each
 * change of the number of lines runs in a fixed order: the model's begin call, the source, settle,
 * the model's end call. Changes made while an editor commits are held back and told by cellChanged
 * once the view is done. Model columns are shifted by one against the declared ones when the
 * serial column is on.
 */
#include "platform/ui/LineGrid.h"
#include "platform/ui/Later.h"
#include "platform/ui/EntryGate.h"
#include "platform/ui/DateBoxes.h"
#include "platform/db/LockWait.h"
#include "platform/db/Paths.h"
#include "platform/ui/GridKeys.h"
#include "platform/ui/Layout.h"
#include "platform/ui/Msg.h"
#include "platform/ui/ScanRule.h"
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QUrl>

// ---- the grid's own text cells ----

namespace ui::detail {

// The source a grid uses until another is set. Lines and columns are not checked against their
// ranges here; LineGrid does that before it calls. Columns are declared ones, so the serial column
// is not counted.
class CellLines : public ui::LineSource {
public:
    struct Line {
        QVariant ord;               // key of a saved line, null for a new one
        QStringList cells;          // one per declared column
        QHash<int, Fixed> values;   // typed values behind cells, by declared column
    };
    std::vector<Line> lines;

    void setColumns(int n)
    {
        m_columns = n;
        // Cells stay by position, not by field: going from 3 columns to 5 adds two empty cells at
        // the end of each line.
        for (auto& l : lines) l.cells.resize(n);
    }
    Line empty() const { return {QVariant(), QStringList(m_columns, QString()), {}}; }

    int count() const override { return int(lines.size()); }
    void insert(int at, int n) override { lines.insert(lines.begin() + at, size_t(n), empty()); }
    void remove(int at, int n) override { lines.erase(lines.begin() + at, lines.begin() + at + n); }
    // A column past the end gives an empty string, but the line must exist.
    QString text(int line, int column) const override { return lines[size_t(line)].cells.value(column); }
    Taken take(int line, int column, const QString& text) override
    {
        Line& l = lines[size_t(line)];
        // A typed value stands for the text it came with, so new text drops it. LineGrid::setValue
        // relies on this and stores its value after the text.
        l.values.remove(column);
        l.cells[column] = text;
        // Reported as changed even when the text is the same as before, so entering a code again
        // is told again.
        return {.changed = true};
    }
    Fixed number(int line, int column) const override
    {
        bool ok = false;
        const Fixed f = Fixed::fromString(text(line, column), &ok);
        // Empty text and text that is no number both count as zero, so sums need no test of their
        // own.
        return ok ? f : Fixed();
    }
    QVariant key(int line) const override { return lines[size_t(line)].ord; }
    void setKey(int line, const QVariant& key) override { lines[size_t(line)].ord = key; }
    // Only the texts count: a saved line that has a key but blank cells is empty too.
    bool isEmpty(int line) const override
    {
        const auto& cells = lines[size_t(line)].cells;
        return std::all_of(cells.begin(), cells.end(), [](const QString& s) { return s.trimmed().isEmpty(); });
    }

private:
    int m_columns = 0;
};

} // namespace ui::detail

// ---- model ----

LineGridModel::LineGridModel(LineGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

// The model answers with a copy of the source's line count, so views see the old count until the
// grid says the change is complete. It must be called after the source changed and before the
// model's end call; a count that moved earlier would break the begin and end protocol of Qt's
// models.
void LineGridModel::settle() { m_rows = m_grid->m_source->count(); }

int LineGridModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int LineGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_grid->m_columns.size()) + (m_grid->m_serial ? 1 : 0);
}

QVariant LineGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const int d = m_grid->declared(index.column());
    // A negative declared column is the serial column, which has no GridColumn behind it and shows
    // the row number from 1.
    if (d < 0) {
        if (role == Qt::DisplayRole || role == Qt::EditRole) return index.row() + 1;
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
        return {};
    }
    const GridColumn& col = m_grid->m_columns.at(d);
    const QString text = m_grid->m_source->text(index.row(), d);
    switch (role) {
    case Qt::DisplayRole:
        // A check cell shows its box alone; its "1" or "0" is still there under EditRole, which
        // copying and searching read.
        return col.kind == GridColumn::Check ? QVariant() : QVariant(text);
    case Qt::EditRole:
        return text;
    case Qt::CheckStateRole:
        if (col.kind != GridColumn::Check) return {};
        return text == u"1" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        return int((col.numeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // Matches are coloured only in the cursor's column, the same column searchNext looks through.
    case Qt::BackgroundRole:
        if (!m_grid->m_highlight.isEmpty() && index.column() == m_grid->currentIndex().column()
            && text.contains(m_grid->m_highlight, Qt::CaseInsensitive))
            return QColor(255, 235, 120);
        return {};
    default:
        return {};
    }
}

// The delegate, setText and a click on a check box all end here. Text is trimmed and a tick
// becomes "1" or "0" before the grid takes it. Whether the cell may be edited is not asked: that
// is the business of flags, so the program can set read-only cells.
bool LineGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int d = index.isValid() ? m_grid->declared(index.column()) : -1;
    if (d < 0) return false;
    QString text;
    if (role == Qt::CheckStateRole)
        text = value.toInt() == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0");
    else if (role == Qt::EditRole)
        text = value.toString().trimmed();
    else
        return false;
    return m_grid->takeText(index.row(), d, text);
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const int d = index.isValid() ? m_grid->declared(index.column()) : -1;
    if (d < 0 || m_grid->m_columns.at(d).readOnly || m_grid->isReadOnly()) return f;
    // The lock is asked afresh each time the view wants the flags, so a cell opens up as soon as
    // its line meets the condition, and the function given should be quick.
    if (m_grid->m_cellLock && m_grid->m_cellLock(index.row(), m_grid->m_columns.at(d).field)) return f;
    // A check cell is not marked editable: the view toggles it and opens no editor.
    if (m_grid->m_columns.at(d).kind == GridColumn::Check) return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

QVariant LineGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const int d = m_grid->declared(section);
    if (d < 0) return QStringLiteral("序号");
    // Of a title such as "A|B" only the last level, "B", is given here; the full path goes to the
    // group header in applyColumns.
    return d < m_grid->m_columns.size() ? m_grid->m_columns.at(d).title.split(u'|').last() : QVariant();
}

// ---- editors ----

namespace {

// A text editor with a "..." button at its right end.
class EllipsisEdit : public QLineEdit {
public:
    explicit EllipsisEdit(QWidget* parent) : QLineEdit(parent)
    {
        button = new QToolButton(this);
        button->setObjectName("EllipsisButton");
        button->setText(QStringLiteral("..."));
        button->setCursor(Qt::ArrowCursor);
        // The same 22 pixels the button takes in resizeEvent, so the text does not run beneath it.
        // Change both together.
        setTextMargins(0, 0, 22, 0);
    }
    QToolButton* button;
protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLineEdit::resizeEvent(e);
        button->setGeometry(width() - 22, 0, 22, height());
    }
};

// Chooses the key rule of a text editor. A kind set on the column wins; otherwise the places
// decide: 2 decimals give 22 + 2 = 24, none gives 22, and more than 4 give 27. The flag is cleared
// only for free text without a kind of its own.
int editorKeyKind(const GridColumn& c, bool* editCheck)
{
    *editCheck = true;
    if (c.keyKind >= 0) return c.keyKind;
    if (c.kind == GridColumn::Integer) return 22;
    if (c.kind == GridColumn::Number) return c.decimals <= 0 ? 22 : c.decimals > 4 ? 27 : 22 + c.decimals;
    *editCheck = false;
    return 29;   // free text: only the quote is refused
}

} // namespace

// Makes, fills and commits the cell editors. The editor itself remembers what it first showed, as
// a property or by QLineEdit's modified flag, and setModelData compares with that to tell a real
// change from a mere visit.
class LineGridDelegate : public QStyledItemDelegate {
public:
    explicit LineGridDelegate(LineGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        const int d = m_grid->declared(index.column());
        // Without an editor the view leaves the cell closed, which is what the serial column and
        // check cells need.
        if (d < 0) return nullptr;
        const GridColumn& col = m_grid->m_columns.at(d);
        switch (col.kind) {
        case GridColumn::Date: {
            return new ui::DateBox(parent);
        }
        case GridColumn::Combo: {
            auto* e = new QComboBox(parent);
            e->addItems(col.items);
            return e;
        }
        case GridColumn::Check:
            return nullptr;
        default: {
            QLineEdit* e;
            if (col.kind == GridColumn::Ellipsis) {
                auto* ee = new EllipsisEdit(parent);
                const int line = index.row();
                const QString field = col.field;
                // The signal names the cell the editor was opened on, not the one that is current
                // when the button is clicked.
                connect(ee->button, &QToolButton::clicked, m_grid, [g = m_grid, line, field] { emit g->ellipsisClicked(line, field); });
                e = ee;
            } else {
                e = new QLineEdit(parent);
            }
            e->setFrame(false);
            bool editCheck = true;
            const int kind = editorKeyKind(col, &editCheck);
            ui::installKeyFilter(e, kind,
                                 ui::KeyRules{.editCheck = editCheck, .guardMinus = col.guardMinus,
                                              .noMinus = col.noMinus, .refusesScan = col.numeric()});
            return e;
        }
        }
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        const QString text = index.data(Qt::EditRole).toString();
        if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // Only the date part is read: "2024-03-05 08:30:00" gives 2024-03-05. An empty or
            // unreadable cell offers today.
            const QDate date = QDate::fromString(text.left(10), "yyyy-MM-dd");
            d->setDate(date.isValid() ? date : QDate::currentDate());
            // Today offered in an empty cell is remembered as shown, so leaving the editor
            // untouched keeps the cell empty.
            editor->setProperty(kShown, d->date());
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            // A text that is not in the list selects the first item. As that item is also
            // remembered as shown, the cell keeps its own text unless another item is picked.
            c->setCurrentIndex(std::max(0, c->findText(text)));
            editor->setProperty(kShown, c->currentText());
        } else if (auto* l = qobject_cast<QLineEdit*>(editor); l && l->isModified()) {
            // Lines shown again while a cell is edited: what was typed stays until it is committed.
        } else {
            QStyledItemDelegate::setEditorData(editor, index);
        }
    }

    // An editor closed without a change commits nothing: passing through a value cell must not
    // count as typing what it showed (a computed amount would be taken as typed). A code or a
    // text typed again is taken again: a code is looked up whenever it is entered.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* d = qobject_cast<QDateEdit*>(editor)) {
            // Enter reaches this before the box: a date being typed is taken first.
            ui::takeTypedDate(d);
            if (d->date() != editor->property(kShown).toDate())
                model->setData(index, d->date().toString("yyyy-MM-dd"), Qt::EditRole);
        } else if (auto* c = qobject_cast<QComboBox*>(editor)) {
            if (c->currentText() != editor->property(kShown).toString()) model->setData(index, c->currentText(), Qt::EditRole);
        } else if (auto* l = qobject_cast<QLineEdit*>(editor)) {
            if (!l->isModified()) return;
            if (!ui::endEntry(l)) {
                // The view's commit path returns nothing, so a refusal is counted;
                // commitOpenEditor compares the count before and after.
                ++m_grid->m_refusals;
                return;
            }
            const QString typed = l->text().trimmed();
            // The texts are compared, not the numbers: "12.50" typed over "12.50" commits nothing,
            // while "12.5" over "12.50" does.
            if (valueCell(index) && typed == index.data(Qt::EditRole).toString().trimmed()) return;
            model->setData(index, l->text(), Qt::EditRole);
        }
    }

private:
    static constexpr const char* kShown = "qrShownValue";
    bool valueCell(const QModelIndex& index) const
    {
        const int d = m_grid->declared(index.column());
        return d >= 0 && m_grid->m_columns.at(d).numeric();
    }
    LineGrid* m_grid;
};

// ---- grid ----

LineGrid::LineGrid(QWidget* parent)
    : GridViewBase(parent), m_model(new LineGridModel(this)), m_cells(std::make_unique<ui::detail::CellLines>()),
      m_source(m_cells.get())
{
    setModel(m_model);
    setItemDelegate(new LineGridDelegate(this));
    setEditTriggers(DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked);
    setSelectionMode(ContiguousSelection);
    // A grid is not left without lines: it starts with an empty one, and the methods that remove
    // or replace lines put one back.
    m_cells->insert(0, 1);
    m_model->settle();
    setFooterVisible(false);
}

LineGrid::~LineGrid() = default;

bool LineGrid::ownCells() const { return m_source == m_cells.get(); }

int LineGrid::lineCount() const { return m_source->count(); }

// Changes the columns over the present source; the lines stay.
void LineGrid::setColumns(const QList<GridColumn>& columns)
{
    m_model->beginResetModel();
    m_columns = columns;
    m_cells->setColumns(int(m_columns.size()));
    m_model->settle();
    m_model->endResetModel();
    // Comes after the reset, since the header has sections for the new columns only then, and
    // widths and hiding are set by section.
    applyColumns();
}

// Shows the lines of another source, or the grid's own cells again when given null. The source is
// kept by pointer and has to live for as long as the grid uses it.
void LineGrid::setSource(ui::LineSource* source, const QList<GridColumn>& columns)
{
    m_model->beginResetModel();
    m_source = source ? source : m_cells.get();
    m_columns = columns;
    m_cells->setColumns(int(m_columns.size()));
    if (m_source->count() == 0) m_source->insert(0, 1);
    // The keys waiting for deletion belong to the lines shown before and must not reach the next
    // save.
    m_pending.clear();
    m_model->settle();
    m_model->endResetModel();
    applyColumns();
    refreshFooter();
}

// To be called when a source has changed its lines by itself, outside the grid's methods.
void LineGrid::linesChanged()
{
    if (m_source->count() == 0) m_source->insert(0, 1);
    const int n = lineCount();
    // The model still holds the count of its last settle, so comparing it with the source shows
    // whether lines came or went.
    if (n == m_model->rowCount()) {
        // Same lines, new values: the cursor and an open editor stay.
        if (!m_columns.isEmpty())
            emit m_model->dataChanged(m_model->index(0, 0), m_model->index(n - 1, m_model->columnCount() - 1));
    } else {
        const QModelIndex cur = currentIndex();
        m_model->beginResetModel();
        m_model->settle();
    m_model->endResetModel();
        if (cur.isValid()) setCurrentIndex(m_model->index(std::min(cur.row(), n - 1), cur.column()));
    }
    refreshFooter();
    cursorFix();
}

// Goes back to the grid's own cells, which kept what they held while another source was shown.
// With them already in use nothing is done.
void LineGrid::dropTypedLines()
{
    if (!ownCells()) setSource(nullptr, m_columns);
}

bool LineGrid::takeText(int line, int d, const QString& text)
{
    const ui::Taken t = m_source->take(line, d, text);
    const QModelIndex index = m_model->index(line, d + (m_serial ? 1 : 0));
    // Sent on a refusal too, so the view reads the cell again and shows what the source really
    // holds.
    emit m_model->dataChanged(index, index);
    if (!t.refusal.isEmpty()) {
        // Counted before the message is shown, so whoever compares the count finds it whatever
        // happens while the box is open.
        ++m_refusals;
        ui::message(t.refusal, QStringLiteral("提示框"), ui::Icon::Warning);
    }
    if (!t.changed) return false;
    refreshFooter();
    // A handler of cellChanged may move the cursor or open an editor, which must not happen while
    // the view is still committing this one. The change waits in m_committed for tellCommitted.
    if (m_committing) m_committed << std::make_pair(line, m_columns.at(d).field);
    else emit cellChanged(line, m_columns.at(d).field);
    return true;
}

void LineGrid::tellCommitted()
{
    while (!m_committed.isEmpty()) {
        // Taken out before it is told: a handler that leads back here finds the entry gone, and
        // changes it adds are told by the same loop.
        const auto [line, field] = m_committed.takeFirst();
        emit cellChanged(line, field);
    }
}

// Only the model columns shift; sources and m_columns count without the serial column, so the
// lines need no change.
void LineGrid::setSerialColumn(bool on)
{
    m_model->beginResetModel();
    m_serial = on;
    m_model->settle();
    m_model->endResetModel();
    applyColumns();
}

// Sets titles, widths and hiding from the declarations, so widths dragged by the user or read by
// GridColWidths are replaced.
void LineGrid::applyColumns()
{
    QStringList titles;
    if (m_serial) {
        titles << QStringLiteral("序号");
        setColumnWidth(0, 40);
    }
    for (int d = 0; d < m_columns.size(); ++d) {
        const int c = d + (m_serial ? 1 : 0);
        titles << m_columns.at(d).title;
        setColumnWidth(c, m_columns.at(d).width);
        setColumnHidden(c, !m_columns.at(d).visible);
    }
    groupHeader()->setTitles(titles);
    updateGeometries();
    cursorFix();
}

// Gives the model column, serial column included, or -1. Pass it through declared() before using
// it on m_columns or the source.
int LineGrid::columnOf(const QString& field) const
{
    for (int d = 0; d < m_columns.size(); ++d)
        if (m_columns.at(d).field.compare(field, Qt::CaseInsensitive) == 0) return d + (m_serial ? 1 : 0);
    return -1;
}

QString LineGrid::fieldOf(int modelColumn) const
{
    const int d = declared(modelColumn);
    return d >= 0 && d < m_columns.size() ? m_columns.at(d).field : QString();
}

void LineGrid::setColumnVisible(const QString& field, bool visible)
{
    const int c = columnOf(field);
    if (c < 0) return;
    // Kept in the declaration as well, or the next applyColumns would undo it.
    m_columns[declared(c)].visible = visible;
    setColumnHidden(c, !visible);
    refreshFooter();
}

// Lines are added or cut at the end, and a count below 1 becomes 1. Cut lines leave no key for the
// save, unlike those removed by deleteLines.
void LineGrid::setLineCount(int n)
{
    n = std::max(1, n);
    const int had = lineCount();
    // Lines added at the end keep the cursor, an open editor and a click in progress.
    if (n > had) m_model->beginInsertRows({}, had, n - 1);
    else m_model->beginResetModel();
    if (n > had) m_source->insert(had, n - had);
    else m_source->remove(n, had - n);
    m_model->settle();
    if (n > had) m_model->endInsertRows();
    else m_model->endResetModel();
    refreshFooter();
    cursorFix();
}

// Starts over with one empty line. The old lines' keys are not collected and those already waiting
// are dropped, so clearing the grid deletes nothing from the table.
void LineGrid::clearLines()
{
    m_model->beginResetModel();
    m_source->remove(0, m_source->count());
    m_source->insert(0, 1);
    m_model->settle();
    m_model->endResetModel();
    m_pending.clear();
    refreshFooter();
    cursorFix();
}

QString LineGrid::text(int line, const QString& field) const
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0 || declared(c) < 0) return {};
    return m_source->text(line, declared(c));
}

// Takes the same road as typing: the source may refuse the text with a message, and cellChanged is
// told. Out of range lines and unknown fields are ignored.
void LineGrid::setText(int line, const QString& field, const QString& text)
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0) return;
    m_model->setData(m_model->index(line, c), text, Qt::EditRole);
}

void LineGrid::setValue(int line, const QString& field, Fixed value, const QString& text)
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0 || declared(c) < 0) return;
    // The text must go first, because taking it removes the cell's typed value. So a value of
    // 3.14159 can stand behind the shown "3.14" until the cell gets other text.
    setText(line, field, text);
    if (ownCells()) m_cells->lines[size_t(line)].values.insert(declared(c), value);
}

// The value stored behind the text, if there is one. In the grid's own cells typing drops it and
// nothing is returned; number() then reads the text instead. Another source answers with its
// number in either case.
std::optional<Fixed> LineGrid::value(int line, const QString& field) const
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0 || declared(c) < 0) return std::nullopt;
    if (!ownCells()) return m_source->number(line, declared(c));
    const auto& values = m_cells->lines[size_t(line)].values;
    const auto it = values.find(declared(c));
    return it == values.end() ? std::nullopt : std::optional<Fixed>(*it);
}

Fixed LineGrid::number(int line, const QString& field) const
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0 || declared(c) < 0) return {};
    return m_source->number(line, declared(c));
}

QVariant LineGrid::ord(int line) const
{
    return line >= 0 && line < lineCount() ? m_source->key(line) : QVariant();
}

void LineGrid::setOrd(int line, const QVariant& ord)
{
    if (line >= 0 && line < lineCount()) m_source->setKey(line, ord);
}

void LineGrid::setLines(const QList<QSqlRecord>& rows, const QString& ordField)
{
    // Only the grid's own cells are filled from records; another source loads its own lines.
    if (!ownCells()) return;
    // Made aside and swapped in: long work painted between the lines sees the grid as it was.
    std::vector<ui::detail::CellLines::Line> lines;
    lines.reserve(rows.size());
    for (const QSqlRecord& r : rows) {
        // Called when 255, 511, 767 and so on lines are made, so 1000 records give three calls.
        if (lines.size() % 256 == 255) db::workTick();
        ui::detail::CellLines::Line line;
        // A record without the key field gives a null key, and its line then counts as new.
        line.ord = r.indexOf(ordField) >= 0 ? r.value(ordField) : QVariant();
        for (const GridColumn& col : m_columns) {
            const int i = r.indexOf(col.field);
            const QVariant v = i >= 0 ? r.value(i) : QVariant();
            // Texts are taken as they are, while numbers, dates and checks pass through the
            // column's display form. A field the record lacks gives a null value.
            line.cells << (col.kind == GridColumn::Text || col.kind == GridColumn::Combo || col.kind == GridColumn::Ellipsis
                               ? db::text(v) : col.display(v));
        }
        lines.push_back(std::move(line));
    }
    if (lines.empty()) lines.push_back(m_cells->empty());
    m_model->beginResetModel();
    // The new lines carry no typed values, so value() finds nothing for them until setValue is
    // called.
    m_cells->lines = std::move(lines);
    m_model->settle();
    m_model->endResetModel();
    m_pending.clear();
    refreshFooter();
    cursorFix();
}

bool LineGrid::lineIsEmpty(int line) const
{
    if (line < 0 || line >= lineCount()) return true;
    return m_source->isEmpty(line);
}

int LineGrid::currentLine() const
{
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

QString LineGrid::currentField() const
{
    return currentIndex().isValid() ? fieldOf(currentIndex().column()) : QString();
}

void LineGrid::setCurrent(int line, const QString& field)
{
    const int c = columnOf(field);
    if (line < 0 || line >= lineCount() || c < 0) return;
    setCurrentIndex(m_model->index(line, c));
}

// The column where a line starts: the named first field, else the one after the serial column. The
// minimum covers a grid that has the serial column alone, where column 1 does not exist.
int LineGrid::firstColumn() const
{
    const int c = columnOf(m_firstField);
    if (c >= 0) return c;
    return m_serial ? std::min(1, m_model->columnCount() - 1) : 0;
}

void LineGrid::cursorFix()
{
    const int cols = m_model->columnCount();
    if (cols == 0) return;
    QModelIndex cur = currentIndex();
    int r = cur.isValid() ? cur.row() : 0;
    int c = cur.isValid() ? cur.column() : firstColumn();
    // A line that is gone leads to the top, not to the nearest line left.
    if (r >= lineCount()) r = 0;
    if (c >= cols) c = firstColumn();
    while (c < cols - 1 && isColumnHidden(c)) ++c;
    setCurrentIndex(m_model->index(r, c));
}

// Announced as an insertion rather than a reset, so the cursor and an open editor survive.
void LineGrid::appendLine()
{
    const int n = lineCount();
    m_model->beginInsertRows({}, n, n);
    m_source->insert(n, 1);
    m_model->settle();
    m_model->endInsertRows();
    refreshFooter();
}

// Moves the cursor as Enter does, down or along the line according to m_direction, and adds a line
// at the end when one is due.
bool LineGrid::enterMove()
{
    const int cols = m_model->columnCount();
    const int first = firstColumn();
    if (cols == 0 || first >= cols) return false;
    if (!currentIndex().isValid()) cursorFix();
    int r = currentLine();
    int c = currentIndex().column();
    // A line is added only from the last line and only when its first column is filled, so Enter
    // on a blank last line does not pile up more of them.
    auto newLineIfDue = [&] {
        if (m_autoNewLine && !isReadOnly() && r == lineCount() - 1 && !m_source->text(r, declared(first)).trimmed().isEmpty())
            appendLine();
    };
    if (m_direction == EnterDown) {
        newLineIfDue();
        if (r < lineCount() - 1) ++r;
    } else {
        // Right along the line, then the first column of the next line; hidden columns are passed.
        auto passed = [&](int col) {
            if (isColumnHidden(col)) return true;
            const int d = declared(col);
            return m_enterPassesReadOnly && (d < 0 || m_columns.at(d).readOnly);
        };
        // The bound ends the walk when each column is hidden or passed. With serial, code,
        // read-only name and count as columns 0 to 3 and read-only ones passed, Enter on 1 tries
        // 2, stops at 3, and the next Enter goes to column 1 of the next line.
        for (int guard = 0; guard <= cols + 1; ++guard) {
            if (c < cols - 1) {
                ++c;
            } else {
                newLineIfDue();
                if (r < lineCount() - 1) ++r;
                c = first;
            }
            if (!passed(c)) break;
        }
    }
    setCurrentIndex(m_model->index(r, c));
    return true;
}

// For the window's handlers: false means the cell cannot be reached and the cursor has not moved.
// Editing goes on only if it was under way and the target allows it.
bool LineGrid::leadTo(int line, const QString& field, bool fromEditor)
{
    const int c = columnOf(field);
    if (c < 0 || isColumnHidden(c) || line < 0 || line >= lineCount()) return false;
    setCurrent(line, field);
    if (fromEditor && (currentIndex().flags() & Qt::ItemIsEditable)) edit(currentIndex());
    return true;
}

// Inserts before the given line, so it cannot add after the last one; appendLine does that. A
// negative line counts as 0, and nothing happens while a cell is edited.
bool LineGrid::insertLines(int line, int count)
{
    if (state() == EditingState || line > lineCount() - 1 || count < 1) return false;
    line = std::max(0, line);
    m_model->beginInsertRows({}, line, line + count - 1);
    m_source->insert(line, count);
    m_model->settle();
    m_model->endInsertRows();
    const int c = currentIndex().isValid() ? currentIndex().column() : firstColumn();
    setCurrentIndex(m_model->index(std::min(line, lineCount() - 1), c));
    refreshFooter();
    return true;
}

bool LineGrid::deleteLines(int line, int count)
{
    if (state() == EditingState || line > lineCount() - 1 || count < 1) return false;
    line = std::max(0, line);
    count = std::min(count, lineCount() - line);
    // Saved lines leave their key behind for the save transaction.
    for (int i = line; i < line + count; ++i) {
        // The keys must be read before the source drops the lines. A line with a null or blank key
        // was never saved and leaves nothing behind.
        const QVariant key = m_source->key(i);
        if (!key.isNull() && !db::text(key).isEmpty()) m_pending << key;
    }
    // Read before the removal, which can move the cursor or leave none.
    const int c = currentIndex().isValid() ? currentIndex().column() : firstColumn();
    m_model->beginRemoveRows({}, line, line + count - 1);
    m_source->remove(line, count);
    m_model->settle();
    m_model->endRemoveRows();
    if (lineCount() == 0) appendLine();
    setCurrentIndex(m_model->index(std::min(line, lineCount() - 1), c));
    refreshFooter();
    return true;
}

void LineGrid::setReadOnly(bool on)
{
    // An editor still open is left as Escape leaves it.
    if (on && state() == EditingState)
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    // Placed after the closing of editors, so that happens even when the grid was read-only
    // already.
    if (on == m_readOnly) return;
    m_readOnly = on;
    // A switch in either direction forgets the deleted lines' keys, so a save has to take
    // pendingDeleteStatements before it.
    m_pending.clear();
    viewport()->update();
}

// Counts the lines whose first column is filled; blank lines at the end are left out of the
// footer's count.
int LineGrid::codedLineCount() const
{
    const int d = declared(firstColumn());
    if (d < 0 || d >= m_columns.size()) return 0;
    int n = 0;
    for (int i = 0; i < lineCount(); ++i)
        if (!m_source->text(i, d).trimmed().isEmpty()) ++n;
    return n;
}

bool LineGrid::insertKey()
{
    if (state() == EditingState || isReadOnly()) return false;
    const int line = std::max(0, currentLine()) + m_insertOffset;
    return insertLines(std::min(line, lineCount() - 1), 1);
}

bool LineGrid::deleteKey()
{
    if (state() == EditingState || isReadOnly() || currentLine() < 0) return false;
    return deleteLines(currentLine(), 1);
}

void LineGrid::setLineTable(const QString& table)
{
    static const QRegularExpression name("^[A-Za-z_][A-Za-z0-9_]*$");
    // A table name cannot be bound as a parameter and is joined into the statement, so it must
    // have the form of a plain identifier: "a.b" or an empty name throws.
    if (!name.match(table).hasMatch()) throw std::invalid_argument("LineGrid: bad line table name");
    m_lineTable = table;
}

// Gives one delete for each key kept by deleteLines, with the key bound. The keys stay in the
// list, so a save that failed can ask again. Without a line table the list is empty.
QList<db::Stmt> LineGrid::pendingDeleteStatements() const
{
    QList<db::Stmt> out;
    if (m_lineTable.isEmpty()) return out;
    for (const QVariant& key : m_pending)
        out << db::Stmt{"delete from " + m_lineTable + " where ord=:ord", {{"ord", key}}};
    return out;
}

Fixed LineGrid::sum(const QString& field) const
{
    Fixed total;
    for (int i = 0; i < lineCount(); ++i) total += number(i, field);
    return total;
}

QString LineGrid::footerText(const QString& field) const
{
    return footerCell(columnOf(field));
}

QString LineGrid::footerCell(int c) const
{
    const int d = declared(c);
    // The total's label takes the first column unless that column has a footer of its own.
    if (c == 0 && (d < 0 || m_columns.at(d).footer == GridColumn::NoFooter)) return QStringLiteral("合计:");
    if (d < 0 || d >= m_columns.size()) return {};
    const GridColumn& col = m_columns.at(d);
    switch (col.footer) {
    case GridColumn::Sum: {
        const Fixed s = sum(col.field);
        if (!col.format.isEmpty()) return s.format(col.format);
        // Without a display format the places come from the column, held between 0 and 4: a column
        // of 6 decimals shows its sum with 4.
        return s.toString(col.kind == GridColumn::Integer ? 0 : std::clamp(col.decimals, 0, 4));
    }
    case GridColumn::Count: return QString::number(codedLineCount());
    case GridColumn::FixedText: return col.footerText;
    default: return {};
    }
}

bool LineGrid::numericColumn(int c) const
{
    const int d = declared(c);
    return d >= 0 && d < m_columns.size() && m_columns.at(d).numeric();
}

// Handles the Alt keys for column widths. True means the key was one of these, whether the action
// worked or not, so keyPressEvent passes it no further.
bool LineGrid::widthKey(int key)
{
    auto report = [](bool ok, const char* good, const char* bad) {
        if (ok) ui::warn(QString::fromUtf8(good));
        else ui::error(QString::fromUtf8(bad), QStringLiteral("提示"));
    };
    switch (key) {
    case Qt::Key_O: report(GridColWidths(this, 10, m_widthKey) == 1, "开启可变列宽！", "开启失败！"); return true;
    case Qt::Key_R: report(GridColWidths(this, 3, m_widthKey) == 1, "读取配置成功！", "ini文件不存在或当前配置不存在！"); return true;
    case Qt::Key_S:
    case Qt::Key_W: report(GridColWidths(this, 4, m_widthKey) == 1, "设置配置成功！", "设置当前配置失败！"); return true;
    case Qt::Key_D:
    case Qt::Key_Delete: report(GridColWidths(this, 5, m_widthKey) == 1, "删除配置成功！", "删除当前配置失败！"); return true;
    case Qt::Key_P: QDesktopServices::openUrl(QUrl::fromLocalFile(paths::binDir())); return true;
    default: return false;
    }
}

void LineGrid::copySelection()
{
    const QModelIndexList sel = selectionModel()->selectedIndexes();
    if (sel.isEmpty()) return;
    // The copy covers the smallest rectangle around the selected cells; the limits start reversed
    // so that the first cell sets all four.
    int r0 = INT_MAX, r1 = -1, c0 = INT_MAX, c1 = -1;
    for (const QModelIndex& i : sel) {
        r0 = std::min(r0, i.row()); r1 = std::max(r1, i.row());
        c0 = std::min(c0, i.column()); c1 = std::max(c1, i.column());
    }
    QStringList lines;
    for (int r = r0; r <= r1; ++r) {
        QStringList cells;
        for (int c = c0; c <= c1; ++c)
            if (!isColumnHidden(c)) cells << m_model->index(r, c).data(Qt::EditRole).toString();
        lines << cells.join(u'\t');
    }
    // Tabs between cells and line breaks between lines are what spreadsheets split on when
    // pasting.
    QApplication::clipboard()->setText(lines.join(u'\n'));
}

namespace {

// A paste on a cell that is not being edited goes into the cell as if pasted into its editor,
// over what it holds, through the cell's own rules.
void pasteIntoCell(LineGrid* g)
{
    const QModelIndex i = g->currentIndex();
    if (!i.isValid() || !(i.flags() & Qt::ItemIsEditable)) return;
    g->edit(i);
    for (QWidget* editor : g->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        auto* line = qobject_cast<QLineEdit*>(editor);
        auto* date = qobject_cast<QDateTimeEdit*>(editor);
        if (!editor->isVisible() || (!line && !date)) continue;
        // Selected first, so the pasted text replaces what the cell held.
        if (line) line->selectAll();
        // Sent as a key press instead of calling paste(), so the key filter installed by the
        // delegate gets to judge it.
        QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QStringLiteral("\x16"));
        QApplication::sendEvent(editor, &paste);
        // A date pasted is whole: the cell holds it at once.
        if (date) emit g->itemDelegate()->commitData(editor);
        return;
    }
}

} // namespace

void LineGrid::keyPressEvent(QKeyEvent* e)
{
    // The keypad flag is left out, so Enter on the keypad passes the test for no modifiers below.
    const auto mods = e->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier);
    if (mods == Qt::AltModifier && widthKey(e->key())) return;
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_F) { showSearchBar(); return; }
    if (mods == Qt::ControlModifier && e->key() == Qt::Key_C) { copySelection(); return; }
    if (state() != EditingState && e->matches(QKeySequence::Paste)) {
        pasteIntoCell(this);
        return;
    }
    if (state() != EditingState && mods == Qt::NoModifier) {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            enterKey(false);
            return;
        case Qt::Key_Insert: insertKey(); return;
        case Qt::Key_Delete: deleteKey(); return;
        default: break;
        }
    }
    // Comes after the grid's own keys, so a shortcut on a locked cell works and only text about to
    // be typed is refused.
    if (state() != EditingState && refuseTyping(e)) return;
    GridViewBase::keyPressEvent(e);
}

// Tells the user why a key typed at a closed cell goes nowhere. It answers false, letting the view
// handle the key, for shortcuts, for keys without a visible character and for cells that can be
// edited or ticked.
bool LineGrid::refuseTyping(const QKeyEvent* e)
{
    if (!m_refusesTyping || isReadOnly() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) return false;
    const QString t = e->text();
    // A space selects; other characters would be typed into the cell.
    if (t.isEmpty() || t.at(0).unicode() <= 32 || t.at(0).unicode() == 127 || !(editTriggers() & AnyKeyPressed))
        return false;
    const QModelIndex at = currentIndex();
    if (!at.isValid() || (at.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))) return false;
    const int d = declared(at.column());
    auto title = [this](int declaredColumn) { return m_columns.at(declaredColumn).title.split(u'|').last(); };
    QString why = (d < 0 ? QStringLiteral("序号") : title(d)) + "不能输入！";
    const int first = declared(firstColumn());
    // A cell that is only locked, not read-only, gets a more helpful message: it names the first
    // column as the one to fill before this one.
    if (d >= 0 && !m_columns.at(d).readOnly && m_cellLock && m_cellLock(at.row(), m_columns.at(d).field) && first >= 0)
        why = title(d) + "不能输入：请先输入" + title(first) + "！";
    ui::message(why, QStringLiteral("提示框"), ui::Icon::Warning);
    return true;
}

bool LineGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (GridViewBase::edit(index, trigger, event)) return true;
    // A click on the current cell opens its editor only after the double-click interval, and the
    // view opens none meanwhile: a key typed at the cell (or a paste) opens it now and goes in.
    const bool typed = trigger == AnyKeyPressed || trigger == EditKeyPressed;
    if (!(trigger == AllEditTriggers || (typed && (editTriggers() & trigger))) || state() == EditingState)
        return false;
    // Only a double-click or a move of the cursor ends that wait, and a grid where a double-click
    // does something else (the checkout desk deletes the line) opens no editor on one: the wait is
    // ended as a move ends it, and the editor opened as any road opens it.
    GridViewBase::edit(index, CurrentChanged, nullptr);
    if (state() != EditingState && !GridViewBase::edit(index, AllEditTriggers, nullptr)) return false;
    // The editor was opened without the event, so the key is passed on here; otherwise the first
    // character typed would be lost.
    if (trigger == AnyKeyPressed && event && event->type() == QEvent::KeyPress)
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (editor->isVisible()) QApplication::sendEvent(editor->focusProxy() ? editor->focusProxy() : editor, event);
    return true;
}

void LineGrid::commitData(QWidget* editor)
{
    // While this is set takeText collects its changes instead of telling them. When the editor
    // closes, closeEditor tells them at once and the deferred call finds an empty list.
    m_committing = true;
    GridViewBase::commitData(editor);
    m_committing = false;
    // A commit whose editor stays open is told as soon as the key that made it is handled.
    if (!m_committed.isEmpty()) ui::later(this, [this] { tellCommitted(); });
}

void LineGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // With a Tab handler set, the view must not move on by itself: the editor is closed without a
    // hint, the changes are told, and only if the handler declines is the view's own next cell
    // taken.
    if (hint == QAbstractItemDelegate::EditNextItem && m_tabHandler) {
        // What the editor held is taken before the handler decides where Tab leads.
        GridViewBase::closeEditor(editor, QAbstractItemDelegate::NoHint);
        tellCommitted();
        if (tabKey(true)) return;
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (!next.isValid()) return;
        setCurrentIndex(next);
        if (next.flags() & Qt::ItemIsEditable) edit(next);
        return;
    }
    // The hint is replaced because the move after Enter is made by enterKey. The changes are told
    // in between, so cellChanged handlers have run before the cursor leaves the cell.
    GridViewBase::closeEditor(editor, hint == QAbstractItemDelegate::SubmitModelCache ? QAbstractItemDelegate::NoHint : hint);
    tellCommitted();
    // Only Enter closes an editor so: the delegate commits it and asks for the next item.
    if (hint == QAbstractItemDelegate::SubmitModelCache) enterKey(true);
}

void LineGrid::enterKey(bool fromEditor)
{
    // The one road of Enter, editor open or not: the window's handler, else the move (and, from
    // an editor, editing goes on in the cell moved to).
    if (m_enterHandler && !isReadOnly() && currentIndex().isValid()
        && m_enterHandler(currentLine(), currentField(), fromEditor))
        return;
    // Reached also in a read-only grid, where the handler is not asked and Enter just moves.
    enterMove();
    if (fromEditor && (currentIndex().flags() & Qt::ItemIsEditable)) edit(currentIndex());
}

bool LineGrid::focusNextPrevChild(bool next)
{
    // Tab on a cell whose editor is closed: the window may lead it elsewhere.
    if (next && state() != EditingState && tabKey(false)) return true;
    return GridViewBase::focusNextPrevChild(next);
}

// True when the window's handler took the Tab. A read-only grid or one without a cursor does not
// ask it, and Tab then does what the view does.
bool LineGrid::tabKey(bool fromEditor)
{
    return m_tabHandler && !isReadOnly() && currentIndex().isValid()
        && m_tabHandler(currentLine(), currentField(), fromEditor);
}

void LineGrid::showSearchBar()
{
    // Built at the first call and then only hidden, so the last text searched for is still there
    // and is selected when the bar opens again.
    if (!m_searchBar) {
        m_searchBar = new QFrame(this);
        m_searchBar->setObjectName("SearchBar");
        static_cast<QFrame*>(m_searchBar)->setFrameShape(QFrame::StyledPanel);
        m_searchBar->setAutoFillBackground(true);
        auto* lay = new QHBoxLayout(m_searchBar);
        lay->setContentsMargins(2, 2, 2, 2);
        auto* close = new QToolButton(m_searchBar);
        close->setObjectName("SearchClose");
        close->setText(QStringLiteral("×"));
        close->setToolTip(QStringLiteral("关闭"));
        m_searchEdit = new QLineEdit(m_searchBar);
        m_searchEdit->setObjectName("SearchEdit");
        auto* next = new QPushButton(QStringLiteral("查找下一个"), m_searchBar);
        next->setObjectName("SearchNext");
        next->setToolTip(QStringLiteral("查找\"当前列\"下一个"));
        auto* prev = new QPushButton(QStringLiteral("查找上一个"), m_searchBar);
        prev->setObjectName("SearchPrev");
        prev->setToolTip(QStringLiteral("查找\"当前列\"上一个"));
        auto* mark = new QPushButton(QStringLiteral("匹配高亮"), m_searchBar);
        mark->setObjectName("SearchHighlight");
        mark->setToolTip(QStringLiteral("匹配高亮"));
        mark->setCheckable(true);
        lay->addWidget(close);
        lay->addWidget(m_searchEdit, 1);
        lay->addWidget(next);
        lay->addWidget(prev);
        lay->addWidget(mark);
        connect(close, &QToolButton::clicked, this, [this] {
            m_searchBar->hide();
            m_highlight.clear();
            viewport()->update();
            setFocus();
        });
        // Further typing does not leave a line that still matches: with the cursor on "abc",
        // typing "a" and then "ab" stays there. An emptied box matches too, as each string
        // contains the empty one.
        connect(m_searchEdit, &QLineEdit::textEdited, this, [this, mark](const QString& t) {
            // Search while typing: the current line counts.
            const int r = currentLine();
            if (r >= 0 && m_model->index(r, currentIndex().column()).data(Qt::EditRole).toString().contains(t.trimmed(), Qt::CaseInsensitive)) {
                if (mark->isChecked()) { m_highlight = t.trimmed(); viewport()->update(); }
                return;
            }
            searchNext(t, true);
            if (mark->isChecked()) { m_highlight = t.trimmed(); viewport()->update(); }
        });
        connect(next, &QPushButton::clicked, this, [this] { searchNext(m_searchEdit->text(), true); });
        connect(prev, &QPushButton::clicked, this, [this] { searchNext(m_searchEdit->text(), false); });
        connect(mark, &QPushButton::toggled, this, [this](bool on) {
            m_highlight = on ? m_searchEdit->text().trimmed() : QString();
            viewport()->update();
        });
    }
    placeSearchBar();
    m_searchBar->show();
    m_searchBar->raise();
    m_searchEdit->setFocus();
    m_searchEdit->selectAll();
}

void LineGrid::placeSearchBar()
{
    if (!m_searchBar) return;
    const QRect vp = viewport()->geometry();
    const int h = m_searchBar->sizeHint().height();
    // The bar lies over the bottom of the lines and is in no layout, so resizeEvent must place it
    // again. For a viewport from y = 20 with height 300, bottom() is 319 and a bar of 30 starts at
    // 290.
    m_searchBar->setGeometry(vp.left(), vp.bottom() + 1 - h, vp.width(), h);
}

void LineGrid::resizeEvent(QResizeEvent* e)
{
    GridViewBase::resizeEvent(e);
    placeSearchBar();
}

// Looks through the cursor's column from the next line on and wraps round at the ends. The last
// step comes back to the current line, so a sole match there still gives true.
bool LineGrid::searchNext(const QString& text, bool forward)
{
    const QString want = text.trimmed();
    if (want.isEmpty() || !currentIndex().isValid()) return false;
    const int c = currentIndex().column();
    const int n = lineCount();
    for (int step = 1; step <= n; ++step) {
        const int r = ((currentLine() + (forward ? step : -step)) % n + n) % n;
        if (m_model->index(r, c).data(Qt::EditRole).toString().contains(want, Qt::CaseInsensitive)) {
            setCurrentIndex(m_model->index(r, c));
            return true;
        }
    }
    return false;
}

GridSnapshot LineGrid::snapshot() const
{
    GridSnapshot s;
    const int cols = m_model->columnCount();
    for (int c = 0; c < cols; ++c) {
        const int d = declared(c);
        if (d < 0) {
            s.columns << GridColumnInfo{QString(), QStringLiteral("序号"), true, !isColumnHidden(c), columnWidth(c), "0"};
            continue;
        }
        const GridColumn& col = m_columns.at(d);
        // The view reports width 0 for a hidden column, so the declared width is given instead.
        s.columns << col.info(!isColumnHidden(c), isColumnHidden(c) ? col.width : columnWidth(c));
    }
    for (int r = 0; r < lineCount(); ++r) {
        QVariantList row;
        for (int c = 0; c < cols; ++c) {
            const int d = declared(c);
            if (d < 0) { row << r + 1; continue; }
            const QString t = m_source->text(r, d);
            // Own cells have to be read as numbers, while another source gives its number
            // directly. In a numeric column "12.50" becomes 12.5, an empty cell a null value, and
            // text that is no number stays text.
            bool ok = !ownCells();
            const Fixed f = ok ? m_source->number(r, d) : Fixed::fromString(t, &ok);
            if (m_columns.at(d).numeric()) row << (t.isEmpty() ? QVariant() : ok ? QVariant(f.toDouble()) : QVariant(t));
            else row << t;
        }
        s.rows << row;
    }
    // A hidden footer leaves the list empty, which tells the exporters there is none.
    if (footerVisible()) {
        for (int c = 0; c < cols; ++c) {
            const int d = declared(c);
            // Sums go out as numbers, not in the format the footer shows them in.
            if (d >= 0 && m_columns.at(d).footer == GridColumn::Sum) s.footer << sum(m_columns.at(d).field).toDouble();
            else if (footerCell(c).isEmpty()) s.footer << QVariant();
            else s.footer << footerCell(c);
        }
    }
    return s;
}

// Locks the numeric cells of lines that hasKey rejects. The columns are looked up at each
// question, so a later setColumns is respected, and an unknown field is not locked.
void LineGrid::lockFiguresWithout(std::function<bool(int line)> hasKey)
{
    setCellLock([this, hasKey = std::move(hasKey)](int line, const QString& field) {
        for (const GridColumn& c : m_columns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0) return c.numeric() && !hasKey(line);
        return false;
    });
}

// Ends an open entry before the window does something with the lines, such as saving. True means
// nothing was open or the entry was taken; on false the caller should stop.
bool LineGrid::commitOpenEditor()
{
    if (state() != EditingState) return true;
    QWidget* editor = nullptr;
    for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible()) editor = w;
    if (!editor) return true;
    const int d = declared(currentIndex().column());
    auto* line = qobject_cast<QLineEdit*>(editor);
    // The scan rule judges the keys as typed, digits beyond the cell's places counted ("2.5999"
    // shown of a scan of 2.5999211244494): refused in its words, the cell as it was.
    if (line && d >= 0 && m_columns.at(d).numeric() && ui::refuseIfScan(line)) return false;
    if (line && line->isModified() && d >= 0 && m_columns.at(d).numeric() && ui::looksLikeScan(line->text())) {
        // A scan in a count, price or amount: the cell keeps its value, the keys go back to the
        // window's barcode field, as at Enter.
        const QString scanned = line->text().trimmed();
        // Closed by reverting, so the scanned digits never reach the source.
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        auto* barcode = window()->findChild<QLineEdit*>(QStringLiteral("EdtBarcode"));
        // A barcode field that is hidden, disabled or read-only cannot take the scan again and is
        // left alone.
        if (barcode && !(barcode->isVisible() && barcode->isEnabled() && !barcode->isReadOnly())) barcode = nullptr;
        if (barcode) barcode->setFocus();
        ui::message(ui::scanRefusal(scanned), QStringLiteral("提示框"), ui::Icon::Warning);
        // Set once more after the message, since the focus may have moved while it was shown.
        if (barcode) barcode->setFocus();
        return false;
    }
    // Neither call below returns a result, so a refusal shows only in the count. One raised by a
    // cellChanged handler while the editor closes counts as well.
    const int before = m_refusals;
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return m_refusals == before;
}
