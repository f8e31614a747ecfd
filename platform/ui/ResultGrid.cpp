/*
 * Shows rows of a query, or rows handed in, in a read-only table with title sorting, a text
 * search, frozen left columns and a footer of totals. The model holds the cells and asks the grid
 * for the column definitions, so both must change together inside a model reset. Sorting really
 * reorders the stored rows, and m_source moves with them to remember the order in which they
 * arrived. Sums are kept in m_sums and worked out anew whenever rows are loaded or added. The
 * frozen columns are a second table view laid over the first, sharing its model and selection and
 * kept in step through signals.
 */
#include "platform/ui/ResultGrid.h"
#include "platform/db/Fixed.h"
#include "platform/db/NumberText.h"
#include "platform/ui/Msg.h"
#include <QBrush>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <numeric>

ResultGridModel::ResultGridModel(ResultGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

int ResultGridModel::rowCount(const QModelIndex& parent) const
{
    // A table has no child rows, so any valid parent answers 0.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_grid->columnCount();
}

QVariant ResultGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid()) return {};
    const GridColumn& col = m_grid->column(index.column());
    const QVariantList& row = m_rows[size_t(index.row())];
    // A row may hold fewer cells than there are columns; the cells it lacks read as null.
    const QVariant v = index.column() < row.size() ? row.at(index.column()) : QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        const int r = index.row();
        // In the first repeatsBlank() columns a cell showing the same text as the one above is
        // drawn blank: A, A, B shows as A, blank, B. Only the display changes; EditRole still
        // gives the value. The comparison follows the present row order, so sorting changes which
        // cells are blank.
        if (index.column() < m_grid->repeatsBlank() && r > 0) {
            const QVariantList& above = m_rows[size_t(r - 1)];
            if (index.column() < above.size() && col.display(above.at(index.column())) == col.display(v)) return QString();
        }
        return col.display(v);
    }
    case Qt::EditRole: return v;
    case Qt::TextAlignmentRole:
        return int((col.numeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const QColor c = m_grid->rowForeground(index.row());
        return c.isValid() ? QVariant(QBrush(c)) : QVariant();
    }
    default: return {};
    }
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // A title such as "Group|Name" gives its last part here, "Name"; the group header receives the
    // whole title in applyColumns().
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_grid->columnCount())
        return m_grid->column(section).title.split(u'|').last();
    return {};
}

ResultGrid::ResultGrid(QWidget* parent) : GridViewBase(parent), m_model(new ResultGridModel(this))
{
    // The model goes in before selectionModel() is used below: setModel() creates a new selection
    // model, and a connection made to an earlier one would hear nothing.
    setModel(m_model);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setAlternatingRowColors(true);
    horizontalHeader()->setSectionsClickable(true);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ResultGrid::titleClicked);
    // Listeners get -1 when no row is current.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& cur) { emit currentRowChanged(cur.isValid() ? cur.row() : -1); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
}

void ResultGrid::setColumns(const QList<GridColumn>& columns)
{
    // Cells are stored by column position, so rows read for the old columns would stand under the
    // wrong titles and are dropped.
    m_model->beginResetModel();
    m_columns = columns;
    m_model->m_rows.clear();
    m_sortCol = -1;
    m_model->endResetModel();
    // Widths and hidden states belong to header sections, which exist for the new columns only
    // after the reset has ended.
    applyColumns();
    recomputeFooter();
}

void ResultGrid::applyColumns()
{
    QStringList titles;
    for (int c = 0; c < columnCount(); ++c) {
        titles << m_columns.at(c).title;
        setColumnWidth(c, m_columns.at(c).width);
        setColumnHidden(c, !m_columns.at(c).visible);
    }
    groupHeader()->setTitles(titles);
    groupHeader()->setMarker(m_sortCol, m_sortOrder);
    if (m_frozen) {
        static_cast<ui::detail::GroupHeader*>(m_frozen->horizontalHeader())->setTitles(titles);
        // Run again for the new columns: the count is clamped (3 frozen of 2 columns becomes 2),
        // and the widths and hidden states are copied to the frozen view.
        setFrozenColumns(m_frozenCount);
    }
    updateGeometries();
}

