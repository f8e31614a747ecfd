#pragma once
#include "platform/db/Db.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridParts.h"
#include "platform/ui/GridSnapshot.h"
#include <QAbstractTableModel>
#include <QColor>
#include <functional>
#include <vector>

class ResultGrid;

// The rows of a ResultGrid: one QVariantList per row, one value per declared column.
class ResultGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ResultGridModel(ResultGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
private:
    friend class ResultGrid;
    ResultGrid* m_grid;
    std::vector<QVariantList> m_rows;
    std::vector<int> m_source;       // each shown row's place in the rows as they were given
};

// The read-only result grid: columns declared by code, rows from a query or from code,
// footer of sums and "记录数:", sort on a title click, Ctrl+F find, frozen left columns.
class ResultGrid : public ui::detail::GridViewBase {
    Q_OBJECT
public:
    explicit ResultGrid(QWidget* parent = nullptr);

    // Columns. Without declared columns, load() shows every field of the query.
    void setColumns(const QList<GridColumn>& columns);
    int columnCount() const { return int(m_columns.size()); }
    const GridColumn& column(int c) const { return m_columns.at(c); }
    int columnOf(const QString& field) const;            // -1 when absent; case ignored
    void setColumnVisible(int c, bool visible);
    bool isColumnVisible(int c) const { return !isColumnHidden(c); }

    // Rows. load() throws db::DbError; fields are matched to columns by name, case ignored.
    void load(const QString& sql, const db::Params& params = {});
    // The rows of a further query after the last ones (a list read page by page); the current
    // row stays, a sorted list is sorted again.
    void loadMore(const QString& sql, const db::Params& params = {});
    void setRows(QList<QVariantList> rows);              // values in column order
    void clearRows();
    int rowCount() const { return int(m_model->m_rows.size()); }
    // A shown row's place in the rows as load()/setRows() gave them (loadMore() continuing the
    // count), whatever sort the grid shows now; -1 when out of range. A window that keeps rows
    // of its own beside the grid reads them through this, never by the shown row.
    int sourceRow(int row) const;
    int shownRow(int source) const;                       // the reverse; -1 when absent

    // The current record.
    int currentRow() const;                               // -1 when none
    void setCurrentRow(int row);
    QVariant value(const QString& field) const;           // of the current row
    QVariant value(int row, const QString& field) const;
    QVariant valueAt(int row, int column) const;
    // Makes the first row whose field equals the value (text compare, case ignored) current.
    bool locate(const QString& field, const QVariant& value);

    // Footer (off by default): Sum, Count ("记录数:n"; n alone when another column's footer is
    // the label "记录数:" or the column left of it holds a fixed text) and FixedText cells.
    using GridViewBase::setFooterVisible;
    // Sum: the sum of the rows' figures as held, not as shown; Count: the text.
    QVariant footerValue(int c) const;
    QString footerText(int c) const { return footerCell(c); }
    // The number "记录数:" shows when the rows are the first pages of a longer list; load(),
    // setRows() and clearRows() go back to counting the rows.
    void setRecordCount(int n);

    // Sort: a title click calls toggleSort (descending unless the column is sorted descending)
    // while the title sort is on (the default); a list whose order carries meaning turns it off.
    // Numbers sort by value (money exactly), nulls first.
    void setTitleSort(bool on) { m_titleSort = on; }
    bool titleSort() const { return m_titleSort; }
    void toggleSort(int c);
    void sortRows(int c, Qt::SortOrder order);
    int sortColumn() const { return m_sortCol; }          // -1: query order
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    // Text colour of whole rows: the rule answers for a shown row (reading it through value()),
    // an invalid colour keeps the grid's own. It is asked at paint time, so it holds after a
    // sort and in the frozen columns.
    using RowForeground = std::function<QColor(const ResultGrid& grid, int row)>;
    void setRowForeground(RowForeground rule);
    QColor rowForeground(int row) const;
    // In columns 0..n-1 a value equal to the one in the row above shows blank (also after a
    // sort); the rows, the footer and the exports keep every value.
    void setRepeatsBlank(int n) { m_repeatsBlank = n; }
    int repeatsBlank() const { return m_repeatsBlank; }

    // Columns 0..n-1 stay in place while the others scroll.
    void setFrozenColumns(int n);
    int frozenColumns() const { return m_frozenCount; }

    // Ctrl+F: the find dialog. findNext searches after the current row (wrapping once) for a
    // cell containing the text; column -1 searches every visible column.
    void showFindDialog();
    bool findNext(const QString& text, int column = -1);

    GridSnapshot snapshot() const;

signals:
    void currentRowChanged(int row);
    void rowDoubleClicked(int row);

protected:
    QString footerCell(int c) const override;
    bool numericColumn(int c) const override;
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;

private:
    void applyColumns();
    std::vector<QVariantList> readRows(const QString& sql, const db::Params& params);
    void recomputeFooter();
    void placeFrozen();
    void titleClicked(int c);
    void resetSource();
    ResultGridModel* m_model;
    RowForeground m_rowForeground;
    bool m_titleSort = true;
    QList<GridColumn> m_columns;
    QVariantList m_sums;
    int m_recordCount = -1;
    int m_sortCol = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QTableView* m_frozen = nullptr;
    int m_frozenCount = 0;
    int m_repeatsBlank = 0;
};
