#pragma once
#include "core/SqlFragment.h"
#include "platform/db/Db.h"
#include "platform/ui/GridColumn.h"
#include <QDialog>
#include <QList>
#include <QSize>

class QGridLayout;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ResultGrid;

// A filter edit above the list.
struct ChooserFilter {
    QString label;          // "备注编号："
    QString objectName;     // "Edtcode"
};

// A member of the list-chooser family, written with designated initialisers; what it leaves
// out keeps the defaults below.
struct ListChooserDesc {
    QString caption;
    QList<ChooserFilter> filters;       // one row, left to right; typing into one runs the list again
    QString gridName = QStringLiteral("wwDBGrid1");
    QList<GridColumn> columns;          // empty: the member sets them
    QString resultField;                // the column Edit1 returns
    QString okName = QStringLiteral("BitBtn5");
    QString okText = QStringLiteral("确定");
    QString cancelName = QStringLiteral("BitBtn6");
    QString cancelText = QStringLiteral("取消");
    QSize size{520, 420};
    // Long lists come page by page: this many rows, the next page when the list is scrolled or
    // moved to its last row; 0 reads the whole list at once. The statement must end in its ORDER BY.
    int pageSize = 0;
    // The list stays empty until something is typed, unless the caller preset a filter.
    bool startsEmpty = false;
    // The filter edit that characters typed in the list go to (the list keeps the focus and
    // Backspace takes the last one back); empty: typing in the list only moves in it.
    QString typeAheadFilter;
    // The category tree left of the list (TCategoryListChooser).
    QString rootText;                   // "【仓库类别】"
    QString categoryTable;
    QString categoryCodeCol = QStringLiteral("Lb");
    QString categoryNameCol = QStringLiteral("Lbname");
    QString categoryParentCol = QStringLiteral("parentid");
    int treeDepth = 1;
    bool treeExpanded = true;           // false: only the root is opened
    bool rootNarrows = true;            // a click on the root lists the records without a category; false: nothing
    SqlFragment (*categoryScope)() = nullptr;   // the categories the operator may see (all when null)
    // The pick list right of the list (TMultiListChooser): its columns name fields of the list.
    QString pickGridName = QStringLiteral("StringGrid2");
    QList<GridColumn> pickColumns;
    QString pickKey;                    // the field that tells two picks apart (case ignored)
    QString alreadyPicked;              // "该商品已选择!"
};

// The chooser protocol: the caller creates the dialog, sets its public fields, shows it through
// ui::execDialog and, when Picked is not zero, reads the hidden Edit1 (and, while the dialog
// lives, any column of the chosen row through value()); then frees it.
class TChooserDialog : public QDialog {
    Q_OBJECT
public:
    explicit TChooserDialog(ListChooserDesc desc, QWidget* parent = nullptr);
    quint8 Picked = 0;
    QLineEdit* Edit1 = nullptr;

protected:
    virtual void confirm() = 0;
    // The filter edit of that objectName.
    QLineEdit* filter(const QString& objectName) const;
    // A further labelled field on the filter row, after the filters.
    void addFilterField(const QString& label, QWidget* field);
    // Puts a widget made after the buttons before them when the tab key goes round.
    void beforeButtons(QWidget* w);

    ListChooserDesc m_desc;
    QVBoxLayout* m_layout = nullptr;
    QGridLayout* m_filters = nullptr;
    QHBoxLayout* m_body = nullptr;      // the content between the filters and the buttons
    QList<QLineEdit*> m_filterEdits;

private:
    int m_filterColumn = 0;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

// A chooser over a list that narrows as the user types into its filters.
class TListChooser : public TChooserDialog {
    Q_OBJECT
public:
    explicit TListChooser(ListChooserDesc desc, QWidget* parent = nullptr);
    ResultGrid* grid() const { return m_grid; }
    // A column of the current row.
    QVariant value(const QString& field) const;

protected:
    // The list for the filters as they are typed; an empty statement leaves the list empty.
    virtual db::Stmt listStatement() const = 0;
    // The list the dialog opens with (the filtered list unless a member differs).
    virtual db::Stmt firstStatement() const;
    // The column that Edit1 returns.
    virtual QString resultField() const { return m_desc.resultField; }
    // Typing into a filter, once the dialog is shown.
    virtual void filterChanged() { refilter(); }
    // A double-click on a row and Enter in the list; both confirm unless a member differs.
    virtual void listDoubleClicked() { confirm(); }
    virtual void listEnter() { confirm(); }
    void runList(const db::Stmt& s);
    // After every run of the list.
    virtual void listChanged() {}
    void refilter();
    void runSafely(const db::Stmt& s);
    void confirm() override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    ResultGrid* m_grid = nullptr;
    bool m_shown = false;

private:
    // The next page of a list read page by page, when there may be one.
    void fetchMore();
    bool typeAhead(QKeyEvent* k);
    db::Stmt m_paged;       // the statement of the pages, empty when the list came whole
    bool m_morePages = false;
};