// Field names compare without regard to case, and the first of two equal names wins. The -1 for an
// unknown field can be passed straight to valueAt(), which answers null.
int ResultGrid::columnOf(const QString& field) const
{
    for (int c = 0; c < columnCount(); ++c)
        if (m_columns.at(c).field.compare(field, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

void ResultGrid::setColumnVisible(int c, bool visible)
{
    if (c < 0 || c >= columnCount()) return;
    // The definition, the grid and the frozen view each hold the state; the definition's copy is
    // what applyColumns() would apply again.
    m_columns[c].visible = visible;
    setColumnHidden(c, !visible);
    if (m_frozen && c < m_frozenCount) m_frozen->setColumnHidden(c, !visible);
    placeFrozen();
    refreshFooter();
}

std::vector<QVariantList> ResultGrid::readRows(const QString& sql, const db::Params& params)
{
    db::Rows q = db::exec(sql, params);
    const QSqlRecord rec = q.record();
    // A grid without columns takes one from each query field, titled by the field name. This goes
    // through setColumns(), which resets the model and drops its rows, so readRows() must not be
    // called inside another reset or insertion.
    if (m_columns.isEmpty()) {
        QList<GridColumn> cols;
        for (int i = 0; i < rec.count(); ++i) cols << GridColumn{.field = rec.fieldName(i), .title = rec.fieldName(i)};
        setColumns(cols);
    }
    // Query field of each column, -1 when the query lacks it.
    std::vector<int> source(size_t(columnCount()), -1);
    for (int c = 0; c < columnCount(); ++c) source[size_t(c)] = rec.indexOf(m_columns.at(c).field);
    std::vector<QVariantList> rows;
    // A driver that cannot tell the size of a result reports -1, and then nothing is reserved.
    if (q.size() > 0) rows.reserve(size_t(q.size()));
    while (q.next()) {
        QVariantList row;
        row.reserve(columnCount());
        // Cells follow the column order, not the query's: columns B, A over a query giving A, B
        // take fields 1, 0. A column the query lacks gets null.
        for (int s : source) row << (s >= 0 ? q.value(s) : QVariant());
        rows.push_back(std::move(row));
    }
    return rows;
}

void ResultGrid::load(const QString& sql, const db::Params& params)
{
    // Read in full before the reset begins, since readRows() may run a reset of its own.
    std::vector<QVariantList> rows = readRows(sql, params);
    // A total set for the previous rows no longer holds; -1 makes the count footer use the loaded
    // rows. A caller with a total of its own sets it after loading.
    m_recordCount = -1;
    m_model->beginResetModel();
    m_model->m_rows = std::move(rows);
    resetSource();
    m_sortCol = -1;
    m_model->endResetModel();
    groupHeader()->setMarker(-1, m_sortOrder);
    recomputeFooter();
    if (rowCount() > 0) setCurrentRow(0);
}

void ResultGrid::loadMore(const QString& sql, const db::Params& params)
{
    std::vector<QVariantList> rows = readRows(sql, params);
    // An insertion of no rows would have its last row before its first, which the model calls do
    // not allow.
    if (rows.empty()) return;
    // Taken after readRows(), which can empty the model when it creates the columns.
    const int first = rowCount();
    m_model->beginInsertRows({}, first, first + int(rows.size()) - 1);
    for (QVariantList& r : rows) {
        m_model->m_rows.push_back(std::move(r));
        // The new row's number in order of arrival, whatever the sort: after 100 rows the next one
        // gets 100. It is the size before the push, so the rows must be added one by one.
        m_model->m_source.push_back(int(m_model->m_source.size()));
    }
    m_model->endInsertRows();
    recomputeFooter();
    // The rows were added at the end, so a sorted grid is sorted again to bring them into place.
    // The footer need not follow, as order does not change a sum.
    if (m_sortCol >= 0) sortRows(m_sortCol, m_sortOrder);
}

void ResultGrid::setRows(QList<QVariantList> rows)
{
    // Same steps as load(), for rows the caller has built. Their cells must be in the order of the
    // columns, for no field names are matched here.
    m_recordCount = -1;
    m_model->beginResetModel();
    m_model->m_rows.assign(std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
    resetSource();
    m_sortCol = -1;
    m_model->endResetModel();
    groupHeader()->setMarker(-1, m_sortOrder);
    recomputeFooter();
    if (rowCount() > 0) setCurrentRow(0);
}

void ResultGrid::clearRows()
{
    setRows({});
}

void ResultGrid::resetSource()
{
    // Numbers the rows 0, 1, 2 and so on as they stand, so it belongs right after the rows are
    // replaced and before any sort.
    m_model->m_source.resize(m_model->m_rows.size());
    std::iota(m_model->m_source.begin(), m_model->m_source.end(), 0);
}

int ResultGrid::sourceRow(int row) const
{
    // From shown position to arrival number; shownRow() goes the other way. With m_source {2, 0,
    // 1}, sourceRow(0) is 2 and shownRow(2) is 0.
    return row >= 0 && row < rowCount() ? m_model->m_source[size_t(row)] : -1;
}

int ResultGrid::shownRow(int source) const
{
    const auto& s = m_model->m_source;
    const auto it = std::find(s.begin(), s.end(), source);
    return source >= 0 && it != s.end() ? int(it - s.begin()) : -1;
}

void ResultGrid::setRowForeground(RowForeground rule)
{
    // The rule is asked when cells are painted and no colour is stored, so a repaint of both views
    // is enough to apply it.
    m_rowForeground = std::move(rule);
    viewport()->update();
    if (m_frozen) m_frozen->viewport()->update();
}

QColor ResultGrid::rowForeground(int row) const
{
    // Without a rule, or for a row out of range, the colour is invalid, and data() then leaves the
    // cell its usual colour.
    return m_rowForeground && row >= 0 && row < rowCount() ? m_rowForeground(*this, row) : QColor();
}

int ResultGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void ResultGrid::setCurrentRow(int row)
{
    if (row < 0 || row >= rowCount()) return;
    // Keeps the column of the current cell, or starts at the first, and moves right past hidden
    // columns, stopping at the last one.
    int col = currentIndex().isValid() ? currentIndex().column() : 0;
    while (col < columnCount() - 1 && isColumnHidden(col)) ++col;
    setCurrentIndex(m_model->index(row, col));
    scrollTo(currentIndex());
}

QVariant ResultGrid::valueAt(int row, int column) const
{
    // Out-of-range rows and columns give null instead of failing. Both value() calls rely on this
    // when the field is unknown or no row is current, since each then passes -1.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return {};
    const QVariantList& r = m_model->m_rows[size_t(row)];
    return column < r.size() ? r.at(column) : QVariant();
}

QVariant ResultGrid::value(int row, const QString& field) const
{
    return valueAt(row, columnOf(field));
}

QVariant ResultGrid::value(const QString& field) const
{
    return value(currentRow(), field);
}

bool ResultGrid::locate(const QString& field, const QVariant& value)
{
    const int c = columnOf(field);
    if (c < 0) return false;
    // Both sides compare as trimmed text without regard to case, so the number 12 finds the text
    // "12 ". An empty wanted value matches the first null or blank cell.
    const QString want = value.toString().trimmed();
    for (int r = 0; r < rowCount(); ++r)
        if (valueAt(r, c).toString().trimmed().compare(want, Qt::CaseInsensitive) == 0) {
            setCurrentRow(r);
            return true;
        }
    return false;
}

void ResultGrid::setRecordCount(int n)
{
    // Replaces the number of loaded rows in the count footer, for a grid holding part of a larger
    // result. A negative number goes back to counting the rows.
    m_recordCount = n;
    refreshFooter();
}

namespace {

// A number as its cell shows it: rounded to the places its column's format shows, so that an
// exported row holds what the clerk sees.
Fixed shownNumber(const GridColumn& col, const QVariant& v)
{
    // A format overrides both the kind and the decimals: "#,##0.00" gives 2 places, "0" gives
    // none. Without one an Integer column has 0 places and others their decimals, held within 0 to
    // 4.
    int places = col.kind == GridColumn::Integer ? 0 : std::clamp(col.decimals, 0, 4);
    if (!col.format.isEmpty()) {
        const int dot = int(col.format.indexOf(u'.'));
        places = 0;
        if (dot >= 0)
            for (QChar ch : col.format.mid(dot + 1))
                if (ch == u'0' || ch == u'#') ++places;
        places = std::min(places, 4);
    }
    return Fixed::fromVariant(v).rounded(places);
}

// The places a column shows a figure with: at least `least`, at most the return value.
int shownPlaces(const GridColumn& col, int* least)
{
    // "0" marks a place that is shown in any case, "#" one shown only when needed: "0.0##" sets
    // least to 1 and returns 3. Without a format both are the same number.
    int places = col.kind == GridColumn::Integer ? 0 : std::clamp(col.decimals, 0, 4);
    *least = places;
    if (!col.format.isEmpty()) {
        const int dot = int(col.format.indexOf(u'.'));
        places = 0;
        *least = 0;
        if (dot >= 0)
            for (QChar ch : col.format.mid(dot + 1)) {
                if (ch == u'0' || ch == u'#') ++places;
                if (ch == u'0') ++*least;
            }
    }
    *least = std::min(*least, 4);
    return std::min(places, 4);
}

// A sum past what the fixed-point type holds (rows of fourteen-digit figures added up), as its
// exact text in the column's places, grouped where the column groups: the footer still foots.
QString beyondText(__int128 raw, const GridColumn& col)
{
    int least = 0;
    // Starts with the most places the column may show; the loop below then takes off zeros down to
    // the least.
    QString text = numtext::exactText(raw, shownPlaces(col, &least), col.format.contains(u','));
    // The optional places ("#") shown only as far as they hold a digit.
    const qsizetype dot = text.indexOf(u'.');
    while (dot >= 0 && text.size() - dot - 1 > least && text.endsWith(u'0')) text.chop(1);
    // With a format such as "0.##" the loop can remove both places of "12.00" and leave "12.",
    // whose point goes too.
    if (text.endsWith(u'.')) text.chop(1);
    return text;
}

}

void ResultGrid::recomputeFooter()
{
    // One null entry for each column; those that foot no sum or average keep it.
    m_sums = QVariantList(columnCount());
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn::Footer f = m_columns.at(c).footer;
        if (f != GridColumn::Sum && f != GridColumn::Average) continue;
        // Wider than the 64-bit figures added up, so that the total can pass their range and be
        // tested below instead of wrapping round.
        __int128 total = 0;
        // A sum adds the figures the rows hold and is rounded once, where it is shown: rows
        // rounded first would add their rounding (0.0050 + 0.0150 is 0.02, not 0.01 + 0.02).
        for (const QVariantList& r : m_model->m_rows)
            if (c < r.size()) total += Fixed::fromVariant(r.at(c)).raw();
        if (f == GridColumn::Average) {
            const auto n = int64_t(m_model->m_rows.size());
            // An average cannot lie outside the range of its figures, so it fits 64 bits even when
            // the total does not. The divisor of at least 1 covers an empty grid, whose result is
            // replaced by null below. Rows too short to hold the column still count in n.
            const Fixed avg = Fixed::fromRaw(int64_t(total / std::max<int64_t>(n, 1)));
            m_sums[c] = n == 0 ? QVariant()
                        : m_columns.at(c).kind == GridColumn::Integer ? QVariant(qlonglong(avg.rounded(0).raw() / Fixed::Scale))
                                                                      : db::figureValue(avg);
            continue;
        }
        // This test must come before the cast to int64_t below, which would cut the total short.
        if (total > INT64_MAX || total < INT64_MIN) {
            // Held as a one-item list: no reader takes it for a figure it cannot hold.
            m_sums[c] = QStringList{beyondText(total, m_columns.at(c))};
            continue;
        }
        const Fixed sum = Fixed::fromRaw(int64_t(total));
        // A whole-number column foots its exact sum rounded once (1.5 × 3 foots 5, not 4).
        m_sums[c] = m_columns.at(c).kind == GridColumn::Integer ? QVariant(qlonglong(sum.rounded(0).raw() / Fixed::Scale))
                                                               : db::figureValue(sum);
    }
    refreshFooter();
}

QVariant ResultGrid::footerValue(int c) const
{
    if (c < 0 || c >= columnCount()) return {};
    switch (m_columns.at(c).footer) {
    case GridColumn::Sum:
    case GridColumn::Average: return m_sums.value(c);
    case GridColumn::Count: {
        // The total given to setRecordCount() goes before the number of loaded rows; -1 means none
        // was given.
        const QString n = QString::number(m_recordCount >= 0 ? m_recordCount : rowCount());
        // Beside a column that carries the label the count stands alone; so it does right of
        // another label ("合计：" under the card number, the count under the member).
        const bool labelled = std::any_of(m_columns.begin(), m_columns.end(), [](const GridColumn& x) {
            return x.footer == GridColumn::FixedText && x.footerText.trimmed() == QStringLiteral("记录数:");
        }) || (c > 0 && m_columns.at(c - 1).footer == GridColumn::FixedText && !m_columns.at(c - 1).footerText.trimmed().isEmpty());
        return labelled ? n : QStringLiteral("记录数:") + n;
    }
    case GridColumn::FixedText: return m_columns.at(c).footerText;
    default: return {};
    }
}

QString ResultGrid::footerCell(int c) const
{
    if (c < 0 || c >= columnCount()) return {};
    // A sum or average is written the way the column writes its cells. The other footers are
    // already text in footerValue(), which also hands out the bare figures.
    if (m_columns.at(c).footer == GridColumn::Sum || m_columns.at(c).footer == GridColumn::Average) {
        const QVariant sum = m_sums.value(c);
        if (sum.typeId() == QMetaType::QStringList) return sum.toString();   // beyondText()
        return m_columns.at(c).display(sum);
    }
    const QString text = footerValue(c).toString();
    // A narrow serial column has no room for the label: the count alone stays readable.
    if (m_columns.at(c).footer == GridColumn::Count && !isColumnHidden(c)
        && footer()->fontMetrics().horizontalAdvance(text) > columnWidth(c) - 6)   // the strip's margins
        return QString::number(m_recordCount >= 0 ? m_recordCount : rowCount());
    return text;
}

bool ResultGrid::numericColumn(int c) const
{
    // A count or a fixed text under a numeric column answers false: the column must be numeric and
    // its footer a sum or an average.
    return c >= 0 && c < columnCount() && m_columns.at(c).numeric()
        && (m_columns.at(c).footer == GridColumn::Sum || m_columns.at(c).footer == GridColumn::Average);
}

void ResultGrid::titleClicked(int c)
{
    // Clicks on the grid's titles and on the frozen ones both end here. The switch stops only
    // clicks; toggleSort() and sortRows() work without it.
    if (m_titleSort) toggleSort(c);
}

void ResultGrid::toggleSort(int c)
{
    if (c < 0 || c >= columnCount()) return;
    // The first click on a title sorts descending, the next ascending, then descending again.
    // Another column starts with descending.
    const bool descNow = m_sortCol == c && m_sortOrder == Qt::DescendingOrder;
    sortRows(c, descNow ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void ResultGrid::sortRows(int c, Qt::SortOrder order)
{
    if (c < 0 || c >= columnCount()) return;
    const int cur = currentRow();
    auto& rows = m_model->m_rows;
    const GridColumn& col = m_columns.at(c);
    // Sorts row numbers, not rows: perm[i] is the present position of the row that will stand at
    // i.
    std::vector<int> perm(rows.size());
    std::iota(perm.begin(), perm.end(), 0);
    // Keys are taken once; nulls sort first. Numbers compare as Fixed: money held as Fixed
    // reads exactly, and a double from the database to the same four places it is shown with.
    if (col.numeric()) {
        std::vector<std::pair<bool, Fixed>> keys(rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            const QVariant& v = c < rows[i].size() ? rows[i].at(c) : QVariant();
            // The flag compares first, and false comes before true: ascending gives null, -1, 2
            // and descending gives 2, -1, null.
            keys[i] = {!v.isNull(), v.isNull() ? Fixed() : Fixed::fromVariant(v)};
        }
        // Descending swaps the operands instead of reversing the result, so equal rows keep their
        // present order both ways. Sorting by one column and then another therefore leaves the
        // first order within equal values of the second.
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            return order == Qt::AscendingOrder ? keys[size_t(a)] < keys[size_t(b)] : keys[size_t(b)] < keys[size_t(a)];
        });
    } else {
        std::vector<QString> keys(rows.size());
        // Columns that are not numeric sort by the text they display, so the order follows the
        // column's formatting and not the stored value.
        for (size_t i = 0; i < rows.size(); ++i) keys[i] = col.display(c < rows[i].size() ? rows[i].at(c) : QVariant());
        std::stable_sort(perm.begin(), perm.end(), [&](int a, int b) {
            const int cmp = keys[size_t(a)].compare(keys[size_t(b)], Qt::CaseInsensitive);
            return order == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
        });
    }
    std::vector<QVariantList> sorted;
    std::vector<int> source;
    sorted.reserve(rows.size());
    source.reserve(rows.size());
    int newCur = -1;
    for (size_t i = 0; i < perm.size(); ++i) {
        // Follows the current row to its new place: with perm {2, 0, 1}, row 0 ends at position 1.
        if (perm[i] == cur) newCur = int(i);
        // From here until the sorted rows are put in, the model's own rows have been moved from,
        // so nothing may read cells in between.
        sorted.push_back(std::move(rows[size_t(perm[i])]));
        // Reads through the old m_source, so arrival numbers survive repeated sorts: {2, 0, 1}
        // taken by perm {1, 2, 0} becomes {0, 1, 2}.
        source.push_back(m_model->m_source[size_t(perm[i])]);
    }
    m_model->beginResetModel();
    rows = std::move(sorted);
    m_model->m_source = std::move(source);
    m_sortCol = c;
    m_sortOrder = order;
    m_model->endResetModel();
    groupHeader()->setMarker(c, order);
    if (m_frozen) static_cast<ui::detail::GroupHeader*>(m_frozen->horizontalHeader())->setMarker(c, order);
    // The reset cleared the current cell, so the row that was current is chosen again where it now
    // stands.
    if (newCur >= 0) setCurrentRow(newCur);
}

void ResultGrid::setFrozenColumns(int n)
{
    m_frozenCount = std::clamp(n, 0, columnCount());
    if (m_frozenCount == 0) {
        // The view is hidden, not deleted, and a later call with a count above 0 uses it again
        // with its connections.
        if (m_frozen) m_frozen->hide();
        footer()->setFrozen(nullptr, 0);
        return;
    }
    if (!m_frozen) {
        m_frozen = new QTableView(this);
        m_frozen->setObjectName("FrozenColumns");
        auto* hdr = new ui::detail::GroupHeader(m_frozen);
        m_frozen->setHorizontalHeader(hdr);
        m_frozen->setModel(m_model);
        // Sharing the selection makes a row chosen in either part current in both. The model must
        // be set first, because a view refuses a selection model that works on another model.
        m_frozen->setSelectionModel(selectionModel());
        // Keys stay with the grid, so its own key handling works after a click on a frozen column.
        m_frozen->setFocusPolicy(Qt::NoFocus);
        m_frozen->verticalHeader()->hide();
        // Rows line up across the two views only with equal row heights, and the linked scroll
        // bars mean the same position only with equal scroll modes.
        m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        m_frozen->setVerticalScrollMode(verticalScrollMode());
        m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_frozen->setEditTriggers(NoEditTriggers);
        m_frozen->setSelectionBehavior(SelectRows);
        m_frozen->setSelectionMode(selectionMode());
        m_frozen->setAlternatingRowColors(true);
        m_frozen->setStyleSheet("QTableView { border: none; }");
        viewport()->stackUnder(m_frozen);
        connect(hdr, &QHeaderView::sectionClicked, this, &ResultGrid::titleClicked);
        // Linked both ways without an endless loop, since a scroll bar signals only when its value
        // really changes.
        connect(m_frozen->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(verticalScrollBar(), &QScrollBar::valueChanged, m_frozen->verticalScrollBar(), &QScrollBar::setValue);
        connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            if (logical < m_frozenCount) m_frozen->setColumnWidth(logical, size);
            placeFrozen();
        });
        // The frozen titles lie over the grid's own: a column widened there is widened in the
        // grid too, so the scrolled part starts where the frozen part now ends.
        connect(hdr, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
            // Setting the width here sets off the grid's own handler above, which writes it back
            // to the frozen view; the test for a different size ends the exchange.
            if (logical < m_frozenCount && columnWidth(logical) != size) setColumnWidth(logical, size);
        });
        connect(m_frozen, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { emit rowDoubleClicked(i.row()); });
    }
    QStringList titles;
    for (const GridColumn& c : m_columns) titles << c.title;
    auto* hdr = static_cast<ui::detail::GroupHeader*>(m_frozen->horizontalHeader());
    hdr->setTitles(titles);
    hdr->setMarker(m_sortCol, m_sortOrder);
    for (int c = 0; c < columnCount(); ++c) {
        // The frozen view has the whole model behind it, so the columns beyond the frozen ones
        // must be hidden there.
        m_frozen->setColumnHidden(c, c >= m_frozenCount || isColumnHidden(c));
        m_frozen->setColumnWidth(c, columnWidth(c));
    }
    m_frozen->show();
    footer()->setFrozen(m_frozen, m_frozenCount);
    placeFrozen();
}

void ResultGrid::placeFrozen()
{
    if (!m_frozen || m_frozenCount == 0) return;
    int w = 0;
    for (int c = 0; c < m_frozenCount; ++c)
        if (!isColumnHidden(c)) w += columnWidth(c);
    // Equal header heights make the first row start at the same level in both views. The frame
    // width moves the frozen view inside the grid's border.
    m_frozen->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    m_frozen->setGeometry(frameWidth(), frameWidth(), w, viewport()->height() + horizontalHeader()->height());
}

void ResultGrid::resizeEvent(QResizeEvent* e)
{
    GridViewBase::resizeEvent(e);
    placeFrozen();
}

void ResultGrid::updateGeometries()
{
    // The base goes first because it may change the header and viewport sizes that placeFrozen()
    // reads.
    GridViewBase::updateGeometries();
    placeFrozen();
}

void ResultGrid::keyPressEvent(QKeyEvent* e)
{
    // Control must be the only modifier; Ctrl+Shift+F goes on to the base class.
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier) {
        showFindDialog();
        return;
    }
    GridViewBase::keyPressEvent(e);
}

