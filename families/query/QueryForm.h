#pragma once
#include "families/query/QueryCriteria.h"
#include "platform/db/Db.h"
#include "platform/db/PreGroup.h"
#include "platform/ui/GridColumn.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QTabWidget;
class QToolButton;
class ResultGrid;
class WindowRights;

// A member of the criteria-query family, written with designated initialisers; what it leaves
// out keeps the defaults below.
struct QueryDesc {
    QString caption;
    QString objectName;
    QList<GridColumn> columns;      // the result grid; for a document query its header grid
    int frozenColumns = 0;
    int exportTextColumns = 0;      // the first sheet columns written as text (codes keep zeros)
    int criteriaWidth = 280;
    QString gridName = QStringLiteral("DBGridEh2");
    // The criteria the family builds, in the order their conditions are joined.
    QList<query::Criterion> criteria;
    // The rights key whose rights the window works with (a query: its document's); empty: the
    // key of the menu entries that open the window's class.
    QString rightsId;
    // 导出 (and 主表导出, 明细导出) needs the print right of that key, as a document query's does;
    // windows that check no rights (statistics, analyses, ledgers) switch it off.
    bool exportNeedsPrintRight = true;
    bool auxiliaryPage = true;      // false: the page "辅助条件" is not shown

    // A document query: headers of headTable (alias a) over the lines of the clicked header.
    QString headTable, lineTable;
    QString select;                 // the header list's columns, as the member writes them
    QList<GridColumn> lineColumns;
    QString lineComputed;           // columns the lines' statement computes besides the stored ones
    QString documentClass;          // the document window a double-click opens at the number
    // An operator without AQueryNo sees only the documents he made; false: all of the kind.
    bool makerScoped = true;
};

// The line list of a goods-document query: 商品编号 .. 备注 over the columns every line table has.
// units: the purchase unit, its rate and the base quantity shown; discount: colour, discount and
// discounted amount shown; spec: the specification shown.
QList<GridColumn> goodsLineColumns(bool units, bool discount, bool spec);
// The line list of a gift-document query: 礼品编码, 礼品名称, 单价, 积分, 数量, the line amount and
// points under the titles given (computed by kGiftLineAmounts), 备注. points: 积分 and the line
// points shown; amountSum: the line amount summed in the footer.
QList<GridColumn> giftLineColumns(const QString& amountTitle, const QString& pointsTitle, bool amountSum, bool points);
inline const QString kGiftLineAmounts = QStringLiteral("num*dj zdj, num*jf zjf");
// The header list's columns every goods-document query shows, in its order: 审核, 流水号, 日期.
QList<GridColumn> documentLeadColumns();
// 数量 .. 审核时间 and 零售金额: the totals and the maker's and the auditor's columns.
QList<GridColumn> documentTotalColumns();

// The criteria-query window: a criteria panel on the left (bar "查询", "清空", "隐藏" over the
// pages "普通条件" and "辅助条件"), the result bar "条件", "导出", "关闭" and the read-only
// result grid. The boxes of the descriptor's criteria are built by the family, with their name
// look-ups, choosers, Enter and start values; a member adds boxes of its own where no kind fits.
//
// A document query shows the headers under "单据主表" over the lines of the clicked header under
// "单据明细" (a click loads them, the keyboard does not; a double-click on the strip hides or
// shows them), limits an operator without AQueryNo to his own documents, exports either list,
// and opens the document window at a double-clicked number, or in pick mode hands it back.
class TQueryForm : public QWidget {
    Q_OBJECT
public:
    TQueryForm(QueryDesc desc, QWidget* parent = nullptr);

    const QueryDesc& queryDesc() const { return m_desc; }
    ResultGrid* grid() const { return DBGridEh2; }
    ResultGrid* lineGrid() const { return m_lines; }     // nullptr unless a document query
    bool queried() const { return m_queried; }

