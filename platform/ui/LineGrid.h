#pragma once
#include "platform/db/Db.h"
#include "platform/db/Fixed.h"
#include "platform/ui/GridColumn.h"
#include "platform/ui/GridParts.h"
#include "platform/ui/GridSnapshot.h"
#include "platform/ui/TypedLines.h"
#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class LineGrid;
class QLineEdit;
class QPushButton;

namespace ui::detail {
class CellLines;
}

// The lines of a LineGrid: column 0 is the serial "序号" when the grid has one, then the
// declared columns, read from and written to the grid's line source. The grid's own source keeps
// cells as text as typed (check boxes "1"/"0"); a window with typed lines gives its own.
class LineGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LineGridModel(LineGrid* grid);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
private:
    friend class LineGrid;
    // The view knows the lines up to the last settle(): the source may change before it is told.
    void settle();
    LineGrid* m_grid;
    int m_rows = 0;
};

// The editable line grid of documents and detail tables: in-place editors by column kind,
// key filters, serial column, footer "合计:", Enter moving right or down and adding numbered
// lines, Insert/Delete of lines with pending deletes of saved lines, Ctrl+F search bar and
// the Alt keys of the column widths. There is always at least one line.
class LineGrid : public ui::detail::GridViewBase {
    Q_OBJECT
public:
    enum EnterDirection { EnterRight = 0, EnterDown = 1 };

    explicit LineGrid(QWidget* parent = nullptr);

    ~LineGrid() override;

    // Typed lines: the grid shows the window's lines through their columns (replacing the
    // columns set before) and writes typed text into them by the columns' rules. The window
    // keeps lines and source alive while the grid shows them, and calls linesChanged() after it
    // changed the lines itself. Everything below works on them as well; setValue, value and
    // setLines belong to the grid's own text cells.
    template <class Line>
    void setTypedLines(ui::TypedLines<Line>* lines) { setSource(lines, lines->gridColumns()); }
    void linesChanged();
    // The grid's own empty cells again: a window calls it before the typed lines it showed go.
    void dropTypedLines();

    // Columns. The serial column (on by default) is model column 0, before the declared ones.
    void setColumns(const QList<GridColumn>& columns);
    void setSerialColumn(bool on);
    bool hasSerialColumn() const { return m_serial; }
    const QList<GridColumn>& columns() const { return m_columns; }
    int columnOf(const QString& field) const;                 // model column; -1 when absent
    QString fieldOf(int modelColumn) const;                   // empty for the serial column
    void setColumnVisible(const QString& field, bool visible);

    // Lines.
    int lineCount() const;
    void setLineCount(int n);                                 // at least 1; new lines are empty
    void clearLines();                                        // one empty line, no pending deletes
    QString text(int line, const QString& field) const;
    void setText(int line, const QString& field, const QString& text);
    Fixed number(int line, const QString& field) const;       // non-numbers read as 0; typed lines: the value
    // A typed value held behind a cell, shown as text: what a window computes with, never
    // read back from the text. Text set or typed into the cell afterwards drops the value.
    void setValue(int line, const QString& field, Fixed value, const QString& text);
    std::optional<Fixed> value(int line, const QString& field) const;
    QVariant ord(int line) const;
    void setOrd(int line, const QVariant& ord);
    // Fills the grid from rows (fields by column name, case ignored); ordField gives each line's key.
    void setLines(const QList<QSqlRecord>& rows, const QString& ordField = QStringLiteral("ord"));
    bool lineIsEmpty(int line) const;
    int codedLineCount() const;                               // lines whose first column is filled

    // Cursor.
    int currentLine() const;
    QString currentField() const;
    void setCurrent(int line, const QString& field);
    void cursorFix();                                         // back inside the lines and columns

    // Enter: direction, the column a new line starts in, automatic new lines.
    void setEnterDirection(EnterDirection d) { m_direction = d; }
    EnterDirection enterDirection() const { return m_direction; }
    void setFirstField(const QString& field) { m_firstField = field; }
    void setAutoNewLine(bool on) { m_autoNewLine = on; }
    // Enter to the right passes read-only columns as it passes hidden ones (off by default).
    void setEnterPassesReadOnly(bool on) { m_enterPassesReadOnly = on; }
    // A character typed at a cell that takes none is refused aloud, never dropped (off by
    // default: a chooser's or a desk's grid hands such keys on to its window).
    void setRefusesTypingWhereNoKeys(bool on) { m_refusesTyping = on; }
    // Enter in a cell (fromEditor: its editor was open, and what it held has been taken): a
    // handler that returns true did what Enter means there, so the cursor stays and no editor
    // opens. The cell is the current one when the handler runs. This is the one road of Enter in
    // a grid: a window looks a typed code or remark up here, never in a key filter of its own
    // (which sees an open editor's Enter only sometimes).
    void setEnterHandler(std::function<bool(int line, const QString& field, bool fromEditor)> handler)
    {
        m_enterHandler = std::move(handler);
    }
    // Tab in a cell (fromEditor as for Enter): a handler that returns true put the cursor where
    // Tab leads from there; otherwise Tab moves to the next cell as the view moves it.
    void setTabHandler(std::function<bool(int line, const QString& field, bool fromEditor)> handler)
    {
        m_tabHandler = std::move(handler);
    }
    // A locked cell never opens an editor, however it is reached (click, key, Tab, Shift+Tab).
    void setCellLock(std::function<bool(int line, const QString& field)> locked) { m_cellLock = std::move(locked); }
    // A figure typed on a line before the line has what it counts (its goods, its item) would go
    // nowhere: the number cells of such a line stay locked until it has it.
    void lockFiguresWithout(std::function<bool(int line)> hasKey);
    // One Enter step; adds a line when on the last line with the first column filled.
    bool enterMove();
    // Enter or Tab leading past the cells between to field of the line (the count after goods
    // found): the cursor goes there, and from an open editor editing goes on there, so that the
    // keys typed next land in it. False when the field is not shown.
    bool leadTo(int line, const QString& field, bool fromEditor);

