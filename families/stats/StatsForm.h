#pragma once
#include "families/query/QueryForm.h"
#include "families/stats/StatsReport.h"

class QCheckBox;
class QRadioButton;

// The statistics frame: the criteria panel of the query family with the report's kinds and
// option boxes under it, one grouped statement per 查询, the result grid with its footer, the
// export of what the grid shows, and a double-click that opens the row's document where the
// report names one. A member is a Report; its window class only passes it in.
class TStatForm : public TQueryForm {
    Q_OBJECT
public:
    TStatForm(stats::Report report, QWidget* parent = nullptr);

    const stats::Report& report() const { return m_report; }
    // What the boxes hold now.
    stats::State state() const;
    QCheckBox* option(const QString& box) const;
    QRadioButton* kind(const QString& box) const;

    void OptionClicked(QCheckBox* box);     // the detail rule, or the exclusive options
    void RowDblClick(int row);
    void Sbtn_SaveClick();                  // 保存: the column dialog

protected:
    db::Stmt statement() const override;
    db::HeldStmt heldStatement() const override;
    void fill() override;
    void clearCriteria() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    static QueryDesc queryDesc(const stats::Report& r);
    void applyColumns(const stats::State& s) const;

    stats::Report m_report;
    QList<stats::Column> m_columns;
    QList<QCheckBox*> m_options;
    QList<QRadioButton*> m_kinds;
    // The kind the shown rows were searched with: a double click opens its documents even when
    // another kind has been ticked since.
    mutable int m_searchedKind = 0;
    mutable int m_searchingKind = 0;   // the kind of the search under way, taken once it fills
};