    // A box of the criteria by its objectName; nullptr when there is none of that type.
    template <class T>
    T* box(const QString& name) const
    {
        return qobject_cast<T*>(m_boxes.value(name));
    }
    // What the boxes of a criterion hold.
    query::Value valueOf(const query::Criterion& c) const;
    // The conditions of the descriptor's criteria, in their order.
    SqlFragment criteriaWhere() const;

    // Pick mode: a double-click hands the row's number to take and closes the window.
    void pickNumber(std::function<void(const QString& lsh)> take);

    void BtnQueryClick();       // 查询
    void BtnClearClick();       // 清空
    void BtnHideClick();        // 隐藏
    void BtnCondClick();        // 条件
    void BtnExportClick();      // 导出, 主表导出
    void LinesExportClick();    // 明细导出
    void HeaderCellClick(int row);      // a click on a header row: its lines
    void HeaderDblClick(int row);       // the document at that number
    void LinesStripDblClick();          // hides or shows the line list

    QWidget* TopPanel;
    QLabel* PanelTop;
    QWidget* Panel1;            // the criteria panel
    QTabWidget* PageControl1;
    QLabel* PanelWait;          // "正在处理数据..." while the query runs
    QLabel* Panel5 = nullptr;   // "单据主表"
    QWidget* Panel4 = nullptr;  // the lower part: strip and line list
    QLabel* Panel6 = nullptr;   // "单据明细"
    QAction* N1 = nullptr;      // 主表导出
    QAction* N2 = nullptr;      // 明细导出

protected:
    // The query for the boxes as they are now; a document query's by default.
    virtual db::Stmt statement() const;
    // The query as 查询 runs it, with what it needs kept while its rows are read: statement() by
    // default.
    virtual db::HeldStmt heldStatement() const;
    // Fills the result grid: by default from heldStatement(); a member whose rows are computed
    // fills them itself.
    virtual void fill();
    // The lines shown for a clicked header; all of its document's by default.
    virtual db::Stmt linesStatement(const QString& lsh) const;
    // Puts the boxes back to their start values; a member with boxes of its own empties them too.
    virtual void clearCriteria();
    // Title rows 导出 writes above the grid; none by default.
    virtual QStringList exportTitles() const { return {}; }

    // A line of text under the whole window (objectName "StatusBar1").
    QLabel* addStatusBar(const QString& text);
    // A further button on the criteria bar, at that place among its buttons.
    QToolButton* addCriteriaButton(const QString& text, const QString& name, int index);
    // One labelled row of the first page: a box, and the name box beside it when there is one.
    void addCriterion(const QString& label, QWidget* box, QWidget* nameBox = nullptr);
    QLineEdit* textBox(const QString& name, bool readOnly = false);
    // A date box whose lowest value reads empty: no limit.
    QDateEdit* dateBox(const QString& name);
    static QDate dateOf(const QDateTimeEdit* box);
    static void clearDate(QDateTimeEdit* box);
    // A double-click on the box runs pick; Backspace in a read-only box empties it and others.
    void onDoubleClick(QLineEdit* box, std::function<void()> pick);
    void backspaceClears(QLineEdit* box, QList<QLineEdit*> also = {});
    // Enter in the box (a check box too) runs 查询.
    void searchOnEnter(QWidget* box);

    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QueryDesc m_desc;

private:
    void buildCriteria();
    void buildCriterion(const query::Criterion& c, QGridLayout* grid);
    void startValues();
    void fitCriteria();
    void loadChoices();
    QGridLayout* pageGrid(int page);

    QWidget* m_criteriaBar;
    WindowRights* m_rights;
    QGridLayout* m_pages[2] = {nullptr, nullptr};
    ResultGrid* DBGridEh2;
    ResultGrid* m_lines = nullptr;
    QHash<QString, QWidget*> m_boxes;
    QHash<QObject*, std::function<void()>> m_pickers;
    QHash<QObject*, QList<QLineEdit*>> m_clearers;
    QList<QObject*> m_searchers;
    std::function<void(const QString&)> m_take;
    bool m_queried = false;
    bool m_linesLoaded = false;
    bool m_choicesLoaded = false;
};
