#pragma once
#include "platform/db/Db.h"
#include "platform/ui/GridColumn.h"
#include <QDate>
#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>

class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class ResultGrid;

// A member of the criteria-query family, written with designated initialisers; what it leaves
// out keeps the defaults below.
struct QueryDesc {
    QString caption;
    QString objectName;
    QList<GridColumn> columns;
    int frozenColumns = 0;
    int exportTextColumns = 0;      // the first sheet columns written as text (codes keep zeros)
    int criteriaWidth = 280;
    QString gridName = QStringLiteral("DBGridEh2");
};

// The criteria-query window: a criteria panel on the left (bar "查询", "清空", "隐藏" over the
// pages "普通条件" and "辅助条件"), the result bar "条件", "导出", "关闭" and the read-only
// result grid. A member adds its boxes to the first page, returns its statement from its logic
// file and says what "清空" empties.
class TQueryForm : public QWidget {
    Q_OBJECT
public:
    TQueryForm(QueryDesc desc, QWidget* parent = nullptr);

    ResultGrid* grid() const { return DBGridEh2; }
    bool queried() const { return m_queried; }

    void BtnQueryClick();       // 查询
    void BtnClearClick();       // 清空
    void BtnHideClick();        // 隐藏
    void BtnCondClick();        // 条件
    void BtnExportClick();      // 导出

    QWidget* TopPanel;
    QLabel* PanelTop;
    QWidget* Panel1;            // the criteria panel
    QTabWidget* PageControl1;
    QLabel* PanelWait;          // "正在处理数据..." while the query runs

protected:
    // The query for the boxes as they are now.
    virtual db::Stmt statement() const = 0;
    // Empties the boxes.
    virtual void clearCriteria() = 0;

    // A further button on the criteria bar, at that place among its buttons.
    QToolButton* addCriteriaButton(const QString& text, const QString& name, int index);
    // One labelled row of the first page: a box, and the name box beside it when there is one.
    void addCriterion(const QString& label, QWidget* box, QWidget* nameBox = nullptr);
    QLineEdit* textBox(const QString& name, bool readOnly = false);
    // A date box whose lowest value reads empty: no limit.
    QDateEdit* dateBox(const QString& name);
    static QDate dateOf(const QDateEdit* box);
    static void clearDate(QDateEdit* box);
    // A double-click on the box runs pick; Backspace in a read-only box empties it and others.
    void onDoubleClick(QLineEdit* box, std::function<void()> pick);
    void backspaceClears(QLineEdit* box, QList<QLineEdit*> also = {});

    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

    QueryDesc m_desc;

private:
    QWidget* m_criteriaBar;
    QGridLayout* m_criteria;
    ResultGrid* DBGridEh2;
    QHash<QObject*, std::function<void()>> m_pickers;
    QHash<QObject*, QList<QLineEdit*>> m_clearers;
    bool m_queried = false;
};