bool ResultGrid::findNext(const QString& text, int column)
{
    const QString want = text.trimmed();
    if (want.isEmpty() || rowCount() == 0) return false;
    const int start = currentRow();
    for (int step = 1; step <= rowCount(); ++step) {
        // Starts below the current row, wraps round and looks at the current row last: at row 3 of
        // 5 the order is 4, 0, 1, 2, 3. With no current row, start is -1 and the search begins at
        // row 0.
        const int r = (start + step) % rowCount();
        for (int c = 0; c < columnCount(); ++c) {
            // A negative column searches the visible columns; a given column is searched even if
            // hidden.
            if ((column >= 0 && c != column) || (column < 0 && isColumnHidden(c))) continue;
            // Matches the value's own display text, so a repeated value that is drawn blank is
            // found as well. The search goes on by rows, so a second match in the same row is
            // passed over.
            if (m_columns.at(c).display(valueAt(r, c)).contains(want, Qt::CaseInsensitive)) {
                setCurrentRow(r);
                setCurrentIndex(m_model->index(r, c));
                return true;
            }
        }
    }
    return false;
}

void ResultGrid::showFindDialog()
{
    QDialog dlg(window());
    dlg.setObjectName("frmGridFind");
    dlg.setWindowTitle(QStringLiteral("查找"));
    auto* edit = new QLineEdit(&dlg);
    edit->setObjectName("EditFind");
    auto* cols = new QComboBox(&dlg);
    cols->setObjectName("ComboColumn");
    // The -1 is what findNext() takes for all visible columns. The other entries carry their
    // column number, as list positions shift when columns are hidden.
    cols->addItem(QStringLiteral("所有列"), -1);
    for (int c = 0; c < columnCount(); ++c)
        if (!isColumnHidden(c)) cols->addItem(QString(m_columns.at(c).title).replace(u'|', u' '), c);
    // Offers the column of the current cell. One that is not in the list gives -1, which the next
    // line turns into the first entry, all columns.
    const int cur = currentIndex().isValid() ? cols->findData(currentIndex().column()) : 0;
    cols->setCurrentIndex(std::max(0, cur));
    auto* next = new QPushButton(QStringLiteral("查找下一个"), &dlg);
    next->setObjectName("BtnFindNext");
    next->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), &dlg);
    close->setObjectName("BtnClose");
    auto* lay = new QGridLayout(&dlg);
    lay->addWidget(new QLabel(QStringLiteral("查找内容:"), &dlg), 0, 0);
    lay->addWidget(edit, 0, 1);
    lay->addWidget(next, 0, 2);
    lay->addWidget(new QLabel(QStringLiteral("查找列:"), &dlg), 1, 0);
    lay->addWidget(cols, 1, 1);
    lay->addWidget(close, 1, 2);
    // The dialog stays open after a match, so pressing again goes on from the row just found.
    connect(next, &QPushButton::clicked, &dlg, [this, edit, cols] {
        if (!findNext(edit->text(), cols->currentData().toInt())) ui::info(QStringLiteral("未找到！"));
    });
    connect(close, &QPushButton::clicked, &dlg, &QDialog::accept);
    ui::execDialog(&dlg);
}