    // Read-only (browsing): no cell opens an editor or takes a click on its check, and no key
    // adds or removes lines, whatever the edit triggers. Entering or leaving it drops pending
    // deletes, so a deletion made and then cancelled is never carried out by a later save.
    void setReadOnly(bool on);
    bool isReadOnly() const { return m_readOnly; }

    // Insertion and deletion. Deleting a saved line keeps its key as a pending delete.
    bool insertLines(int line, int count);
    bool deleteLines(int line, int count);
    bool insertKey();                                         // Insert: a line at the cursor (+ offset)
    bool deleteKey();                                         // Delete: the current line
    void setInsertOffset(int offset) { m_insertOffset = std::max(0, offset); }
    void setLineTable(const QString& table);                  // a fixed table name of the window
    QVariantList pendingDeletes() const { return m_pending; }
    QList<db::Stmt> pendingDeleteStatements() const;          // "delete from <table> where ord=:ord"
    void clearPendingDeletes() { m_pending.clear(); }

    // Footer "合计:" with the sums of the Sum columns; a Count column counts the lines that hold
    // a code (the first column), as a printed sheet does.
    using GridViewBase::setFooterVisible;
    Fixed sum(const QString& field) const;
    QString footerText(const QString& field) const;

    // Alt+O/R/S/W/D/P and Alt+Delete work on the widths saved under this key.
    void setWidthKey(const QString& key) { m_widthKey = key; }
    QString widthKey() const { return m_widthKey; }

    using GridViewBase::edit;

    // Ctrl+F: the search bar over the current column.
    void showSearchBar();
    bool searchNext(const QString& text, bool forward = true);

    GridSnapshot snapshot() const;

signals:
    void ellipsisClicked(int line, const QString& field);
    void cellChanged(int line, const QString& field);

protected:
    QString footerCell(int c) const override;
    bool numericColumn(int c) const override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    // What is typed goes into a cell, never to moving the cursor.
    void keyboardSearch(const QString&) override {}
    void commitData(QWidget* editor) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    friend class LineGridModel;
    friend class LineGridDelegate;
    int declared(int modelColumn) const { return modelColumn - (m_serial ? 1 : 0); }
    void setSource(ui::LineSource* source, const QList<GridColumn>& columns);
    bool ownCells() const;
    // Takes text into a cell as an edit does: the refusal is shown, a change announced.
    bool takeText(int line, int declaredColumn, const QString& text);
    // A change an editor commits is told once that editor has closed, before the cursor moves
    // on: what the window then draws, asks or moves meets no open editor, and the keys typed
    // next go to the cell the change leads to.
    void tellCommitted();
    void enterKey(bool fromEditor);
    // A character typed at a cell that takes none is refused aloud, never dropped.
    bool refuseTyping(const QKeyEvent* e);
    QList<std::pair<int, QString>> m_committed;
    std::function<bool(int, const QString&, bool)> m_enterHandler;
    std::function<bool(int, const QString&, bool)> m_tabHandler;
    bool tabKey(bool fromEditor);
    std::function<bool(int, const QString&)> m_cellLock;
    bool m_committing = false;
    int firstColumn() const;
    void applyColumns();
    void appendLine();
    bool widthKey(int key);
    void copySelection();
    void placeSearchBar();

    LineGridModel* m_model;
    std::unique_ptr<ui::detail::CellLines> m_cells;
    ui::LineSource* m_source;
    QList<GridColumn> m_columns;
    bool m_serial = true;
    EnterDirection m_direction = EnterRight;
    QString m_firstField;
    bool m_autoNewLine = true;
    bool m_readOnly = false;
    bool m_enterPassesReadOnly = false;
    bool m_refusesTyping = false;
    int m_insertOffset = 0;
    QString m_lineTable;
    QVariantList m_pending;
    QString m_widthKey;
    QWidget* m_searchBar = nullptr;
    QLineEdit* m_searchEdit = nullptr;
    QString m_highlight;

public:
    // An editor still open in a cell is committed through the cell's own rules, as Enter commits
    // it (the scan rule and the column check included), and closed where it stands; false when
    // the cell refused it, said aloud, the cell keeping its value. True when none is open.
    bool commitOpenEditor();

private:
    int m_refusals = 0;   // refusals said by commits, for commitOpenEditor to tell
};