GridSnapshot ResultGrid::snapshot() const
{
    GridSnapshot s;
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumn& col = m_columns.at(c);
        // A hidden column measures 0 in the view, so its defined width is taken instead; a visible
        // one gives the width it has now, after any dragging.
        s.columns << col.info(!isColumnHidden(c), isColumnHidden(c) ? col.width : columnWidth(c));
    }
    s.rows.reserve(rowCount());
    // Rows go out in the order shown, with any sort applied, and hidden columns are included.
    for (const QVariantList& r : m_model->m_rows) {
        QVariantList out;
        out.reserve(columnCount());
        for (int c = 0; c < columnCount(); ++c) {
            const QVariant v = c < r.size() ? r.at(c) : QVariant();
            const GridColumn& col = m_columns.at(c);
            // Null stays null instead of turning into 0 or an empty text. Numbers go out as
            // numbers rounded to their shown places, other kinds as their display text.
            if (v.isNull()) out << QVariant();
            else if (col.kind == GridColumn::Integer) out << QVariant(qlonglong(shownNumber(col, v).raw() / Fixed::Scale));
            else if (col.kind == GridColumn::Number) out << QVariant(shownNumber(col, v).toDouble());
            else out << QVariant(col.display(v));
        }
        s.rows << out;
    }
    const bool anyFooter = std::any_of(m_columns.begin(), m_columns.end(), [](const GridColumn& c) { return c.footer != GridColumn::NoFooter; });
    // The footer stays an empty list when it is not visible or no column has one; otherwise it has
    // one entry for each column. These are the bare values, and a sum beyond the fixed-point range
    // comes as its one-item text list.
    if (footerVisible() && anyFooter)
        for (int c = 0; c < columnCount(); ++c) s.footer << footerValue(c);
    return s;
}
